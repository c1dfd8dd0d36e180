// Paints the panels as sunken boxes with their text; the size grip sits in
// the last one, a panel's widget at the right end of its box.
#include "PanelStatusBar.h"

#include <qdrawutil.h>
#include <QEvent>
#include <QPainter>
#include <QSizeGrip>
#include <algorithm>

namespace punctara {

namespace {
// Panel positions are worked out from the widths on each call: PanelRect gives a panel's slice of
// the bar, BoxRect the sunken box in it, and TextRect and WidgetRect the areas inside that box.
// Painting and widget placement both rest on these, so a new width, widget or bar size has to go
// through PlaceWidgets again, while a new text needs only a repaint.
constexpr int kTextIndent = 3;
}

PanelStatusBar::PanelStatusBar(const std::vector<int>& widths, QWidget* parent)
    : QWidget(parent), grip_(new QSizeGrip(this)) {
  for (int w : widths) panels_.push_back(Panel{w, {}});
}

void PanelStatusBar::SetPanelText(int index, const QString& text) {
  Panel& panel = panels_.at(static_cast<std::size_t>(index));
  if (panel.Text == text) return;
  panel.Text = text;
  // Equal text has returned above, so a readout set again and again to the same value costs no
  // repaint.
  update(PanelRect(index));
}

void PanelStatusBar::SetPanelWidth(int index, int width) {
  panels_.at(static_cast<std::size_t>(index)).Width = width;
  PlaceWidgets();
  // A new width shifts the panels to its right as well, so the whole bar is repainted.
  update();
}

void PanelStatusBar::SetPanelWidget(int index, QWidget* widget) {
  panels_.at(static_cast<std::size_t>(index)).Widget = widget;
  widget->setParent(this);
  // The text follows the widget's showing and hiding.
  widget->installEventFilter(this);
  PlaceWidgets();
}

QRect PanelStatusBar::WidgetRect(int index) const {
  const QWidget* widget = panels_.at(static_cast<std::size_t>(index)).Widget;
  if (!widget) return {};
  const QRect inside = BoxRect(index).adjusted(1, 1, -1, -1);
  const QSize size = widget->sizeHint().boundedTo(inside.size());
  // QRect::right() is the last pixel inside, hence the + 1: with pixels 10 to 59 inside and a
  // widget 12 wide, it starts at 48 and covers 48 to 59.
  return QRect(inside.right() + 1 - size.width(), inside.top() + (inside.height() - size.height()) / 2, size.width(),
               size.height());
}

void PanelStatusBar::PlaceWidgets() {
  for (int i = 0; i < PanelCount(); ++i)
    if (QWidget* widget = panels_[static_cast<std::size_t>(i)].Widget) widget->setGeometry(WidgetRect(i));
}

bool PanelStatusBar::eventFilter(QObject* watched, QEvent* event) {
  // The event is only observed; the base class's answer lets it go on to the widget.
  if (event->type() == QEvent::Show || event->type() == QEvent::Hide) update();
  return QWidget::eventFilter(watched, event);
}

QRect PanelStatusBar::PanelRect(int index) const {
  int left = 0;
  for (int i = 0; i < index; ++i) left += std::max(0, panels_[static_cast<std::size_t>(i)].Width);
  // With widths 100, -5 and 80 on a bar 300 wide, panel 1 starts at 100 and is 0 wide, and panel 2
  // covers 100 to 299, its own 80 ignored.
  const bool last = index + 1 == PanelCount();
  const int right = last ? width() : left + std::max(0, panels_[static_cast<std::size_t>(index)].Width);
  return QRect(QPoint(left, 0), QPoint(std::max(left, right) - 1, height() - 1));
}

QRect PanelStatusBar::BoxRect(int index) const { return PanelRect(index).adjusted(0, 2, -2, 0); }

QRect PanelStatusBar::TextRect(int index) const {
  QRect text = BoxRect(index).adjusted(kTextIndent, 1, -kTextIndent, -1);
  const QWidget* widget = panels_.at(static_cast<std::size_t>(index)).Widget;
  if (widget && !widget->isHidden()) text.setRight(std::min(text.right(), widget->geometry().left() - kTextIndent));
  return text;
}

void PanelStatusBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  for (int i = 0; i < PanelCount(); ++i) {
    const QRect box = BoxRect(i);
    // The box is two pixels narrower than its panel, so an empty panel gives -2 here and draws
    // nothing.
    if (box.width() <= 0) continue;
    qDrawShadePanel(&painter, box, palette(), true, 1);
    const QRect textBox = TextRect(i);
    painter.setClipRect(textBox);
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, PanelText(i));
    // The clip must go before the next panel, or that one's frame would be cut away.
    painter.setClipping(false);
  }
}

void PanelStatusBar::resizeEvent(QResizeEvent*) {
  const QSize grip = grip_->sizeHint().boundedTo(size());
  grip_->setGeometry(width() - grip.width(), height() - grip.height(), grip.width(), grip.height());
  // The last panel ends at the bar's width and widgets are centred in its height, so a resize
  // moves them.
  PlaceWidgets();
}

}  // namespace punctara
