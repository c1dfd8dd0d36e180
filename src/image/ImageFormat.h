// The picture formats the program knows: one table of their extensions, MIME
// types and uses, from which the codec choice, the file dialogs, the drop
// test, the help text and the desktop entry are all derived.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace punctara {

enum class ImageFormat { Bmp, Jpeg, Png, Tiff };

struct ImageFormatEntry {
  ImageFormat Format;
  std::string_view Name;      // how texts for people name it: "JPEG"
  std::string_view MimeType;  // "image/jpeg"
  // Lower case, dot included; any case picks the format.
  std::span<const std::string_view> Extensions;
  // Descriptions of the format's entries in the Open and Save dialogs.
  std::string_view OpenLabel;
  std::string_view SaveLabel;
  // The dialogs give each extension an entry of its own rather than one
  // entry listing them all.
  bool EntryPerExtension;
  bool Readable;
  bool Writable;
  // Laid over the picture as a mask, and the one kind the marker bitmap is
  // written in.
  bool Mask;
  // Saving a picture of no pixels writes a 0-byte file; a format whose file
  // cannot be empty refuses instead.
  bool EmptyPictureGivesEmptyFile;
};

// Every format, in the order the Open dialog and texts for people list them.
std::span<const ImageFormatEntry> ImageFormats();

const ImageFormatEntry& EntryOf(ImageFormat format);

// A name whose extension is in no entry is read and written as this format,
// whatever its content.
inline constexpr ImageFormat kUnlistedExtensionFormat = ImageFormat::Jpeg;

// Save image lists this format first and gives a name typed without an
// extension its first extension.
inline constexpr ImageFormat kSaveDefaultFormat = ImageFormat::Bmp;

// The entry whose extensions hold the name's extension key, or nullptr.
const ImageFormatEntry* ListedFormatOf(const std::string& name);

// The format a name picks: its listed format, else kUnlistedExtensionFormat.
// The content is not looked at.
ImageFormat ImageFormatOf(const std::string& name);

// Whether Open mask bitmap and Save markers as a bitmap take the name.
bool IsMaskName(const std::string& name);

// The formats' names for a sentence: "JPEG, BMP, PNG or TIFF".
std::string FormatNamesForPeople();

// The MIME types of the readable formats, each followed by ';', as a desktop
// entry lists them.
std::string ReadableMimeTypes();

}  // namespace punctara
