// ScrollBox1: the scroll view that shows the document's picture at the image
// origin with every marker above it, unscaled or zoomed, and turns mouse,
// wheel and navigation keys into the pointer interaction (whose edits go to
// the document), scrolling, panning and zooming.
#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "SpacePan.h"
#include "ViewCursor.h"
#include "document/Document.h"
#include "image/BackgroundCopies.h"
#include "image/MarkerRaster.h"
#include "image/MarkerReach.h"
#include "image/Zoom.h"
#include "image/ZoomedView.h"
#include "interaction/NotchAccumulator.h"
#include "interaction/RevealPlan.h"

class QPainter;

namespace punctara {

class PointerController;

class ScrollBox : public QAbstractScrollArea, private DocumentObserver {
  Q_OBJECT

 public:
  // Runs one piece of event handling; the window passes its error wrapper so a
  // failure inside a mouse handler gets the application's error handling.
  using CommandRunner = std::function<void(const std::function<void()>&)>;

  // The document outlives the view.
  explicit ScrollBox(Document& document, QWidget* parent = nullptr);
  ~ScrollBox() override;

  // Image1.Width x Image1.Height, as the document holds it.
  ImageExtent Image1Extent() const { return document_.Image1Extent(); }
  // View coordinates of the image's top-left corner (Image1.Left, Image1.Top).
  QPoint ImageOrigin() const;
  // `runner` runs the handling of a mouse event as a command of its own;
  // `joiner` runs what a change of the view brings about (the readout
  // following a zoom or a scroll) as part of the command that changed the
  // view, or as one of its own when none runs. A command in progress refuses
  // a second one, so work of the first kind would be lost there.
  void SetCommandRunner(CommandRunner runner, CommandRunner joiner = {});
  // While a picture's rows arrive: `hold` locks them against being written
  // over while the view reads them (painting, the readout), and `arriving`
  // tells whether they still arrive, so no reduced copies are kept of a
  // picture not yet complete.
  // `overview` gives, for the zoom, a reduced picture to show where rows have
  // not arrived (see ArrivingPicture::OverviewFor).
  using RowHold = std::function<std::unique_lock<std::mutex>()>;
  using Overview = std::function<Bitmap(const Zoom&, int&)>;
  void SetArrivingRows(RowHold hold, std::function<bool()> arriving, Overview overview = {});
  // Rows [from, to) of the picture can be shown; the view repaints when they
  // are in sight.
  void RowsArrived(std::int32_t from, std::int32_t to);
  // Ends any pointer capture held by the image, a marker or the view.
  void CancelCapture();
  // The image pixels the viewport shows, at the present zoom.
  ImageRect VisibleImageRect() const;
  // The part of the zoomed content the viewport shows, in screen pixels.
  ScreenRect VisibleScreenRect() const;
  // Brings markers an undo or redo changed into view if none of them shows,
  // and outlines them for a moment. The outline is drawn on the screen only,
  // never into the picture.
  void Reveal(std::span<const Marker> changed);
  // The markers outlined at present.
  const std::vector<Marker>& Outlined() const { return outlined_; }
  static constexpr int kOutlineMs = 700;

  const Zoom& CurrentZoom() const { return zoom_; }
  // The reduced copies that views below 100 % read are made on this
  // scheduler, which outlives the view, once the picture is first painted
  // below 100 %; without one they are made on the event loop's turn after
  // the picture's first paint.
  void UseBackgroundWork(BackgroundWork& work);
  // Whether the reduced copies that views below 100 % read are in place for
  // the present picture (until then a reduced view shows its preview).
  bool ReducedCopiesReady() const { return zoomed_.Prepared(); }
  // Zooms keeping the image point at `anchor` (viewport coordinates) where it
  // is, as far as the scroll range allows; without an anchor, the view's centre.
  void SetZoom(const Zoom& zoom, QPoint anchor);
  void SetZoom(const Zoom& zoom);
  // The largest zoom at which the image and its markers fit the view without
  // scroll bars.
  Zoom FitZoom() const;
  // The current class or Space changed: the pointer shows what it means now.
  void RefreshCursor();

