// The glide of a scroll bar's steps, driven by a single-shot timer that is
// restarted after each sub-step has reached the screen's bar.
#include "SmoothSteps.h"

#include <QScrollBar>
#include <algorithm>

namespace punctara {

SmoothSteps::SmoothSteps(QScrollBar* bar) : QObject(bar), bar_(bar) {
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &SmoothSteps::Tick);
  connect(bar_, &QAbstractSlider::actionTriggered, this, &SmoothSteps::ActionTriggered);
  connect(bar_, &QAbstractSlider::valueChanged, this, &SmoothSteps::ValueChanged);
}

int SmoothSteps::SubStepPosition(int index) const {
  const qint64 distance = qint64{target_} - from_;
  return static_cast<int>(from_ + distance * index / subSteps_);
}

void SmoothSteps::ActionTriggered(int action) {
  int subSteps = 0;
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
    case QAbstractSlider::SliderSingleStepSub: subSteps = kLineSubSteps; break;
    case QAbstractSlider::SliderPageStepAdd:
    case QAbstractSlider::SliderPageStepSub: subSteps = kPageSubSteps; break;
    default:
      Stop();  // the thumb, or a jump to an end, moves at once
      return;
  }
  // The bar has already moved its slider by the whole step from its value. A
  // step that comes while a glide runs (an arrow held down) goes on from
  // where the glide was heading.
  const int step = bar_->sliderPosition() - bar_->value();
  const int base = gliding_ ? target_ : bar_->value();
  from_ = bar_->value();
  target_ = static_cast<int>(std::clamp<qint64>(qint64{base} + step, bar_->minimum(), bar_->maximum()));
  subSteps_ = subSteps;
  done_ = 1;
  gliding_ = true;
  // The first sub-step is what the bar applies when this signal returns.
  expected_ = SubStepPosition(done_);
  bar_->setSliderPosition(expected_);
  sinceLast_.start();
  timer_.start(kInterval);
}

void SmoothSteps::Tick() {
  if (!gliding_) return;
  const auto elapsed = std::chrono::nanoseconds(sinceLast_.nsecsElapsed());
  if (elapsed < kInterval) {
    timer_.start(std::chrono::ceil<std::chrono::milliseconds>(kInterval - elapsed));
    return;
  }
  ++done_;
  expected_ = SubStepPosition(done_);
  if (done_ >= subSteps_) gliding_ = false;
  bar_->setValue(expected_);
  // Counted from when the sub-step has been applied, so the next one can never
  // come sooner than the interval after it.
  sinceLast_.start();
  if (gliding_) timer_.start(kInterval);
}

void SmoothSteps::ValueChanged(int value) {
  // Someone else moved the bar (the wheel, a new picture): the glide gives way.
  if (gliding_ && value != expected_) Stop();
}

void SmoothSteps::Stop() {
  gliding_ = false;
  timer_.stop();
}

}  // namespace punctara
