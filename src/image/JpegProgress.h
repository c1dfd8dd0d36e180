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
// picture's rows and reports the share done so far.
struct JpegProgress {
  jpeg_progress_mgr Manager{};  // first, so libjpeg's pointer to it is ours too
  ProgressMeter Meter;

  JpegProgress(ProgressSink* sink, std::uint64_t rows) noexcept;
  // Installs the monitor when there is a sink to report to.
  void Attach(j_common_ptr info) noexcept;

 private:
  static void Monitor(j_common_ptr info) noexcept;
  bool active_;
  std::uint64_t rows_;
};

}  // namespace punctara
