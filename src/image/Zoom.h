// The zoom of the image view: an exact factor Numerator / Denominator, the
// steps the view zooms by, the factor that fits a picture into the view, and
// the mapping between image pixels and screen pixels at that factor.
//
// Screen coordinates here are content coordinates: measured from the image's
// top-left corner on screen, so a view point becomes one by adding the scroll
// position. Screen pixel s shows the image pixel under its centre,
// ImageOf(s) = floor((s + 1/2) / z); image pixel i covers the screen pixels
// ScreenOf(i) .. ScreenOf(i + 1) - 1, none when the zoom is below 1 and the
// pixel falls between two samples. At 1 both are the identity; at an integer
// zoom k pixel i covers k * i .. k * i + k - 1.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace punctara {

class Zoom {
 public:
  // 100 %.
  constexpr Zoom() = default;
  // numerator / denominator, both above 0; kept in lowest terms.
  Zoom(std::int64_t numerator, std::int64_t denominator);

  std::int64_t Numerator() const { return numerator_; }
  std::int64_t Denominator() const { return denominator_; }
  bool IsActualSize() const { return numerator_ == denominator_; }
  bool Enlarges() const { return numerator_ >= denominator_; }
  double Factor() const { return static_cast<double>(numerator_) / static_cast<double>(denominator_); }
  // The factor in per cent, rounded to the nearest whole number: 200, 67, 13.
  std::int64_t Percent() const;

  // The image pixel that screen pixel s shows (floor of (s + 1/2) / z).
  std::int64_t ImageOf(std::int64_t screen) const;
  // The first screen pixel that shows image pixel i or one beyond it; the
  // zoomed size of an extent of n image pixels is ScreenOf(n).
  std::int64_t ScreenOf(std::int64_t image) const;

  // The steps, from 1/8 to 32.
  static const std::array<Zoom, 17>& Steps();
  // The next step above this factor, or this factor at the top.
  Zoom StepIn() const;
  // The next step below this factor, or this factor at the bottom.
  Zoom StepOut() const;
  // The largest factor, up to the top step, at which content of the given
  // size (image pixels) fits a view of the given size (screen pixels). Falls
  // back to 100 % when either is empty.
  static Zoom Fit(std::int64_t contentWidth, std::int64_t contentHeight, std::int64_t viewWidth,
                  std::int64_t viewHeight);

  friend bool operator==(const Zoom&, const Zoom&) = default;
  // Compares the factors.
  friend bool operator<(const Zoom& a, const Zoom& b);

 private:
  std::int64_t numerator_ = 1;
  std::int64_t denominator_ = 1;
};

// The scroll position that keeps the image point shown at view position
// `anchor` (pixels from the view's edge) under it when the zoom changes from
// `from` to `to`. The caller limits it to the scroll range.
std::int64_t ScrollKeepingAnchor(const Zoom& from, const Zoom& to, std::int64_t scroll, std::int64_t anchor);

// One axis of a zoomed view of `extent` pixels scrolled to `scroll`, as lookup
// tables for a paint: which image pixel each view pixel shows, and where an
// image pixel starts in the view, limited to 0..extent.
class ZoomAxis {
 public:
  ZoomAxis(const Zoom& zoom, std::int64_t scroll, std::int32_t extent);

  const Zoom& Scale() const { return zoom_; }
  std::int32_t Extent() const { return extent_; }
  // The image pixels of the first and the last view pixel (last < first when
  // the extent is 0).
  std::int64_t First() const { return first_; }
  std::int64_t Last() const { return last_; }
  // The image pixel view pixel t (0 <= t < extent) shows.
  std::int64_t ImageAt(std::int32_t t) const { return imageAt_[static_cast<std::size_t>(t)]; }
  // The first view pixel showing image pixel i or beyond, limited to 0..extent.
  std::int64_t ViewStart(std::int64_t image) const {
    if (image <= first_) return 0;
    if (image > last_) return extent_;
    if (!viewStart_.empty()) return viewStart_[static_cast<std::size_t>(image - first_)];
    return zoom_.ScreenOf(image) - scroll_;
  }

 private:
  Zoom zoom_;
  std::int64_t scroll_;
  std::int32_t extent_;
  std::int64_t first_ = 0;  // the image pixel of view pixel 0
  std::int64_t last_ = -1;  // the image pixel of the last view pixel
  std::vector<std::int64_t> imageAt_;
  std::vector<std::int32_t> viewStart_;  // for first_ .. last_, unless too many
};

}  // namespace punctara
