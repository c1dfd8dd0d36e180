// The Adjust display tool window: its controls and how they reach the document.
#include "DisplayWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

#include "DisplayHistogram.h"
#include "DisplaySettings.h"

namespace punctara {

namespace {

// The gamma slider runs over a log scale: 0.1 at one end, 10 at the other, 1 in the middle.
constexpr int kGammaSteps = 100;
// Ties a set of sliders, fields and buttons to the document's display mapping in both directions.
// A user's change goes through SetPoints, PickChannel or a button's handler to Apply, which sets
// the mapping on the document and stores it; the tick box sets and stores its own flag directly.
// The other way, DocumentChanged leads to Refresh, which writes the document's levels back into
// the controls. The refreshing_ flag separates the two directions, so that controls filled by
// Refresh do not count as edits.
int GammaStep(double gamma) { return static_cast<int>(std::lround(std::log10(gamma) * kGammaSteps)); }
// The inverse of GammaStep up to rounding: gamma 2.2 gives step 34, and step 34 gives about 2.19.
// The exact value is therefore shown in the field and not derived from the slider.
double GammaOfStep(int step) { return std::pow(10.0, static_cast<double>(step) / kGammaSteps); }

}  // namespace

DisplayWindow::DisplayWindow(Document& document, CommandRunner runner, QWidget* parent)
    : QWidget(parent, Qt::Tool), document_(document), runner_(std::move(runner)) {
  setWindowTitle(QStringLiteral("Adjust display"));
  setObjectName(QStringLiteral("DisplayWindow"));
  auto* layout = new QVBoxLayout(this);
  Histogram = new DisplayHistogram(this);
  layout->addWidget(Histogram);
  UnitsLabel = new QLabel(this);
  layout->addWidget(UnitsLabel);

  auto* grid = new QGridLayout();
  // The slider is passed as a reference to the member pointer, which is filled in here. Until
  // row() has run for it, that slider cannot be used.
  const auto row = [&](int r, const QString& caption, QSlider*& slider, QWidget* field) {
    grid->addWidget(new QLabel(caption, this), r, 0);
    slider = new QSlider(Qt::Horizontal, this);
    grid->addWidget(slider, r, 1);
    grid->addWidget(field, r, 2);
  };
  BlackField = new QSpinBox(this);
  WhiteField = new QSpinBox(this);
  GammaField = new QDoubleSpinBox(this);
  GammaField->setRange(DisplayMapping::kLeastGamma, DisplayMapping::kGreatestGamma);
  GammaField->setDecimals(2);
  GammaField->setSingleStep(0.05);
  // A typed number applies when it is complete (Enter, or leaving the
  // field), not at each digit, which would push the other point around.
  for (QAbstractSpinBox* field : std::initializer_list<QAbstractSpinBox*>{BlackField, WhiteField, GammaField})
    field->setKeyboardTracking(false);
  row(0, QStringLiteral("Black point"), BlackSlider, BlackField);
  row(1, QStringLiteral("White point"), WhiteSlider, WhiteField);
  row(2, QStringLiteral("Gamma"), GammaSlider, GammaField);
  GammaSlider->setRange(-kGammaSteps, kGammaSteps);
  layout->addLayout(grid);

  auto* buttons = new QHBoxLayout();
  ChannelBox = new QComboBox(this);
  // The items must stand in the order of DisplayChannel's values, because the index is cast to
  // that type in PickChannel and back in Refresh.
  ChannelBox->addItems({QStringLiteral("All channels"), QStringLiteral("Red as grey"), QStringLiteral("Green as grey"),
                        QStringLiteral("Blue as grey")});
  AutoButton = new QPushButton(QStringLiteral("Auto"), this);
  AutoButton->setToolTip(QStringLiteral("Black and white points at the picture's 0.1 % and 99.9 % quantiles"));
  ResetButton = new QPushButton(QStringLiteral("Reset"), this);
  ResetButton->setToolTip(QStringLiteral("The picture as it was read"));
  buttons->addWidget(ChannelBox);
  buttons->addStretch();
  buttons->addWidget(AutoButton);
  buttons->addWidget(ResetButton);
  layout->addLayout(buttons);
  KeepBox = new QCheckBox(QStringLiteral("Keep for every picture"), this);
  KeepBox->setToolTip(
      QStringLiteral("Show every picture opened with these settings, as for a folder of alike pictures"));
  layout->addWidget(KeepBox);

  // Reads both points from the fields, even when a slider moved. Each handler replaces the value
  // that changed with the signal's argument and takes the others from here, relying on Refresh to
  // keep fields and sliders equal.
  const auto points = [this] {
    return std::pair{static_cast<std::uint32_t>(BlackField->value()), static_cast<std::uint32_t>(WhiteField->value())};
  };
  connect(BlackSlider, &QSlider::valueChanged, this, [this, points](int v) {
    if (!refreshing_) SetPoints(static_cast<std::uint32_t>(v), points().second, GammaField->value());
  });
  connect(BlackField, &QSpinBox::valueChanged, this, [this, points](int v) {
    if (!refreshing_) SetPoints(static_cast<std::uint32_t>(v), points().second, GammaField->value());
  });
  connect(WhiteSlider, &QSlider::valueChanged, this, [this, points](int v) {
    if (!refreshing_) SetPoints(points().first, static_cast<std::uint32_t>(v), GammaField->value());
  });
  connect(WhiteField, &QSpinBox::valueChanged, this, [this, points](int v) {
    if (!refreshing_) SetPoints(points().first, static_cast<std::uint32_t>(v), GammaField->value());
  });
  connect(GammaSlider, &QSlider::valueChanged, this, [this, points](int step) {
    if (!refreshing_) SetPoints(points().first, points().second, GammaOfStep(step));
  });
  connect(GammaField, &QDoubleSpinBox::valueChanged, this, [this, points](double gamma) {
    if (!refreshing_) SetPoints(points().first, points().second, gamma);
  });
  connect(ChannelBox, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!refreshing_) PickChannel(index);
  });
  connect(AutoButton, &QPushButton::clicked, this, [this] {
    // Starting from a fresh mapping drops the gamma the user had set; the channel alone is carried
    // over.
    DisplayMapping m;
    m.Kind = DisplayMapping::Points::Auto;
    m.Channel = document_.Display().Channel;
    Apply(m);
  });
  connect(ResetButton, &QPushButton::clicked, this, [this] {
    DisplayMapping m;
    m.Channel = document_.Display().Channel;
    Apply(m);
  });
  connect(KeepBox, &QCheckBox::toggled, this, [this](bool kept) {
    if (refreshing_) return;
    document_.SetDisplayKept(kept);
    // The current mapping is saved along with the tick, so the stored pair belongs together.
    StoreDisplayChoice({document_.Display(), kept});
  });
  // Comes last because a notification runs Refresh, which touches the controls created above.
  document_.Subscribe(*this);
}

