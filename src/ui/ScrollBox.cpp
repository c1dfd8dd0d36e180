// ScrollBox1: paints the picture and the markers through the shared rasteriser
// and hands mouse and wheel events to the pointer state machine.
#include "ScrollBox.h"

#include <QCursor>
#include <QDebug>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <climits>
#include <exception>
#include <new>

#include "SmoothSteps.h"
#include "WheelNotch.h"
#include "common/Clamp.h"
#include "image/PixelRows.h"
#include "image/ViewRenderer.h"
#include "interaction/PointerController.h"

namespace punctara {

namespace {

// Scroll positions and ranges: from 0 to what an int holds.
int ClampToInt(std::int64_t v) { return static_cast<int>(ClampTo(v, 0, INT_MAX)); }

// Shift + wheel scrolls across as far per notch as the wheel scrolls down.
constexpr int kHorizontalWheelStep = 10;

bool ButtonOf(Qt::MouseButton qtButton, MouseButton& button) {
  switch (qtButton) {
    case Qt::LeftButton: button = MouseButton::Left; return true;
    case Qt::RightButton: button = MouseButton::Right; return true;
    case Qt::MiddleButton: button = MouseButton::Middle; return true;
    default: return false;
  }
}

ViewPoint PointOf(const QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  return {p.x(), p.y()};
}

}  // namespace

// The scroll view as the pointer state machine sees it.
class ScrollBox::Host : public PointerHost {
 public:
  explicit Host(ScrollBox& box) : box_(box) {}

  ImagePoint ImagePointAt(ViewPoint point) const override {
    const QPoint scroll = box_.ScrollPosition();
    return {box_.zoom_.ImageOf(std::int64_t{point.X} + scroll.x()),
            box_.zoom_.ImageOf(std::int64_t{point.Y} + scroll.y())};
  }
  ImageExtent Image1Extent() const override { return box_.Image1Extent(); }
  ImageExtent ViewSize() const override {
    const QSize size = box_.viewport()->size();
    return {size.width(), size.height()};
  }
  MarkerClass CurrentClass() const override { return box_.document_.CurrentClass(); }
  bool HasFocus() const override { return box_.hasFocus(); }
  void TakeFocus() override { box_.setFocus(Qt::MouseFocusReason); }
  void ShowReadout(const ReadoutTexts& texts) override {
    emit box_.Readout(QString::fromStdString(texts.R), QString::fromStdString(texts.G), QString::fromStdString(texts.B),
                      QString::fromStdString(texts.Position));
  }
  std::int32_t VertScrollPosition() const override { return box_.verticalScrollBar()->value(); }
  // The scroll bar keeps the position inside its range.
  void SetVertScrollPosition(std::int32_t position) override { box_.verticalScrollBar()->setValue(position); }

