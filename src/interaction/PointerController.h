// Routes the pointer and wheel events of the image view to the image and the
// markers and carries out what each does: place, remove and drag markers, the
// status readout and wheel scrolling. Fed with events in view coordinates.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "image/Picture.h"
#include "interaction/MarkerEditor.h"
#include "interaction/MarkerHitIndex.h"
#include "interaction/NotchAccumulator.h"
#include "model/MarkerTable.h"

namespace punctara {

enum class MouseButton { Left, Right, Middle };

// Buttons held down while the pointer moves.
struct ButtonState {
  bool Left = false;
  bool Right = false;
  bool Middle = false;
};

// A point in view coordinates: the client coordinates of the scroll view's
// viewport, which may lie outside it while a button is held.
struct ViewPoint {
  std::int32_t X = 0;
  std::int32_t Y = 0;
};

// A point in image coordinates, wide enough for any view point at any zoom.
struct ImagePoint {
  std::int64_t X = 0;
  std::int64_t Y = 0;
};

// The texts of status panels 1 to 4.
struct ReadoutTexts {
  std::string R;
  std::string G;
  std::string B;
  std::string Position;
};

// What the controller needs from the view that hosts it.
class PointerHost {
 public:
  virtual ~PointerHost() = default;
  // The image pixel shown at a view point: the point plus the scroll
  // position, mapped through the view's zoom.
  virtual ImagePoint ImagePointAt(ViewPoint point) const = 0;
  // Image1.Width x Image1.Height.
  virtual ImageExtent Image1Extent() const = 0;
  // Size of the visible part of the view; points outside it reach no child.
  virtual ImageExtent ViewSize() const = 0;
  virtual MarkerClass CurrentClass() const = 0;
  // Whether the scroll view holds the keyboard focus.
  virtual bool HasFocus() const = 0;
  // Gives the scroll view the focus. May change the marker size (and so every
  // marker) before it returns.
  virtual void TakeFocus() = 0;
  virtual void ShowReadout(const ReadoutTexts& texts) = 0;
  virtual std::int32_t VertScrollPosition() const = 0;
  // The host limits the position to its scroll range.
  virtual void SetVertScrollPosition(std::int32_t position) = 0;
};

class PointerController {
 public:
  // Who holds the pointer capture of a left press.
  enum class CaptureKind { None, Image, Marker, View };

  // Edits go through the editor, which owns the table.
  PointerController(const MarkerTable& table, Picture& picture, PointerHost& host, MarkerEditor& editor);
  ~PointerController();

  void Press(MouseButton button, ViewPoint point);
  void Move(ButtonState buttons, ViewPoint point);
  void Release(MouseButton button, ViewPoint point);
  // The view scrolled or zoomed under a pointer that stayed at `point`: the
  // readout follows the pixel now under it; nothing is dragged.
  void ViewMoved(ViewPoint point);
  // Rotation in eighths of a degree; positive is away from the user.
  void Wheel(std::int32_t angleDelta);

  // Ends any capture (the error path does this).
  void CancelCapture();
  // The table changed: a capture held by a position that no longer exists ends.
  void MarkersChanged();

  bool PressedOnImage() const { return pressedOnImage_; }
  std::int32_t DragOffsetX() const { return dragOffsetX_; }
  std::int32_t DragOffsetY() const { return dragOffsetY_; }
  CaptureKind Capture() const { return capture_; }
  // The table position holding the capture, 0 unless a marker holds it.
  std::int32_t CapturePosition() const { return capture_ == CaptureKind::Marker ? capturePosition_ : 0; }
  // The topmost marker whose square contains the view point, 0 for none.
  std::int32_t MarkerAt(ViewPoint point);

 private:
  struct Target {
    CaptureKind Kind = CaptureKind::None;  // None: nothing lies there
    std::int32_t Position = 0;
  };

  Target TargetAt(ViewPoint point);
  Target CurrentTarget(ViewPoint point);
  void FocusRule();
  void Readout(std::int64_t imageX, std::int64_t imageY);
  void DragMarker(std::int32_t position, std::int64_t imageX, std::int64_t imageY);
  void CheckCapture();

  const MarkerTable& table_;
  MarkerEditor& editor_;
  Picture& picture_;
  PointerHost& host_;
  MarkerHitIndex hitIndex_;

  bool pressedOnImage_ = false;
  std::int32_t dragOffsetX_ = 0;
  std::int32_t dragOffsetY_ = 0;
  CaptureKind capture_ = CaptureKind::None;
  std::int32_t capturePosition_ = 0;
  NotchAccumulator wheel_;
};

}  // namespace punctara
