// libjpeg's progress monitor, turned into rows of the picture for a
// ProgressSink.
#pragma once

#include <cstdint>
#include <cstdio>

#include <jpeglib.h>

#include "common/Progress.h"

namespace punctara {

// libjpeg counts its work in passes (a progressive file is read in several
// before any row comes out); the monitor spreads them evenly over the
// picture's rows and reports the share done so far. libjpeg reaches the
// object through the codec object's client_data, which it never touches.
class JpegProgress {
 public:
  JpegProgress(ProgressSink* sink, std::uint64_t rows) noexcept;
  JpegProgress(const JpegProgress&) = delete;
  JpegProgress& operator=(const JpegProgress&) = delete;

  // Installs the monitor when there is a sink to report to.
  void Attach(j_common_ptr info) noexcept;
  // The work is complete.
  void Finish() noexcept { meter_.Finish(); }

 private:
  static void Monitor(j_common_ptr info) noexcept;

  jpeg_progress_mgr manager_{};
  ProgressMeter meter_;
  bool active_;
  std::uint64_t rows_;
};

}  // namespace punctara
