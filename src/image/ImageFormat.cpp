// The format table and the choices made from it.
#include "image/ImageFormat.h"

#include <array>

#include "image/ExtensionKey.h"

namespace punctara {

namespace {

// The table entries hold spans over these arrays, not copies, so the arrays must live as long as
// the table does.
constexpr std::array<std::string_view, 2> kJpegExtensions{".jpg", ".jpeg"};
constexpr std::array<std::string_view, 1> kBmpExtensions{".bmp"};
constexpr std::array<std::string_view, 1> kPngExtensions{".png"};
constexpr std::array<std::string_view, 2> kTiffExtensions{".tif", ".tiff"};

// PNG and TIFF have no file for an empty picture: a 0-byte one would be a
// broken file reported as a success.
constexpr std::array<ImageFormatEntry, 4> kFormats{{
    {ImageFormat::Jpeg, "JPEG", "image/jpeg", kJpegExtensions, "JPEG Image File", "JPEG Image File", true, true, true,
     false, true},
    {ImageFormat::Bmp, "BMP", "image/bmp", kBmpExtensions, "Bitmaps", "Windows Bitmap", false, true, true, true, true},
    {ImageFormat::Png, "PNG", "image/png", kPngExtensions, "PNG Image File", "PNG Image File", false, true, true, false,
     false},
    {ImageFormat::Tiff, "TIFF", "image/tiff", kTiffExtensions, "TIFF Image File", "TIFF Image File", false, true, true,
     false, false},
}};

// Only the table's side is upper-cased here; the key must already be upper case, as ExtensionKey
// returns it, or its letters cannot match. The size test keeps ".TIF" from matching ".tiff" as a
// prefix.
bool KeyMatches(const std::string& key, std::string_view extension) {
  if (key.size() != extension.size()) return false;
  for (std::size_t i = 0; i < key.size(); ++i) {
    char c = extension[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (key[i] != c) return false;
  }
  return true;
}

}  // namespace

std::span<const ImageFormatEntry> ImageFormats() { return kFormats; }

const ImageFormatEntry& EntryOf(ImageFormat format) {
  for (const ImageFormatEntry& entry : kFormats) {
    if (entry.Format == format) return entry;
  }
  return kFormats.front();  // every enumerator has an entry
}

// The pointer leads into the static table, so it stays valid and the caller must not free it.
const ImageFormatEntry* ListedFormatOf(const std::string& name) {
  const std::string key = ExtensionKey(name);
  if (key.empty()) return nullptr;
  for (const ImageFormatEntry& entry : kFormats) {
    for (std::string_view extension : entry.Extensions) {
      if (KeyMatches(key, extension)) return &entry;
    }
  }
  return nullptr;
}

// The fallback applies here and not in ListedFormatOf, so callers there can still tell an unlisted
// name from a JPEG one.
ImageFormat ImageFormatOf(const std::string& name) {
  const ImageFormatEntry* entry = ListedFormatOf(name);
  return entry ? entry->Format : kUnlistedExtensionFormat;
}

bool IsMaskName(const std::string& name) {
  const ImageFormatEntry* entry = ListedFormatOf(name);
  // A name without a listed extension is refused here; the JPEG fallback plays no part.
  return entry && entry->Mask;
}

std::string FormatNamesForPeople() {
  std::string names;
  for (std::size_t i = 0; i < kFormats.size(); ++i) {
    // The conditional is evaluated before the append. With four entries, i = 1 and 2 add ", " and
    // i = 3 adds " or ".
    if (i > 0) names += i + 1 == kFormats.size() ? " or " : ", ";
    names += kFormats[i].Name;
  }
  return names;
}

std::string ReadableMimeTypes() {
  std::string types;
  for (const ImageFormatEntry& entry : kFormats) {
    // The parentheses make the ';' go onto the same string after the type, so the last type is
    // followed by one too.
    if (entry.Readable) (types += entry.MimeType) += ';';
  }
  return types;
}

}  // namespace punctara
