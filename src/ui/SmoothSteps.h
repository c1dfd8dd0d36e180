// Shows a click on a scroll bar's arrows or page area as a short glide: a line
// step in 4 sub-steps and a page step in 12, each at least 10 ms after the
// one before. Dragging the thumb, and positions the program sets, stay
// immediate.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <chrono>

class QScrollBar;

namespace punctara {

class SmoothSteps : public QObject {
 public:
  static constexpr int kLineSubSteps = 4;
  static constexpr int kPageSubSteps = 12;
  static constexpr std::chrono::milliseconds kInterval{10};

  // Lives as the bar's child.
  explicit SmoothSteps(QScrollBar* bar);

 private:
  void ActionTriggered(int action);
  void Tick();
  void ValueChanged(int value);
  int SubStepPosition(int index) const;
  void Stop();

  QScrollBar* bar_;
  QTimer timer_;
  QElapsedTimer sinceLast_;
  bool gliding_ = false;
  int from_ = 0;
  int target_ = 0;
  int subSteps_ = 0;
  int done_ = 0;
  int expected_ = 0;  // the position the glide set last
};

}  // namespace punctara