  // Markers are shown unless View > Show markers is off or H is held; hidden
  // markers are neither drawn nor touched by clicks.
  void SetMarkersShown(bool shown);
  void SetMarkersHeld(bool held);
  bool MarkersShown() const { return markersShown_ && !markersHeld_; }
  // The document's marker look changed: the ring of the contrast style
  // reaches a pixel beyond the squares, so the scroll range follows.
  void LookChanged();

 signals:
  // Texts for status panels 1 to 4.
  void Readout(QString r, QString g, QString b, QString position);
  void ZoomChanged();
  void MarkersShownChanged();
  // A press on the view while the markers are hidden, which leaves them alone.
  void PressWhileHidden();

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  // Renders the picture and the markers into the viewport's frame.
  virtual void RenderFrame(const RasterTarget& frame, Colour background);

 private:
  class Host;
  friend class Host;

  // Outlines, on the screen only, the markers an undo or redo changed.
  void PaintOutlines(QPainter& painter);
  // Where the outline of a marker is drawn, in view coordinates: around the
  // screen pixels its square covers at the present zoom.
  QRect OutlineRect(const Marker& m) const;
  // DocumentObserver: the pointer state machine learns first, then the
  // scroll range and the screen follow.
  void DocumentChanged(const DocumentChange& change) override;
  void UpdateExtent();
  void SetVisibility(bool shown, bool held);
  void Run(const std::function<void()>& work) { Run(runner_, work); }
  void Join(const std::function<void()>& work) { Run(joiner_, work); }
  void Run(const CommandRunner& runner, const std::function<void()>& work);
  // The scroll position as a point.
  QPoint ScrollPosition() const;
  // Wheel with Control (zoom about the pointer) or Shift (scroll across).
  void ZoomWheel(const QWheelEvent* event);
  void HorizontalWheel(int delta);
  void UpdateCursor(QPoint viewPoint);
  // The view moved under the pointer (a zoom or a scroll): the cursor and
  // the readout follow what is under it now, before the mouse moves again.
  void FollowPointer();
  // Views below 100 % filter a picture still arriving from its rows, without
  // reduced copies.
  void SampleWhileArriving();
  // Posts the making of the reduced copies the picture's change left due.
  void PrepareAfterPaint();

  Document& document_;
  RowHold holdRows_;
  std::function<bool()> arriving_;
  Overview overview_;
  // Draws the overview under the markers in the rows below those arrived.
  void DrawOverview(const RasterTarget& frame, Colour background);
  ZoomedView overviewView_;
  const std::uint8_t* overviewShown_ = nullptr;  // the overview overviewView_ holds copies of
  std::vector<std::uint32_t> overviewFrame_;
  CommandRunner runner_;
  CommandRunner joiner_;
  std::unique_ptr<Host> host_;
  std::unique_ptr<PointerController> controller_;
  MarkerReach reach_;  // how far the markers reach, for the scroll range
  MarkerRaster raster_;
  QImage frame_;  // the viewport's pixels, rendered before each blit

  Zoom zoom_;
  ZoomedView zoomed_;
  std::unique_ptr<BackgroundCopies> copiesMaker_;
  bool copiesDue_ = false;  // the picture changed and its copies have not been started since
  bool preparing_ = false;  // making its reduced copies is posted for after the paint
  // Control + wheel: a turn the other way starts afresh, so reversing the
  // zoom never waits for the rest of a notch.
  NotchAccumulator zoomWheel_{NotchAccumulator::OnReversal::Drop};
  NotchAccumulator horizontalWheel_;  // Shift + wheel
  SpacePan pan_;
  ShownCursor cursor_;
  std::vector<Marker> outlined_;
  bool markersShown_ = true;
  bool markersHeld_ = false;
  QTimer outlineTimer_;
};

}  // namespace punctara