 private:
  ScrollBox& box_;
};

ScrollBox::ScrollBox(Document& document, QWidget* parent)
    : QAbstractScrollArea(parent),
      document_(document),
      host_(std::make_unique<Host>(*this)),
      controller_(std::make_unique<PointerController>(document.Markers(), document.Image1Picture(), *host_, document)),
      cursor_(viewport()) {
  // A tab stop; a click takes the focus only through the pointer rules (a
  // press on the image or a marker), not on the uncovered part of the view.
  setFocusPolicy(Qt::TabFocus);
  viewport()->setMouseTracking(true);
  // Every paint covers the whole viewport.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  viewport()->setAutoFillBackground(false);
  // The wheel over the scroll bars scrolls like the wheel over the view.
  horizontalScrollBar()->installEventFilter(this);
  verticalScrollBar()->installEventFilter(this);
  outlineTimer_.setSingleShot(true);
  outlineTimer_.setInterval(kOutlineMs);
  connect(&outlineTimer_, &QTimer::timeout, this, [this] {
    outlined_.clear();
    viewport()->update();
  });
  new SmoothSteps(horizontalScrollBar());
  new SmoothSteps(verticalScrollBar());
  reach_.Follow(document_.Markers());
  UpdateExtent();
  document_.Subscribe(*this);
}

ScrollBox::~ScrollBox() { document_.Unsubscribe(*this); }

QPoint ScrollBox::ImageOrigin() const { return -ScrollPosition(); }

QPoint ScrollBox::ScrollPosition() const { return {horizontalScrollBar()->value(), verticalScrollBar()->value()}; }

void ScrollBox::SetCommandRunner(CommandRunner runner, CommandRunner joiner) {
  runner_ = std::move(runner);
  joiner_ = std::move(joiner);
}

ScreenRect ScrollBox::VisibleScreenRect() const {
  const QPoint scroll = ScrollPosition();
  return {scroll.x(), scroll.y(), viewport()->width(), viewport()->height()};
}

ImageRect ScrollBox::VisibleImageRect() const {
  const ScreenRect screen = VisibleScreenRect();
  if (screen.Width <= 0 || screen.Height <= 0) return {zoom_.ImageOf(screen.Left), zoom_.ImageOf(screen.Top), 0, 0};
  const std::int64_t left = zoom_.ImageOf(screen.Left), top = zoom_.ImageOf(screen.Top);
  return {left, top, zoom_.ImageOf(screen.Left + screen.Width - 1) + 1 - left,
          zoom_.ImageOf(screen.Top + screen.Height - 1) + 1 - top};
}

void ScrollBox::Reveal(std::span<const Marker> changed) {
  const RevealPlan plan = PlanReveal(changed, zoom_, VisibleScreenRect());
  if (plan.Scroll) {
    const auto to = [](QScrollBar* bar, std::int64_t centre, int visible) {
      bar->setValue(static_cast<int>(std::clamp<std::int64_t>(centre - visible / 2, bar->minimum(), bar->maximum())));
    };
    to(horizontalScrollBar(), plan.CentreX, viewport()->width());
    to(verticalScrollBar(), plan.CentreY, viewport()->height());
  }
  // Hidden markers are not outlined either: the picture shows bare.
  outlined_ = MarkersShown() ? plan.Flash : std::vector<Marker>();
  if (outlined_.empty()) {
    outlineTimer_.stop();
  } else {
    outlineTimer_.start();
  }
  viewport()->update();
}

void ScrollBox::CancelCapture() { controller_->CancelCapture(); }

void ScrollBox::DocumentChanged(const DocumentChange& change) {
  if (change.MarkersChanged()) {
    controller_->MarkersChanged();
    reach_.Follow(document_.Markers());
  }
  if (change.Display && !change.MarkersChanged() && !change.Picture && !change.Extent) {
    viewport()->update();
    return;
  }
  if (!change.MarkersChanged() && !change.Picture && !change.Extent) return;  // counters only
  if (change.Picture) {
    // The reduced copies that views below 100 % read are made again once the
    // new picture is on screen (PrepareAfterPaint), so the first zoom out does
    // not wait for them and the picture does not wait for them either.
    zoomed_.PictureChanged();
    if (copiesMaker_) copiesMaker_->Cancel();
    copiesDue_ = true;
    if (arriving_ && arriving_()) SampleWhileArriving();
  }
  UpdateExtent();
  viewport()->update();
}

void ScrollBox::UpdateExtent() {
  ContentSize content = ContentExtent(Image1Extent(), reach_, MarkerOverhang(document_.Look().Style));
  content = {zoom_.ScreenOf(content.Width), zoom_.ScreenOf(content.Height)};
  // Which bars are needed is decided against the room the view has without
  // any bar, not against the present viewport: a bar shown once would
  // otherwise take the room that made it necessary and never go away. A bar
  // that is needed takes its thickness from the other direction's room.
  const QSize room = maximumViewportSize();
  const int barWidth = verticalScrollBar()->sizeHint().width();
  const int barHeight = horizontalScrollBar()->sizeHint().height();
  bool horizontal = content.Width > room.width();
  bool vertical = content.Height > room.height();
  if (horizontal && !vertical) vertical = content.Height > room.height() - barHeight;
  if (vertical && !horizontal) horizontal = content.Width > room.width() - barWidth;
  const QSize visible(room.width() - (vertical ? barWidth : 0), room.height() - (horizontal ? barHeight : 0));
  const auto setUp = [](QScrollBar* bar, std::int64_t extent, int visibleExtent) {
    // A page step is nine tenths of what is visible, a line a tenth of a page.
    const int page = std::max(1, visibleExtent * 9 / 10);
    bar->setPageStep(page);
    bar->setSingleStep(std::max(1, page / 10));
    bar->setRange(0, ClampToInt(extent - visibleExtent));
  };
  setUp(horizontalScrollBar(), content.Width, visible.width());
  setUp(verticalScrollBar(), content.Height, visible.height());
}

void ScrollBox::SetArrivingRows(RowHold hold, std::function<bool()> arriving, Overview overview) {
  holdRows_ = std::move(hold);
  arriving_ = std::move(arriving);
  overview_ = std::move(overview);
}

void ScrollBox::DrawOverview(const RasterTarget& frame, Colour background) {
  if (!overview_ || !arriving_ || !arriving_() || zoom_.Enlarges()) return;
  int denominator = 1;
  const Bitmap overview = overview_(zoom_, denominator);
  if (overview.IsEmpty()) {
    overviewShown_ = nullptr;
    return;
  }
  const QPoint scroll = ScrollPosition();
  // Screen rows from here down show no arrived row.
  const std::int64_t arrived = zoom_.ScreenOf(document_.Image1Picture().Peek().Height()) - scroll.y();
  const std::int64_t from = std::clamp<std::int64_t>(arrived, 0, frame.Height);
  if (from >= frame.Height) return;
  if (overview.Data() != overviewShown_) {
    overviewView_.PictureChanged();
    overviewShown_ = overview.Data();
  }
  overviewFrame_.resize(static_cast<std::size_t>(frame.Width) * static_cast<std::size_t>(frame.Height));
  const RasterTarget under{reinterpret_cast<std::uint8_t*>(overviewFrame_.data()),
                           static_cast<std::ptrdiff_t>(frame.Width) * 4, frame.Width, frame.Height, 4};
  // One overview pixel stands for `denominator` picture pixels a side.
  const Zoom scaled(zoom_.Numerator() * denominator, zoom_.Denominator());
  MarkerRaster none;
  overviewView_.Render(under, overview, {}, scaled, scroll.x(), scroll.y(), background, none);
  // What the view left as background there (markers stay above) takes the overview.
  const std::uint32_t plain = ScreenPixelOf(background);
  for (std::int64_t y = from; y < frame.Height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(frame.Pixels + y * frame.Stride);
    const std::uint32_t* source = overviewFrame_.data() + y * frame.Width;
    for (int x = 0; x < frame.Width; ++x)
      if (row[x] == plain) row[x] = source[x];
  }
}

void ScrollBox::RowsArrived(std::int32_t from, std::int32_t to) {
  // The last call comes once the picture is complete, and its reduced copies
  // are due then.
  if (arriving_ && arriving_()) SampleWhileArriving();
  const ImageRect visible = VisibleImageRect();
  if (to > visible.Top && from < visible.Top + visible.Height) viewport()->update();
}

void ScrollBox::SampleWhileArriving() {
  // Reduced copies made of fewer rows would no longer match the picture, and
  // making them anew for every batch of rows would hold the window: until
  // the picture is complete, views below 100 % filter its rows directly.
  zoomed_.PictureChanged();
  zoomed_.Prepare(Bitmap());
}

void ScrollBox::Run(const CommandRunner& runner, const std::function<void()>& work) {
  // The readout reads the picture's pixels.
  const std::unique_lock<std::mutex> hold = holdRows_ ? holdRows_() : std::unique_lock<std::mutex>();
  if (runner) {
    runner(work);
    return;
  }
  try {
    work();
  } catch (const std::exception& e) {
    controller_->CancelCapture();
    qWarning("%s", e.what());
  }
}

bool ScrollBox::event(QEvent* event) {
  // The window hands the wheel to the focused control, which is the view
  // itself rather than its viewport; a scroll area would leave it unhandled.
  if (event->type() == QEvent::Wheel) {
    wheelEvent(static_cast<QWheelEvent*>(event));
    return true;
  }
  return QAbstractScrollArea::event(event);
}

void ScrollBox::paintEvent(QPaintEvent*) {
  const QSize size = viewport()->size();
  if (size.isEmpty()) return;
  const QColor window = palette().color(QPalette::Window);
  QPainter painter(viewport());
  // Painting runs outside every command, where nothing would catch a failure:
  // running out of memory leaves the view blank until the next paint instead
  // of ending the program.
  try {
    if (frame_.size() != size) frame_ = QImage(size, QImage::Format_RGB32);
    if (frame_.isNull()) throw std::bad_alloc();
    const Colour background =
        ColourOf(static_cast<std::uint8_t>(window.red()), static_cast<std::uint8_t>(window.green()),
                 static_cast<std::uint8_t>(window.blue()));
    {
      const std::unique_lock<std::mutex> hold = holdRows_ ? holdRows_() : std::unique_lock<std::mutex>();
      RenderFrame({frame_.bits(), static_cast<std::ptrdiff_t>(frame_.bytesPerLine()), size.width(), size.height(), 4},
                  background);
    }
    painter.drawImage(0, 0, frame_);
    PaintOutlines(painter);
  } catch (const std::exception&) {
    frame_ = QImage();
    painter.fillRect(viewport()->rect(), window);
  }
  PrepareAfterPaint();
}

void ScrollBox::UseBackgroundWork(BackgroundWork& work) {
  // The maker hands the copies over on a worker; they are taken over on this
  // thread, and only while they are for the picture shown.
  copiesMaker_ =
      std::make_unique<BackgroundCopies>(work, [this](std::shared_ptr<const ReducedCopies> copies, std::uint64_t tag) {
        QMetaObject::invokeMethod(
            this,
            [this, copies = std::move(copies), tag]() mutable {
              if (zoomed_.TakeCopies(std::move(copies), tag) && !zoom_.Enlarges()) viewport()->update();
            },
            Qt::QueuedConnection);
      });
}

void ScrollBox::PrepareAfterPaint() {
  if (!copiesDue_) return;
  // A picture still arriving gets its copies once it is complete.
  if (arriving_ && arriving_()) return;
  if (copiesMaker_) {
    // Made for the first paint below 100 %: a view that is never reduced
    // costs no work, and its picture is shared with no job that a mask laid
    // on it would have to copy the pixels away from.
    if (zoom_.Enlarges()) return;
    copiesDue_ = false;
    // From the pixels as they are now; a later change cancels the work and
    // refuses what it would bring.
    copiesMaker_->Start(document_.Image1Picture().Peek(), zoomed_.Generation());
    return;
  }
  copiesDue_ = false;
  if (preparing_) return;
  // Posted from the paint, the work runs on a later turn of the event loop,
  // after this frame has reached the screen.
  preparing_ = true;
  QTimer::singleShot(0, this, [this] {
    preparing_ = false;
    // A picture that came after the paint waits for its own paint.
    if (!copiesDue_) zoomed_.Prepare(document_.Image1Picture().Peek());
  });
}

QRect ScrollBox::OutlineRect(const Marker& m) const {
  // The ring keeps this gap from the marker's pixels.
  constexpr std::int64_t kGap = 3;
  const ScreenRect square = ScreenSquareOf(m, zoom_);
  const QPoint scroll = ScrollPosition();
  // Far outside the view the ring is limited to a range Qt can draw; the part
  // that shows stays where it is.
  const auto clamp = [](std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, -(1 << 24), 1 << 24)); };
  const int left = clamp(square.Left - scroll.x() - kGap), top = clamp(square.Top - scroll.y() - kGap);
  const int right = clamp(square.Left + square.Width - scroll.x() + kGap);
  const int bottom = clamp(square.Top + square.Height - scroll.y() + kGap);
  return {left, top, right - left, bottom - top};
}

