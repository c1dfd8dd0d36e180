// Zoom factors, their steps and fit, and the image <-> screen mapping.
#include "image/Zoom.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>

namespace punctara {

namespace {

// Fit factors are kept to this denominator at most, so that every product in
// the mapping stays inside 64 bits for coordinates up to 2^34.
constexpr std::int64_t kFitDenominatorLimit = std::int64_t{1} << 24;
// Beyond this many image pixels across a view, ZoomAxis computes where an
// image pixel starts instead of looking it up.
constexpr std::int64_t kAxisTableLimit = std::int64_t{1} << 22;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

std::int64_t CeilDiv(std::int64_t a, std::int64_t b) { return -FloorDiv(-a, b); }

const std::array<Zoom, 17> kSteps = {Zoom(1, 8), Zoom(1, 6),  Zoom(1, 4),  Zoom(1, 3),  Zoom(1, 2), Zoom(2, 3),
                                     Zoom(1, 1), Zoom(3, 2),  Zoom(2, 1),  Zoom(3, 1),  Zoom(4, 1), Zoom(6, 1),
                                     Zoom(8, 1), Zoom(12, 1), Zoom(16, 1), Zoom(24, 1), Zoom(32, 1)};

}  // namespace

Zoom::Zoom(std::int64_t numerator, std::int64_t denominator) {
  if (numerator <= 0 || denominator <= 0) throw std::invalid_argument("zoom factor must be above 0");
  const std::int64_t g = std::gcd(numerator, denominator);
  numerator_ = numerator / g;
  denominator_ = denominator / g;
}

bool operator<(const Zoom& a, const Zoom& b) { return a.numerator_ * b.denominator_ < b.numerator_ * a.denominator_; }

std::int64_t Zoom::Percent() const { return (200 * numerator_ + denominator_) / (2 * denominator_); }

std::int64_t Zoom::ImageOf(std::int64_t screen) const {
  return FloorDiv((2 * screen + 1) * denominator_, 2 * numerator_);
}

std::int64_t Zoom::ScreenOf(std::int64_t image) const {
  // The smallest s with (2s + 1) d >= 2 n i.
  return CeilDiv(2 * numerator_ * image - denominator_, 2 * denominator_);
}

const std::array<Zoom, 17>& Zoom::Steps() { return kSteps; }

Zoom Zoom::StepIn() const {
  for (const Zoom& step : kSteps)
    if (*this < step) return step;
  return *this;
}

Zoom Zoom::StepOut() const {
  for (auto it = kSteps.rbegin(); it != kSteps.rend(); ++it)
    if (*it < *this) return *it;
  return *this;
}

Zoom Zoom::Fit(std::int64_t contentWidth, std::int64_t contentHeight, std::int64_t viewWidth, std::int64_t viewHeight) {
  if (contentWidth <= 0 || contentHeight <= 0 || viewWidth <= 0 || viewHeight <= 0) return Zoom();
  // The smaller of viewWidth / contentWidth and viewHeight / contentHeight.
  std::int64_t n = viewWidth, d = contentWidth;
  if (viewHeight * contentWidth < viewWidth * contentHeight) {
    n = viewHeight;
    d = contentHeight;
  }
  const std::int64_t g = std::gcd(n, d);
  n /= g;
  d /= g;
  if (d > kFitDenominatorLimit) {
    // Rounded down, so the content still fits.
    n = std::max<std::int64_t>(1, n * kFitDenominatorLimit / d);
    d = kFitDenominatorLimit;
  }
  const Zoom fit(n, d);
  const Zoom top = kSteps.back();
  return top < fit ? top : fit;
}

std::int64_t ScrollKeepingAnchor(const Zoom& from, const Zoom& to, std::int64_t scroll, std::int64_t anchor) {
  // The image point at the centre of the anchor pixel lands at the centre of
  // a screen pixel again after the change...
  const long double image = (static_cast<long double>(scroll + anchor) + 0.5L) *
                            static_cast<long double>(from.Denominator()) / static_cast<long double>(from.Numerator());
  const long double screen =
      image * static_cast<long double>(to.Numerator()) / static_cast<long double>(to.Denominator()) - 0.5L;
  std::int64_t content = static_cast<std::int64_t>(std::floor(screen + 0.5L));
  // ...within the run of the image pixel it showed, where the new zoom shows
  // every pixel, so that pixel stays under the anchor.
  if (to.Enlarges()) {
    const std::int64_t pixel = from.ImageOf(scroll + anchor);
    content = std::clamp(content, to.ScreenOf(pixel), to.ScreenOf(pixel + 1) - 1);
  }
  return content - anchor;
}

ZoomAxis::ZoomAxis(const Zoom& zoom, std::int64_t scroll, std::int32_t extent)
    : zoom_(zoom), scroll_(scroll), extent_(std::max<std::int32_t>(0, extent)) {
  imageAt_.resize(static_cast<std::size_t>(extent_));
  for (std::int32_t t = 0; t < extent_; ++t) imageAt_[static_cast<std::size_t>(t)] = zoom.ImageOf(scroll + t);
  if (extent_ == 0) return;
  first_ = imageAt_.front();
  last_ = imageAt_.back();
  if (last_ - first_ >= kAxisTableLimit) return;
  // Image pixel i starts at the first view pixel whose image pixel reaches i.
  viewStart_.assign(static_cast<std::size_t>(last_ - first_ + 1), 0);
  std::int64_t next = first_ + 1;
  for (std::int32_t t = 1; t < extent_; ++t)
    for (; next <= imageAt_[static_cast<std::size_t>(t)]; ++next)
      viewStart_[static_cast<std::size_t>(next - first_)] = t;
}

}  // namespace punctara
