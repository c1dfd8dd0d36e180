// Compresses a picture's rows, filtered for PNG, into the one zlib stream a
// PNG file's image data holds, with libdeflate: slices of rows are filtered
// and compressed independently on several threads and joined in order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "common/Progress.h"
#include "image/Bitmap.h"

namespace punctara {

// libdeflate's level. Measured on a 24-megapixel photograph and a 4K
// screenshot (bench/compare_png_save.sh): levels 3 to 8 give the same size on
// the photograph; the screenshot is 5-6 % smaller from level 5 on, and level
// 7 takes a third longer for nothing more.
constexpr int kPngDeflateLevel = 6;

struct PngDeflateOptions {
  // Threads that compress; 0 for kDefaultThreads (or the machine's cores if
  // fewer), at most kMaxThreads. Measured on a busy 15-core machine, each
  // thread past two added 3-10 % to the CPU time of a save (libdeflate's work
  // slows when cores share caches), which the save is held to, while two
  // already halve the wait.
  int Threads = 0;
  static constexpr int kDefaultThreads = 2;
  // Filtered bytes a slice holds (at least one row). Each slice starts with
  // an empty history, so a slice much smaller than this loses compression; a
  // larger one holds more memory per thread.
  std::size_t SliceBytes = std::size_t{2} << 20;
  int Level = kPngDeflateLevel;
  static constexpr int kMaxThreads = 8;
};

// Compresses the rows of `pixels` (24 bits per pixel, blue-green-red, not
// empty) as 8-bit RGB and hands the zlib stream to `write`, in order, in
// pieces, on the calling thread, which also reports the rows done to
// `meter`. The bytes do not depend on the number of threads. Throws
// std::bad_alloc when memory runs short; what `write` throws ends the work
// and passes on once every thread has stopped.
void DeflatePngRows(const Bitmap& pixels, const std::function<void(std::span<const std::uint8_t>)>& write,
                    ProgressMeter& meter, const PngDeflateOptions& options = {});

}  // namespace punctara