void ScrollBox::PaintOutlines(QPainter& painter) {
  // A white ring inside a black one shows on any picture.
  for (const Marker& m : outlined_) {
    const QRectF square = OutlineRect(m);
    painter.setPen(QPen(Qt::black, 4));
    painter.drawRect(square);
    painter.setPen(QPen(Qt::white, 2));
    painter.drawRect(square);
  }
}

void ScrollBox::RenderFrame(const RasterTarget& frame, Colour background) {
  const QPoint origin = ImageOrigin();
  const std::span<const Marker> markers = MarkersShown() ? document_.Markers().Markers() : std::span<const Marker>();
  if (zoom_.IsActualSize())
    RenderView(frame, document_.Image1Picture().Peek(), markers, origin.x(), origin.y(), background, raster_,
               document_.Look(), document_.ShownTable());
  else {
    zoomed_.Render(frame, document_.Image1Picture().Peek(), markers, zoom_, -origin.x(), -origin.y(), background,
                   raster_, document_.Look(), document_.ShownTable());
    DrawOverview(frame, background);
  }
}

void ScrollBox::SetMarkersShown(bool shown) { SetVisibility(shown, markersHeld_); }
void ScrollBox::SetMarkersHeld(bool held) { SetVisibility(markersShown_, held); }

void ScrollBox::SetVisibility(bool shown, bool held) {
  const bool was = MarkersShown();
  markersShown_ = shown;
  markersHeld_ = held;
  if (MarkersShown() == was) return;
  // A drag or a held right button ends where its marker disappears, and an
  // undo's outline with it.
  if (!MarkersShown()) {
    CancelCapture();
    outlined_.clear();
    outlineTimer_.stop();
  }
  viewport()->update();
  emit MarkersShownChanged();
}

