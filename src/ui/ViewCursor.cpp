// Chooses the image view's pointer and draws the class crosshair.
#include "ViewCursor.h"

#include <QCursor>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include "ScreenColour.h"

namespace punctara {

namespace {

// A small crosshair in a class colour with a light rim, so that it shows on
// dark and light pictures alike; its centre pixel is left open so the pixel
// under it stays visible.
QCursor ClassCrosshair(MarkerClass cls, ClassColours colours) {
  constexpr int kSize = 17, kMid = 8, kGap = 2;
  QPixmap pixmap(kSize, kSize);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  const auto arms = [&](const QColor& colour, int width) {
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(0, kMid + 0.5), QPointF(kMid - kGap + 1, kMid + 0.5));
    p.drawLine(QPointF(kMid + kGap, kMid + 0.5), QPointF(kSize, kMid + 0.5));
    p.drawLine(QPointF(kMid + 0.5, 0), QPointF(kMid + 0.5, kMid - kGap + 1));
    p.drawLine(QPointF(kMid + 0.5, kMid + kGap), QPointF(kMid + 0.5, kSize));
  };
  arms(QColor(255, 255, 255, 200), 3);
  arms(ShownClassColour(cls, colours), 1);
  p.end();
  return QCursor(pixmap, kMid, kMid);
}

}  // namespace

ViewCursor ChooseCursor(SpacePan::State pan, bool overPicture, MarkerClass current, ClassColours colours) {
  switch (pan) {
    case SpacePan::State::Dragging: return {PointerShape::ClosedHand};
    case SpacePan::State::Ready: return {PointerShape::OpenHand};
    case SpacePan::State::Off: break;
  }
  return overPicture ? ViewCursor{PointerShape::Crosshair, current, colours} : ViewCursor{PointerShape::Arrow};
}

void ShownCursor::Show(const ViewCursor& cursor) {
  if (shown_ == cursor) return;
  shown_ = cursor;
  switch (cursor.Shape) {
    case PointerShape::Arrow: widget_->unsetCursor(); break;
    case PointerShape::OpenHand: widget_->setCursor(Qt::OpenHandCursor); break;
    case PointerShape::ClosedHand: widget_->setCursor(Qt::ClosedHandCursor); break;
    case PointerShape::Crosshair: widget_->setCursor(ClassCrosshair(cursor.Class, cursor.Colours)); break;
  }
}

}  // namespace punctara
