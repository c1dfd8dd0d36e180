// Turns arbitrary bytes into a small picture with markers, saves it with each
// of the four writers and reads the file back: every save must read back at
// its own size, and the lossless formats (BMP, PNG, TIFF) pixel for pixel as
// the picture with its markers drawn.
#include <stdlib.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/Error.h"
#include "image/DrawMarkers.h"
#include "image/ImageFiles.h"
#include "image/Picture.h"
#include "model/MarkerTable.h"

namespace {

// A scratch folder for one input, removed with this object: libFuzzer ends
// its process without running exit handlers. It lies in memory where the
// system offers a memory file system, since every save ends with a flush to
// the disk.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::error_code ignored;
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ignored)
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    std::string name = (base / "punctara-roundtrip-XXXXXX").string();
    if (::mkdtemp(name.data()) == nullptr) {
      std::perror("fuzz_roundtrip: mkdtemp");
      std::abort();
    }
    path_ = name;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Reads the input front to back; past its end every byte is 0.
class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }
  std::uint32_t Next16() { return Next() | std::uint32_t{Next()} << 8; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "fuzz_roundtrip: %s\n", what.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes in(data, size);
  // Small pictures keep four encodes and four decodes an input quick; the
  // odd widths exercise row padding in every writer.
  const std::int32_t width = 1 + static_cast<std::int32_t>(in.Next16() % 128);
  const std::int32_t height = 1 + static_cast<std::int32_t>(in.Next16() % 128);
  const int depth = in.Next() & 1 ? 32 : 24;
  const std::int32_t markerSize = 1 + in.Next() % 48;
  const int markerCount = in.Next() % 12;

  std::vector<punctara::Marker> markers;
  const punctara::ImageExtent extent{width, height};
  for (int i = 0; i < markerCount; ++i) {
    const auto cls = static_cast<punctara::MarkerClass>(in.Next() % punctara::kClassCount);
    // Centres a little beyond the picture too: placing limits them, and the
    // drawing clips what reaches past an edge.
    const auto x = static_cast<std::int32_t>(in.Next16() % static_cast<std::uint32_t>(width + 32)) - 16;
    const auto y = static_cast<std::int32_t>(in.Next16() % static_cast<std::uint32_t>(height + 32)) - 16;
    markers.push_back(punctara::PlacedMarker(cls, x, y, markerSize, extent));
  }

  punctara::Bitmap pixels(width, height, depth);
  const int bytesPerPixel = depth / 8;
  for (std::int32_t y = 0; y < height; ++y) {
    std::uint8_t* row = pixels.MutableRow(y);
    for (std::size_t i = 0; i < static_cast<std::size_t>(width) * static_cast<std::size_t>(bytesPerPixel); ++i) {
      row[i] = in.Next();
    }
  }
  punctara::Picture picture;
  picture.Assign(pixels);

  punctara::Bitmap expected = picture.Peek();
  punctara::DrawMarkers(expected, markers);

  struct Format {
    const char* extension;
    bool lossless;
  };
  constexpr std::array<Format, 4> kFormats{{{".bmp", true}, {".png", true}, {".tif", true}, {".jpg", false}}};
  const ScratchFolder scratch;
  for (const Format& format : kFormats) {
    const std::string path = (scratch / (std::string("picture") + format.extension)).string();
    punctara::Picture back;
    try {
      punctara::SaveImageFile(path, picture, markers);
      punctara::OpenImageInto(back, path);
    } catch (const punctara::Error& e) {
      Fail(std::string(format.extension) + " round trip failed: " + e.what());
    }
    const punctara::Bitmap& read = back.Peek();
    if (read.Width() != width || read.Height() != height) {
      Fail(std::string(format.extension) + " read back at " + std::to_string(read.Width()) + " x " +
           std::to_string(read.Height()) + ", saved at " + std::to_string(width) + " x " + std::to_string(height));
    }
    if (!format.lossless) continue;
    for (std::int32_t y = 0; y < height; ++y) {
      for (std::int32_t x = 0; x < width; ++x) {
        if (read.PixelColour(x, y) != expected.PixelColour(x, y)) {
          Fail(std::string(format.extension) + " pixel " + std::to_string(x) + "," + std::to_string(y) +
               " differs after the round trip");
        }
      }
    }
  }
  return 0;
}