void ScrollBox::LookChanged() {
  UpdateExtent();
  viewport()->update();
  RefreshCursor();
}

void ScrollBox::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (pan_.Dragging()) return;
  // With Space held, a left press grabs the view instead of pointing, unless
  // a left press already holds the pointer.
  if (pan_.SpaceHeld() && event->button() == Qt::LeftButton &&
      controller_->Capture() == PointerController::CaptureKind::None) {
    pan_.Grab(event->globalPosition().toPoint(), ScrollPosition());
    UpdateCursor(event->position().toPoint());
    return;
  }
  MouseButton button;
  if (!ButtonOf(event->button(), button)) return;
  if (!MarkersShown()) {
    emit PressWhileHidden();
    return;
  }
  Run([&] { controller_->Press(button, PointOf(event)); });
}

// The second press of a double click acts as a press of its own.
void ScrollBox::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void ScrollBox::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  if (pan_.Dragging()) {
    const QPoint scroll = pan_.ScrollFor(event->globalPosition().toPoint());
    horizontalScrollBar()->setValue(scroll.x());
    verticalScrollBar()->setValue(scroll.y());
    return;
  }
  // Hidden markers leave the pointer only the readout, as if no button were held.
  ButtonState held;
  if (MarkersShown()) {
    held.Left = event->buttons().testFlag(Qt::LeftButton);
    held.Right = event->buttons().testFlag(Qt::RightButton);
    held.Middle = event->buttons().testFlag(Qt::MiddleButton);
  }
  Run([&] { controller_->Move(held, PointOf(event)); });
  UpdateCursor(event->position().toPoint());
}

