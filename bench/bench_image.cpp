// Speed of the image codecs on 24-megapixel pictures (6000 x 4000), each
// beside the plain file operation it is judged against:
// - opening a colour JPEG: within 1.10 x `djpeg -dct float` of the same file
//   (bench/compare_image.sh times both as whole processes, ours through
//   punctara-batch);
// - opening an 8-bit BMP, conversion included: within 2 x reading its bytes
//   (BM_ReadBmpBytes);
// - saving as JPEG: within 1.10 x `cjpeg -quality 90 -dct float`
//   (compare_image.sh, likewise as whole processes);
// - saving as BMP: within 1.5 x one write of the same bytes (BM_WriteBytesOnce).
// The pictures are made here; PUNCTARA_BENCH_JPEG names a JPEG to open and
// PUNCTARA_BENCH_PICTURE a BMP to save instead (compare_image.sh gives both,
// so djpeg and cjpeg work on the same picture), PUNCTARA_BENCH_DIR the folder
// for the files written.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/FileIo.h"
#include "image/BmpReader.h"
#include "image/BmpWriter.h"
#include "image/ConvertTo24.h"
#include "image/ImageFiles.h"
#include "image/JpegWriter.h"
#include "support/BenchPictures.h"
#include "support/BmpBuilder.h"
#include "support/TestFiles.h"

namespace {

using punctara::Bitmap;

constexpr std::int32_t kWidth = 6000;
constexpr std::int32_t kHeight = 4000;

// A folder for the benchmark's files, removed when the program ends.
const punctara::test::ScratchFolder& Folder() {
  const char* base = std::getenv("PUNCTARA_BENCH_DIR");
  static const punctara::test::ScratchFolder folder(base ? base : "");
  return folder;
}

// Photo-like content: smooth gradients with some fine detail, so the JPEG
// codec sees a realistic mix of flat and busy blocks.
const Bitmap& Picture24() {
  static const Bitmap picture = [] {
    if (const char* given = std::getenv("PUNCTARA_BENCH_PICTURE")) return punctara::ReadBmpFile(given);
    return punctara::bench::NoisyPhoto(kWidth, kHeight);
  }();
  return picture;
}

std::string ColourJpeg() {
  static const std::string path = [] {
    if (const char* given = std::getenv("PUNCTARA_BENCH_JPEG")) return std::string(given);
    const std::string p = Folder() / "colour.jpg";
    punctara::WriteJpegFile(p, Picture24());
    return p;
  }();
  return path;
}

// An 8-bit BMP of the picture's red channel with a 256-entry table. The
// program writes only 24- and 32-bit files, so it is built byte by byte.
std::string EightBitBmp() {
  static const std::string path = [] {
    const Bitmap& source = Picture24();
    const auto stride = static_cast<std::size_t>(Bitmap::StrideFor(source.Width(), 8));
    punctara::test::Bytes rows(stride * static_cast<std::size_t>(source.Height()), 0);
    for (std::int32_t y = 0; y < source.Height(); ++y) {
      std::uint8_t* row = rows.data() + static_cast<std::size_t>(source.Height() - 1 - y) * stride;  // bottom-up
      for (std::int32_t x = 0; x < source.Width(); ++x) row[x] = source.Row(y)[x * 3 + 2];
    }
    punctara::test::BmpBuilder file;
    file.Info(source.Width(), source.Height(), 8).ColoursUsed(256).ImageSize(static_cast<std::uint32_t>(rows.size()));
    for (int i = 0; i < 256; ++i) {
      file.Colour(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i / 2));
    }
    const std::string p = Folder() / "eight.bmp";
    punctara::test::WriteBytes(p, file.Pixels(std::move(rows)).Build());
    return p;
  }();
  return path;
}

void BM_OpenColourJpeg(benchmark::State& state) {
  const std::string path = ColourJpeg();
  for (auto _ : state) {
    punctara::Picture picture;
    punctara::OpenImageInto(picture, path);
    benchmark::DoNotOptimize(picture.Peek().Data());
  }
}
BENCHMARK(BM_OpenColourJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenEightBitBmp(benchmark::State& state) {
  const std::string path = EightBitBmp();
  for (auto _ : state) {
    punctara::Picture picture;
    punctara::OpenImageInto(picture, path);
    benchmark::DoNotOptimize(picture.Peek().Data());
  }
}
BENCHMARK(BM_OpenEightBitBmp)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadBmpBytes(benchmark::State& state) {
  const std::string path = EightBitBmp();
  for (auto _ : state) {
    const punctara::FileBytes bytes = punctara::ReadWholeFile(path);
    benchmark::DoNotOptimize(bytes.Data.get());
  }
}
BENCHMARK(BM_ReadBmpBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveJpeg(benchmark::State& state) {
  const std::string path = Folder() / "saved.jpg";
  const Bitmap& picture = Picture24();
  for (auto _ : state) punctara::WriteJpegFile(path, picture);
}
BENCHMARK(BM_SaveJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveBmp(benchmark::State& state) {
  const std::string path = Folder() / "saved.bmp";
  const Bitmap& picture = Picture24();
  for (auto _ : state) punctara::WriteBmpFile(path, picture);
}
BENCHMARK(BM_SaveBmp)->Unit(benchmark::kMillisecond)->UseRealTime();

// One write of as many bytes as the BMP holds, into a new file replacing the last.
void BM_WriteBytesOnce(benchmark::State& state) {
  const std::string path = Folder() / "plain.bin";
  const Bitmap& picture = Picture24();
  const std::size_t size = 54 + picture.Stride() * static_cast<std::size_t>(picture.Height());
  const std::vector<std::uint8_t> bytes(size, 1);
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), size) != static_cast<ssize_t>(size)) state.SkipWithError("write failed");
    ::close(fd);
  }
}
BENCHMARK(BM_WriteBytesOnce)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
