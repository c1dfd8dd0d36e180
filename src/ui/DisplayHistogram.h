// The histogram in the Adjust display window: how many samples of each value
// the picture holds (counts drawn on a log scale, so a dim picture's few
// bright values still show), with the black and white points marked.
#pragma once

#include <QWidget>
#include <cstdint>
#include <vector>

namespace punctara {

class DisplayHistogram : public QWidget {
  Q_OBJECT

 public:
  explicit DisplayHistogram(QWidget* parent = nullptr);

  // The counts, value by value, and the points in the same units.
  void SetCounts(std::vector<std::uint64_t> counts);
  void SetPoints(std::uint32_t black, std::uint32_t white);
  // The values the widget spans: a margin around the points, so that what
  // lies just outside them shows too.
  std::uint32_t From() const { return from_; }
  std::uint32_t To() const { return to_; }
  // The x of a value in the widget, for the point marks.
  int XOf(std::uint32_t value) const;

  QSize sizeHint() const override { return {300, 110}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void UpdateSpan();

  std::vector<std::uint64_t> counts_;
  std::uint32_t black_ = 0, white_ = 255;
  std::uint32_t from_ = 0, to_ = 255;
};

}  // namespace punctara