void ScrollBox::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (pan_.Dragging()) {
    if (event->button() == Qt::LeftButton) {
      pan_.Release();
      UpdateCursor(event->position().toPoint());
    }
    return;
  }
  MouseButton button;
  // A right release removes the marker under it; hidden markers stay.
  if (MarkersShown() && ButtonOf(event->button(), button)) Run([&] { controller_->Release(button, PointOf(event)); });
}

void ScrollBox::wheelEvent(QWheelEvent* event) {
  event->accept();
  if (event->modifiers().testFlag(Qt::ControlModifier)) {
    ZoomWheel(event);
    return;
  }
  if (event->modifiers().testFlag(Qt::ShiftModifier)) {
    const QPoint delta = event->angleDelta();
    HorizontalWheel(delta.y() != 0 ? delta.y() : delta.x());
    return;
  }
  // Otherwise vertical only, whatever other modifiers are held.
  const int delta = VerticalWheelDelta(*event);
  if (delta != 0) Run([&] { controller_->Wheel(delta); });
}

void ScrollBox::ZoomWheel(const QWheelEvent* event) {
  if (!hasFocus()) return;
  const std::int64_t notches = zoomWheel_.Add(event->angleDelta().y());
  if (notches == 0) return;
  // Keep the image point under the pointer, wherever over the view it is.
  const QRect view = viewport()->rect();
  QPoint anchor = viewport()->mapFromGlobal(event->globalPosition()).toPoint();
  anchor = {std::clamp(anchor.x(), view.left(), view.right()), std::clamp(anchor.y(), view.top(), view.bottom())};
  Zoom zoom = zoom_;
  for (std::int64_t i = 0; i < std::abs(notches); ++i) zoom = notches > 0 ? zoom.StepIn() : zoom.StepOut();
  SetZoom(zoom, anchor);
}

void ScrollBox::HorizontalWheel(int delta) {
  if (!hasFocus()) return;
  const std::int64_t notches = horizontalWheel_.Add(delta);
  if (notches != 0)
    horizontalScrollBar()->setValue(
        ClampToInt(std::int64_t{horizontalScrollBar()->value()} - notches * kHorizontalWheelStep));
}

