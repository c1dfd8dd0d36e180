// The progress monitor both JPEG codecs install.
#include "image/JpegProgress.h"

#include <algorithm>

namespace punctara {

JpegProgress::JpegProgress(ProgressSink* sink, std::uint64_t rows) noexcept
    : meter_(sink, rows), active_(sink != nullptr), rows_(rows) {
  manager_.progress_monitor = &JpegProgress::Monitor;
}

void JpegProgress::Attach(j_common_ptr info) noexcept {
  if (!active_) return;
  info->client_data = this;
  info->progress = &manager_;
}

// Runs inside libjpeg: it only computes and hands the value to the meter.
void JpegProgress::Monitor(j_common_ptr info) noexcept {
  auto* self = static_cast<JpegProgress*>(info->client_data);
  const jpeg_progress_mgr& m = self->manager_;
  if (m.total_passes <= 0 || m.pass_limit <= 0) return;
  // A progressive file may turn out to hold more scans than first assumed,
  // which moves the limit up; the meter keeps reports from going back.
  const double pass = std::clamp(static_cast<double>(m.pass_counter) / static_cast<double>(m.pass_limit), 0.0, 1.0);
  const double share = std::clamp((m.completed_passes + pass) / m.total_passes, 0.0, 1.0);
  self->meter_.Advance(static_cast<std::uint64_t>(share * static_cast<double>(self->rows_)));
}

}  // namespace punctara
