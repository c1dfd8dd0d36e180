// Paints the panels as sunken boxes with their text; the size grip sits in
// the last one.
#include "PanelStatusBar.h"

#include <qdrawutil.h>
#include <QPainter>
#include <QSizeGrip>
#include <algorithm>

namespace punctara {

namespace {
constexpr int kTextIndent = 3;
}

PanelStatusBar::PanelStatusBar(std::vector<int> widths, QWidget* parent) : QWidget(parent), grip_(new QSizeGrip(this)) {
  for (int w : widths) panels_.push_back(Panel{w, {}});
}

void PanelStatusBar::SetPanelText(int index, const QString& text) {
  Panel& panel = panels_.at(static_cast<std::size_t>(index));
  if (panel.Text == text) return;
  panel.Text = text;
  update(PanelRect(index));
}

void PanelStatusBar::SetPanelWidth(int index, int width) {
  panels_.at(static_cast<std::size_t>(index)).Width = width;
  update();
}

QRect PanelStatusBar::PanelRect(int index) const {
  int left = 0;
  for (int i = 0; i < index; ++i) left += std::max(0, panels_[static_cast<std::size_t>(i)].Width);
  const bool last = index + 1 == PanelCount();
  const int right = last ? width() : left + std::max(0, panels_[static_cast<std::size_t>(index)].Width);
  return QRect(QPoint(left, 0), QPoint(std::max(left, right) - 1, height() - 1));
}

QRect PanelStatusBar::BoxRect(int index) const { return PanelRect(index).adjusted(0, 2, -2, 0); }

QRect PanelStatusBar::TextRect(int index) const { return BoxRect(index).adjusted(kTextIndent, 1, -kTextIndent, -1); }

void PanelStatusBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  for (int i = 0; i < PanelCount(); ++i) {
    const QRect box = BoxRect(i);
    if (box.width() <= 0) continue;
    qDrawShadePanel(&painter, box, palette(), true, 1);
    const QRect textBox = TextRect(i);
    painter.setClipRect(textBox);
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, PanelText(i));
    painter.setClipping(false);
  }
}

void PanelStatusBar::resizeEvent(QResizeEvent*) {
  const QSize grip = grip_->sizeHint().boundedTo(size());
  grip_->setGeometry(width() - grip.width(), height() - grip.height(), grip.width(), grip.height());
}

}  // namespace punctara