// The document would otherwise keep notifying a destroyed window. It also means the document has
// to outlive this window.
DisplayWindow::~DisplayWindow() { document_.Unsubscribe(*this); }

void DisplayWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Brings in whatever changed while the window was hidden; countsDue_ tells whether the picture
  // was among it.
  Refresh(countsDue_);
}

void DisplayWindow::DocumentChanged(const DocumentChange& change) {
  // Set before the visibility test, so a picture that arrives while the window is hidden is
  // remembered until Refresh has its counts.
  if (change.Picture) countsDue_ = true;
  if (!change.Picture && !change.Display) return;
  // A hidden window catches up when it is shown; the histogram is not counted for nothing.
  if (isVisible()) Refresh(countsDue_);
}

void DisplayWindow::Refresh(bool countsDue) {
  refreshing_ = true;
  const DisplayLevels levels = document_.ShownLevels();
  const int largest = static_cast<int>(document_.Units().Largest());
  for (QSlider* s : {BlackSlider, WhiteSlider}) {
    // Narrowing the range can clamp the value: going from 16-bit to 8-bit samples, 40000 becomes
    // 255 and would be announced as a change.
    const QSignalBlocker block(s);
    s->setRange(0, largest);
    s->setPageStep(std::max(1, largest / 16));
  }
  for (QSpinBox* f : {BlackField, WhiteField}) {
    const QSignalBlocker block(f);
    f->setRange(0, largest);
  }
  {
    // Blocked together, since the controls are set one by one and a signal halfway would combine
    // new values with old ones.
    const QSignalBlocker b1(BlackSlider), b2(BlackField), b3(WhiteSlider), b4(WhiteField), b5(GammaSlider),
        b6(GammaField), b7(ChannelBox), b8(KeepBox);
    BlackSlider->setValue(static_cast<int>(levels.Black));
    BlackField->setValue(static_cast<int>(levels.Black));
    WhiteSlider->setValue(static_cast<int>(levels.White));
    WhiteField->setValue(static_cast<int>(levels.White));
    GammaSlider->setValue(GammaStep(levels.Gamma));
    GammaField->setValue(levels.Gamma);
    ChannelBox->setCurrentIndex(static_cast<int>(levels.Channel));
    KeepBox->setChecked(document_.DisplayKept());
  }
  UnitsLabel->setText(document_.Units().Deep ? QStringLiteral("16-bit samples: 0 to 65535")
                                             : QStringLiteral("8-bit samples: 0 to 255"));
  // The counts depend on the picture and the channel, not on the points or gamma, so dragging a
  // point does not fetch them again.
  if (countsDue || countsChannel_ != levels.Channel) {
    Histogram->SetCounts(document_.Histogram().Shown(levels.Channel));
    countsChannel_ = levels.Channel;
    countsDue_ = false;
  }
  Histogram->SetPoints(levels.Black, levels.White);
  refreshing_ = false;
}

