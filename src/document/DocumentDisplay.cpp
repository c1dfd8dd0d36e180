// The document's display mapping: what its points come to on the picture
// open, and the table the view and Save image share.
#include <algorithm>

#include "document/Document.h"

namespace punctara {

DisplayUnits Document::Units() const {
  if (const DeepSamples* deep = picture_.Deep()) return DisplayUnits::Stretched(deep->StretchLow, deep->StretchHigh);
  return DisplayUnits::Bytes();
}

DisplayLevels Document::DefaultLevels() const {
  DisplayLevels levels;
  levels.Channel = display_.Channel;
  const DisplayUnits units = Units();
  if (units.Deep) {
    // A flat 16-bit picture was read as v / 257, the whole range.
    const bool flat = units.Low >= units.High;
    levels.Black = flat ? 0 : units.Low;
    levels.White = flat ? 65535 : units.High;
  }
  return levels;
}

DisplayLevels Document::ShownLevels() const {
  DisplayLevels levels = DefaultLevels();
  const std::uint32_t largest = Units().Largest();
  switch (display_.Kind) {
    case DisplayMapping::Points::Default: break;
    case DisplayMapping::Points::Auto: {
      const SamplePoints points = Histogram().Quantiles(display_.Channel);
      levels.Black = points.Low;
      // A flat picture still gets a step from black to white.
      levels.White = std::max(points.High, std::min(points.Low + 1, largest));
      break;
    }
    case DisplayMapping::Points::Fixed:
      levels.Black = std::min(display_.Black, largest);
      levels.White = std::min(display_.White, largest);
      levels.Gamma = display_.Gamma;
      break;
  }
  return levels;
}

const SampleHistogram& Document::Histogram() const {
  if (!histogram_) {
    if (const DeepSamples* deep = picture_.Deep()) {
      histogram_ = SampleHistogram::OfSamples(deep->All(), deep->Channels);
    } else {
      histogram_ = SampleHistogram::OfBitmap(picture_.Peek());
    }
  }
  return *histogram_;
}

void Document::RefreshDisplay() {
  deepShown_ = picture_.Deep() != nullptr;
  table_.reset();
  if (display_.IsIdentity()) return;
  table_.emplace(ShownLevels(), Units(), picture_.Deep());
}

}  // namespace punctara