void ScrollBox::keyPressEvent(QKeyEvent* event) {
  // Plain navigation keys scroll; everything else goes on to the window.
  const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  QScrollBar* across = horizontalScrollBar();
  QScrollBar* down = verticalScrollBar();
  if (plain) {
    switch (event->key()) {
      case Qt::Key_Space:
        if (!event->isAutoRepeat()) {
          pan_.SetSpaceHeld(true);
          RefreshCursor();
        }
        return;
      case Qt::Key_Left: across->triggerAction(QAbstractSlider::SliderSingleStepSub); return;
      case Qt::Key_Right: across->triggerAction(QAbstractSlider::SliderSingleStepAdd); return;
      case Qt::Key_Up: down->triggerAction(QAbstractSlider::SliderSingleStepSub); return;
      case Qt::Key_Down: down->triggerAction(QAbstractSlider::SliderSingleStepAdd); return;
      case Qt::Key_PageUp: down->triggerAction(QAbstractSlider::SliderPageStepSub); return;
      case Qt::Key_PageDown: down->triggerAction(QAbstractSlider::SliderPageStepAdd); return;
      case Qt::Key_Home: down->triggerAction(QAbstractSlider::SliderToMinimum); return;
      case Qt::Key_End: down->triggerAction(QAbstractSlider::SliderToMaximum); return;
      default: break;
    }
  }
  QWidget::keyPressEvent(event);
}

void ScrollBox::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
    pan_.SetSpaceHeld(false);
    RefreshCursor();
    return;
  }
  QWidget::keyReleaseEvent(event);
}

void ScrollBox::focusOutEvent(QFocusEvent* event) {
  // The release of a Space held while the focus leaves never comes here.
  pan_.SetSpaceHeld(false);
  QAbstractScrollArea::focusOutEvent(event);
}

void ScrollBox::SetZoom(const Zoom& zoom) { SetZoom(zoom, viewport()->rect().center()); }

void ScrollBox::SetZoom(const Zoom& zoom, QPoint anchor) {
  if (zoom == zoom_) return;
  const QPoint scroll = ScrollPosition();
  const std::int64_t x = ScrollKeepingAnchor(zoom_, zoom, scroll.x(), anchor.x());
  const std::int64_t y = ScrollKeepingAnchor(zoom_, zoom, scroll.y(), anchor.y());
  zoom_ = zoom;
  UpdateExtent();
  // The bars keep the positions inside their new ranges.
  horizontalScrollBar()->setValue(ClampToInt(x));
  verticalScrollBar()->setValue(ClampToInt(y));
  viewport()->update();
  FollowPointer();
  emit ZoomChanged();
}

Zoom ScrollBox::FitZoom() const {
  const ContentSize content = ContentExtent(Image1Extent(), reach_, MarkerOverhang(document_.Look().Style));
  const QSize room = maximumViewportSize();
  return Zoom::Fit(content.Width, content.Height, room.width(), room.height());
}

void ScrollBox::RefreshCursor() { UpdateCursor(viewport()->mapFromGlobal(QCursor::pos())); }

void ScrollBox::UpdateCursor(QPoint viewPoint) {
  bool overPicture = false;
  if (viewport()->rect().contains(viewPoint)) {
    const ImagePoint at = host_->ImagePointAt({viewPoint.x(), viewPoint.y()});
    const ImageExtent image = Image1Extent();
    overPicture = at.X >= 0 && at.Y >= 0 && at.X < image.Width && at.Y < image.Height;
  }
  cursor_.Show(ChooseCursor(pan_.Current(), overPicture, document_.CurrentClass(), document_.Look().Colours));
}

bool ScrollBox::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Wheel && (watched == horizontalScrollBar() || watched == verticalScrollBar())) {
    wheelEvent(static_cast<QWheelEvent*>(event));
    return true;
  }
  return QAbstractScrollArea::eventFilter(watched, event);
}

void ScrollBox::resizeEvent(QResizeEvent*) { UpdateExtent(); }

void ScrollBox::scrollContentsBy(int, int) {
  viewport()->update();
  FollowPointer();
}

void ScrollBox::FollowPointer() {
  const QPoint at = viewport()->mapFromGlobal(QCursor::pos());
  UpdateCursor(at);
  // A pointer over a window in front of the view reads nothing out.
  if (viewport()->underMouse()) Join([&] { controller_->ViewMoved({at.x(), at.y()}); });
}

}  // namespace punctara
