// The pointer state machine of the image view: routing by capture and topmost
// hit, then the press, move and release work of the image and the markers.
#include "interaction/PointerController.h"

#include <algorithm>
#include <limits>

#include "common/Clamp.h"
#include "common/Wrap32.h"

namespace punctara {

namespace {

constexpr std::int32_t kWheelStep = 5;

}  // namespace

PointerController::PointerController(const MarkerTable& table, Picture& picture, PointerHost& host,
                                     MarkerEditor& editor)
    : table_(table), editor_(editor), picture_(picture), host_(host) {}

PointerController::~PointerController() = default;

void PointerController::CheckCapture() {
  // A capture belongs to a table position and ends when that position goes.
  if (capture_ == CaptureKind::Marker && capturePosition_ > table_.Count()) CancelCapture();
}

void PointerController::CancelCapture() {
  capture_ = CaptureKind::None;
  capturePosition_ = 0;
}

void PointerController::MarkersChanged() { CheckCapture(); }

PointerController::Target PointerController::TargetAt(ViewPoint point) {
  const ImageExtent view = host_.ViewSize();
  if (point.X < 0 || point.Y < 0 || point.X >= view.Width || point.Y >= view.Height) return {};
  const auto [x, y] = host_.ImagePointAt(point);
  if (const std::int32_t position = hitIndex_.TopmostAt(table_, x, y)) return {CaptureKind::Marker, position};
  const ImageExtent image = host_.Image1Extent();
  if (x >= 0 && y >= 0 && x < image.Width && y < image.Height) return {CaptureKind::Image, 0};
  return {};
}

PointerController::Target PointerController::CurrentTarget(ViewPoint point) {
  CheckCapture();
  if (capture_ != CaptureKind::None) return {capture_, capturePosition_};
  return TargetAt(point);
}

std::int32_t PointerController::MarkerAt(ViewPoint point) {
  const Target target = TargetAt(point);
  return target.Kind == CaptureKind::Marker ? target.Position : 0;
}

void PointerController::FocusRule() {
  if (!host_.HasFocus()) host_.TakeFocus();
}

void PointerController::Press(MouseButton button, ViewPoint point) {
  const Target target = CurrentTarget(point);
  if (capture_ == CaptureKind::None && button == MouseButton::Left) {
    // The left button's capture goes to what was pressed, or to the view itself.
    capture_ = target.Kind == CaptureKind::None ? CaptureKind::View : target.Kind;
    capturePosition_ = target.Position;
  }
  switch (target.Kind) {
    case CaptureKind::Image:
      FocusRule();
      pressedOnImage_ = true;
      break;
    case CaptureKind::Marker: {
      // The grab point, in image pixels, is taken from the square as the
      // press found it, even if the focus change below resizes the markers.
      const ImagePoint at = host_.ImagePointAt(point);
      const Marker& m = table_.At(target.Position);
      const std::int64_t x = at.X - m.Left;
      const std::int64_t y = at.Y - m.Top;
      FocusRule();
      if (button == MouseButton::Left) {
        dragOffsetX_ = Wrap32(x);
        dragOffsetY_ = Wrap32(y);
      }
      break;
    }
    case CaptureKind::None:
    case CaptureKind::View: break;
  }
}

void PointerController::Move(ButtonState buttons, ViewPoint point) {
  const Target target = CurrentTarget(point);
  if (target.Kind != CaptureKind::Image && target.Kind != CaptureKind::Marker) return;
  const auto [x, y] = host_.ImagePointAt(point);
  Readout(x, y);
  if (target.Kind == CaptureKind::Marker && buttons.Left) DragMarker(target.Position, x, y);
}

// A move with no button held reads out and drags nothing.
void PointerController::ViewMoved(ViewPoint point) { Move(ButtonState{}, point); }

void PointerController::Release(MouseButton button, ViewPoint point) {
  const Target target = CurrentTarget(point);
  const bool endsCapture = capture_ != CaptureKind::None && button == MouseButton::Left;
  if (target.Kind == CaptureKind::Image) {
    if (pressedOnImage_) {
      pressedOnImage_ = false;
      if (button == MouseButton::Left) {
        const ImagePoint at = host_.ImagePointAt(point);
        if (table_.Count() < MarkerTable::kCapacity)
          editor_.AddMarker(host_.CurrentClass(), Saturate32(at.X), Saturate32(at.Y));
      } else if (button == MouseButton::Right) {
        editor_.RemoveLastMarker();
      }
    }
  } else if (target.Kind == CaptureKind::Marker && button == MouseButton::Right) {
    editor_.RemoveMarkerAt(target.Position);
  }
  if (endsCapture) {
    if (capture_ == CaptureKind::Marker) editor_.EndDrag();
    CancelCapture();
  }
  CheckCapture();
}

void PointerController::DragMarker(std::int32_t position, std::int64_t x, std::int64_t y) {
  // The grab point follows the pointer but stays on the image, far edges included.
  const ImageExtent image = host_.Image1Extent();
  const std::int64_t gx = ClampTo(x, 0, image.Width);
  const std::int64_t gy = ClampTo(y, 0, image.Height);
  const std::int32_t left = Wrap32(gx - dragOffsetX_);
  const std::int32_t top = Wrap32(gy - dragOffsetY_);
  const Marker& m = table_.At(position);
  if (m.Left != left || m.Top != top) editor_.MoveMarker(position, left, top);
}

void PointerController::Readout(std::int64_t x, std::int64_t y) {
  // Outside the bitmap every channel reads 255.
  const Colour colour = picture_.EnsureBitmap().PixelColour(x, y);
  unsigned red = RedOf(colour), green = GreenOf(colour), blue = BlueOf(colour);
  // A picture read from a 16-bit file reads out the values stored in it.
  if (const DeepSamples* deep = picture_.Deep(); deep != nullptr && deep->Contains(x, y)) {
    std::uint16_t stored[3];
    deep->At(x, y, stored);
    red = stored[0];
    green = stored[1];
    blue = stored[2];
  }
  ReadoutTexts texts;
  texts.R = "R: " + std::to_string(red);
  texts.G = "G: " + std::to_string(green);
  texts.B = "B: " + std::to_string(blue);
  texts.Position = std::to_string(x) + "," + std::to_string(y);
  host_.ShowReadout(texts);
}

void PointerController::Wheel(std::int32_t angleDelta) {
  // The event reaches the view twice (once from where it arrived, once more
  // from the window, since no handler marks it handled), and each pass counts
  // the rotation: one notch of 120 scrolls twice by 5 pixels.
  for (int pass = 0; pass < 2; ++pass) {
    if (!host_.HasFocus()) return;
    // Steps in one direction, each limited to the scroll range, add up to one
    // step of their sum, so a burst of notches is applied at once.
    const std::int64_t notches = wheel_.Add(angleDelta);
    if (notches != 0)
      host_.SetVertScrollPosition(Saturate32(std::int64_t{host_.VertScrollPosition()} - notches * kWheelStep));
  }
}

}  // namespace punctara
