// Paints the histogram and the two points.
#include "DisplayHistogram.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace punctara {

DisplayHistogram::DisplayHistogram(QWidget* parent) : QWidget(parent) {
  setMinimumSize(200, 80);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void DisplayHistogram::SetCounts(std::vector<std::uint64_t> counts) {
  counts_ = std::move(counts);
  UpdateSpan();
  update();
}

void DisplayHistogram::SetPoints(std::uint32_t black, std::uint32_t white) {
  black_ = black;
  white_ = white;
  UpdateSpan();
  update();
}

void DisplayHistogram::UpdateSpan() {
  const std::uint32_t largest = counts_.empty() ? 255 : static_cast<std::uint32_t>(counts_.size() - 1);
  if (largest <= 255) {
    // Eight-bit pictures show their whole range, one value per step.
    from_ = 0;
    to_ = largest;
    return;
  }
  const std::uint32_t lo = std::min(black_, white_), hi = std::max(black_, white_);
  const std::uint32_t margin = std::max<std::uint32_t>((hi - lo) / 4, 16);
  from_ = lo > margin ? lo - margin : 0;
  to_ = std::min(largest, hi + margin);
  if (to_ <= from_) to_ = std::min(largest, from_ + 1);
}

int DisplayHistogram::XOf(std::uint32_t value) const {
  const double span = std::max<double>(1.0, static_cast<double>(to_) - from_);
  return static_cast<int>(std::lround((static_cast<double>(value) - from_) / span * (width() - 1)));
}

void DisplayHistogram::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(250, 250, 250));
  // Bars above, the two points' marks in a strip of their own below, so that a
  // point never hides the counts at its value.
  constexpr int kMarkStrip = 9;
  const int w = width(), h = height() - kMarkStrip;
  if (!counts_.empty() && w > 0 && h > 2) {
    // Each column sums the values it covers.
    std::vector<std::uint64_t> columns(static_cast<std::size_t>(w), 0);
    const double perColumn = (static_cast<double>(to_) - from_ + 1) / w;
    for (std::uint32_t v = from_; v <= to_ && v < counts_.size(); ++v) {
      const auto c = std::min<std::size_t>(static_cast<std::size_t>((v - from_) / perColumn), columns.size() - 1);
      columns[c] += counts_[v];
    }
    const std::uint64_t most = *std::max_element(columns.begin(), columns.end());
    const double scale = most > 0 ? (h - 2) / std::log1p(static_cast<double>(most)) : 0.0;
    painter.setPen(QColor(90, 90, 90));
    for (int x = 0; x < w; ++x) {
      const std::uint64_t c = columns[static_cast<std::size_t>(x)];
      if (c == 0) continue;
      const int bar = std::max(1, static_cast<int>(std::log1p(static_cast<double>(c)) * scale));
      painter.drawLine(x, h - 1, x, h - bar);
    }
  }
  // The black point in black, the white point in orange, each a thin dotted
  // line over the bars and a triangle below them.
  const auto mark = [&](std::uint32_t value, const QColor& colour) {
    const int x = XOf(value);
    painter.setPen(QPen(colour, 1, Qt::DotLine));
    painter.drawLine(x, 0, x, h);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    const QPoint triangle[] = {{x, h + 1}, {x - 5, height() - 1}, {x + 5, height() - 1}};
    painter.drawPolygon(triangle, 3);
  };
  mark(black_, Qt::black);
  mark(white_, QColor(230, 120, 0));
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QColor(160, 160, 160));
  painter.drawRect(0, 0, w - 1, height() - 1);
}

}  // namespace punctara
