// ScrollBox1: paints the picture and the markers through the shared rasteriser
// and hands mouse and wheel events to the pointer state machine.
#include "ScrollBox.h"

#include <QDebug>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <climits>
#include <exception>
#include <new>

#include "SmoothSteps.h"
#include "WheelNotch.h"
#include "interaction/PointerController.h"
#include "image/ViewRenderer.h"

namespace punctara {

namespace {

int ClampToInt(std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, 0, INT_MAX)); }

bool ButtonOf(Qt::MouseButton qtButton, MouseButton& button) {
  switch (qtButton) {
    case Qt::LeftButton:
      button = MouseButton::Left;
      return true;
    case Qt::RightButton:
      button = MouseButton::Right;
      return true;
    case Qt::MiddleButton:
      button = MouseButton::Middle;
      return true;
    default:
      return false;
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

  ViewPoint ImageOrigin() const override {
    const QPoint origin = box_.ImageOrigin();
    return {origin.x(), origin.y()};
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
    emit box_.Readout(QString::fromStdString(texts.R), QString::fromStdString(texts.G),
                      QString::fromStdString(texts.B), QString::fromStdString(texts.Position));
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
      controller_(std::make_unique<PointerController>(document.Markers(), document.Image1Picture(), *host_,
                                                      document)) {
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
  reach_.Rebuild(document_.Markers().Markers());
  UpdateExtent();
  document_.Subscribe(*this);
}

ScrollBox::~ScrollBox() { document_.Unsubscribe(*this); }

QPoint ScrollBox::ImageOrigin() const {
  return {-horizontalScrollBar()->value(), -verticalScrollBar()->value()};
}

void ScrollBox::SetCommandRunner(CommandRunner runner) { runner_ = std::move(runner); }

ImageRect ScrollBox::VisibleImageRect() const {
  const QPoint origin = ImageOrigin();
  return {-origin.x(), -origin.y(), viewport()->width(), viewport()->height()};
}

void ScrollBox::Reveal(const RevealPlan& plan) {
  if (plan.Scroll) {
    const auto to = [](QScrollBar* bar, std::int64_t centre, int visible) {
      bar->setValue(static_cast<int>(std::clamp<std::int64_t>(centre - visible / 2, bar->minimum(), bar->maximum())));
    };
    to(horizontalScrollBar(), plan.CentreX, viewport()->width());
    to(verticalScrollBar(), plan.CentreY, viewport()->height());
  }
  outlined_ = plan.Flash;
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
    reach_.Update(document_.Markers().Markers(), change.FirstMarker, change.LastMarker);
  }
  if (!change.MarkersChanged() && !change.Picture && !change.Extent) return;  // counters only
  UpdateExtent();
  viewport()->update();
}

void ScrollBox::UpdateExtent() {
  const ContentSize content = ContentExtent(Image1Extent(), reach_);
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

void ScrollBox::Run(const std::function<void()>& work) {
  if (runner_) {
    runner_(work);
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
    const Colour background = static_cast<Colour>(window.red()) | static_cast<Colour>(window.green()) << 8 |
                              static_cast<Colour>(window.blue()) << 16;
    RenderFrame({frame_.bits(), static_cast<std::ptrdiff_t>(frame_.bytesPerLine()), size.width(), size.height(), 4},
                background);
    painter.drawImage(0, 0, frame_);
    PaintOutlines(painter);
  } catch (const std::exception&) {
    frame_ = QImage();
    painter.fillRect(viewport()->rect(), window);
  }
}

void ScrollBox::PaintOutlines(QPainter& painter) {
  // A white ring inside a black one shows on any picture.
  constexpr int kGap = 3;
  const QPoint origin = ImageOrigin();
  for (const Marker& m : outlined_) {
    const int side = std::max(m.Width, 1);
    const QRectF square(origin.x() + static_cast<qreal>(m.Width > 0 ? m.Left : CentreX(m)) - kGap,
                        origin.y() + static_cast<qreal>(m.Height > 0 ? m.Top : CentreY(m)) - kGap, side + 2 * kGap,
                        side + 2 * kGap);
    painter.setPen(QPen(Qt::black, 4));
    painter.drawRect(square);
    painter.setPen(QPen(Qt::white, 2));
    painter.drawRect(square);
  }
}

void ScrollBox::RenderFrame(const RasterTarget& frame, Colour background) {
  const QPoint origin = ImageOrigin();
  RenderView(frame, document_.Image1Picture().Peek(), document_.Markers().Markers(), origin.x(), origin.y(), background,
             raster_);
}

void ScrollBox::mousePressEvent(QMouseEvent* event) {
  MouseButton button;
  if (ButtonOf(event->button(), button)) Run([&] { controller_->Press(button, PointOf(event)); });
  event->accept();
}

// The second press of a double click acts as a press of its own.
void ScrollBox::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void ScrollBox::mouseMoveEvent(QMouseEvent* event) {
  ButtonState held;
  held.Left = event->buttons().testFlag(Qt::LeftButton);
  held.Right = event->buttons().testFlag(Qt::RightButton);
  held.Middle = event->buttons().testFlag(Qt::MiddleButton);
  Run([&] { controller_->Move(held, PointOf(event)); });
  event->accept();
}

void ScrollBox::mouseReleaseEvent(QMouseEvent* event) {
  MouseButton button;
  if (ButtonOf(event->button(), button)) Run([&] { controller_->Release(button, PointOf(event)); });
  event->accept();
}

void ScrollBox::wheelEvent(QWheelEvent* event) {
  // Vertical only, whatever the modifiers; the horizontal position never
  // changes by wheel.
  const int delta = VerticalWheelDelta(*event);
  if (delta != 0) Run([&] { controller_->Wheel(delta); });
  event->accept();
}

void ScrollBox::keyPressEvent(QKeyEvent* event) {
  // The view scrolls by its bars and the wheel only; keys go on to the window.
  QWidget::keyPressEvent(event);
}

bool ScrollBox::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Wheel && (watched == horizontalScrollBar() || watched == verticalScrollBar())) {
    wheelEvent(static_cast<QWheelEvent*>(event));
    return true;
  }
  return QAbstractScrollArea::eventFilter(watched, event);
}

void ScrollBox::resizeEvent(QResizeEvent*) { UpdateExtent(); }

void ScrollBox::scrollContentsBy(int, int) { viewport()->update(); }

}  // namespace punctara
