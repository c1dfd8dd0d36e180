// Failures every image writer meets alike: a write that fails at the first
// byte, a little way in, halfway or at the very last byte (the disk filling
// up), and a target whose folder is missing. Each ends in its message, keeps
// the file it would replace byte for byte and leaves no temporary file.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "common/FileIo.h"
#include "common/SafeFile.h"
#include "image/BmpWriter.h"
#include "image/JpegWriter.h"
#include "image/PngWriter.h"
#include "image/TiffWriter.h"
#include "support/TestFiles.h"

namespace punctara {
namespace {

using test::Bytes;
using test::MessageOf;

struct Writer {
  const char* name;
  const char* extension;
  std::function<void(const std::string&, const Bitmap&, const SafeFileSeam&)> write;
};

const Writer kWriters[] = {
    {"BMP", ".bmp", [](const std::string& p, const Bitmap& b, const SafeFileSeam& s) { WriteBmpFile(p, b, s); }},
    {"JPEG", ".jpg", [](const std::string& p, const Bitmap& b, const SafeFileSeam& s) { WriteJpegFile(p, b, s); }},
    {"PNG", ".png", [](const std::string& p, const Bitmap& b, const SafeFileSeam& s) { WritePngFile(p, b, s); }},
    {"TIFF", ".tif", [](const std::string& p, const Bitmap& b, const SafeFileSeam& s) { WriteTiffFile(p, b, s); }},
};

// Noise, which no codec squeezes much: the PNG and TIFF files pass a
// megabyte, so the writers that gather their output a megabyte at a time
// send it in several pieces.
Bitmap Noise() {
  Bitmap b(800, 600, 24);
  std::mt19937 random(5);
  for (std::int32_t y = 0; y < b.Height(); ++y) {
    std::uint8_t* row = b.MutableRow(y);
    for (int i = 0; i < b.Width() * 3; ++i) row[i] = static_cast<std::uint8_t>(random());
  }
  return b;
}

TEST(WriterFailuresTest, FailuresKeepThePreviousFile) {
  const Bitmap picture = Noise();
  for (const Writer& w : kWriters) {
    SCOPED_TRACE(w.name);
    test::ScratchFolder folder;
    const std::string whole = folder / (std::string("whole") + w.extension);
    w.write(whole, picture, {});
    const std::size_t size = test::ReadBytes(whole).size();
    ASSERT_GT(size, 400000u);  // far beyond the early failure points
    std::filesystem::remove(whole);

    const std::string path = folder / (std::string("kept") + w.extension);
    const std::string missing = folder / (std::string("none/out") + w.extension);
    test::WriteBytes(path, {7, 7});
    const auto failingAfter = [](std::size_t bytes) {
      return [bytes](SafeFile& f) { f.FailWritesAfter(bytes, ENOSPC); };
    };
    const struct {
      const char* name;
      std::function<void()> write;
      std::string message;
    } cases[] = {
        {"write fails at once", [&] { w.write(path, picture, failingAfter(0)); }, "Stream write error"},
        {"write fails early", [&] { w.write(path, picture, failingAfter(50)); }, "Stream write error"},
        {"write fails after the header", [&] { w.write(path, picture, failingAfter(100)); }, "Stream write error"},
        {"write fails halfway", [&] { w.write(path, picture, failingAfter(size / 2)); }, "Stream write error"},
        {"last byte fails", [&] { w.write(path, picture, failingAfter(size - 1)); }, "Stream write error"},
        {"missing folder", [&] { w.write(missing, picture, {}); }, "Cannot create file " + missing},
    };
    for (const auto& c : cases) {
      EXPECT_EQ(MessageOf(c.write), c.message) << c.name;
      EXPECT_EQ(test::ReadBytes(path), (Bytes{7, 7})) << c.name;
      EXPECT_EQ(folder.Names(), std::vector<std::string>{std::string("kept") + w.extension}) << c.name;
    }
  }
}

}  // namespace
}  // namespace punctara
