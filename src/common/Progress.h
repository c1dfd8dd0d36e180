// How far a long piece of work has got: the sink a command's caller may pass
// to the file codecs, and the meter through which they report to it.
#pragma once

#include <algorithm>
#include <cstdint>

namespace punctara {

class ProgressSink {
 public:
  virtual ~ProgressSink() = default;
  // `done` of `total` units of work (rows, for the image codecs). Reports of
  // one piece of work never go down, and one that completes ends with
  // (total, total). Called from deep inside the codecs, libjpeg's C frames
  // among them: it must neither throw nor jump.
  virtual void Progress(std::uint64_t done, std::uint64_t total) noexcept = 0;
};

// Reports `total` units of work to an optional sink, in rising order and at
// most kSteps times before the end, so a caller may report after every row.
class ProgressMeter {
 public:
  static constexpr std::uint64_t kSteps = 256;

  ProgressMeter(ProgressSink* sink, std::uint64_t total) noexcept
      : sink_(sink),
        total_(total),
        step_(std::max<std::uint64_t>(1, total / kSteps + (total % kSteps != 0))),
        next_(step_) {}

  // `done` units are complete; values past the total count as the total.
  void Advance(std::uint64_t done) noexcept {
    if (sink_ == nullptr || done < next_ || done <= last_) return;
    last_ = std::min(done, total_);
    next_ = last_ + step_;
    sink_->Progress(last_, total_);
  }

  // The work is complete.
  void Finish() noexcept {
    if (sink_ != nullptr && total_ != 0 && last_ < total_) {
      last_ = total_;
      sink_->Progress(total_, total_);
    }
  }

 private:
  ProgressSink* sink_;
  std::uint64_t total_;
  std::uint64_t step_;
  std::uint64_t next_;
  std::uint64_t last_ = 0;
};

}  // namespace punctara