void DisplayWindow::Apply(const DisplayMapping& mapping) {
  // The mapping is captured by reference, so the runner has to call this before it returns. The
  // next line also depends on that, as it stores what the document then holds.
  runner_([&] { document_.SetDisplay(mapping); });
  StoreDisplayChoice({document_.Display(), document_.DisplayKept()});
}

void DisplayWindow::SetPoints(std::uint32_t black, std::uint32_t white, double gamma) {
  const std::uint32_t largest = document_.Units().Largest();
  // The black point stays below the white point: the one moved pushes the other.
  const DisplayLevels before = document_.ShownLevels();
  // Equal points count as crossed too. Comparing with the levels shown before tells which one
  // moved: from 100 and 200, black moved to 250 gives 250 and 251, while white moved to 50 gives
  // 49 and 50.
  if (black >= white) {
    if (black != before.Black) {
      // Leaves room for white one above: with a largest value of 255, black stops at 254.
      black = std::min(black, largest - 1);
      white = black + 1;
    } else {
      // White is at least 1, as the unsigned subtraction below would wrap at 0.
      white = std::max<std::uint32_t>(white, 1);
      black = white - 1;
    }
  }
  gamma = std::clamp(gamma, DisplayMapping::kLeastGamma, DisplayMapping::kGreatestGamma);
  // Fixed points replace automatic ones here, even when gamma alone was changed.
  Apply(DisplayMapping::Fixed(black, white, gamma, document_.Display().Channel));
}

void DisplayWindow::PickChannel(int index) {
  // Starts from a copy of the present mapping, so points and gamma stay as they are.
  DisplayMapping m = document_.Display();
  m.Channel = static_cast<DisplayChannel>(std::clamp(index, 0, 3));
  Apply(m);
}

}  // namespace punctara
