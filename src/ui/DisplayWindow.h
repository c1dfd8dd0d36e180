// View > Adjust display: a small tool window beside the main one, not modal,
// that sets the document's display mapping: black point, white point and
// gamma (each a slider with a field), a histogram of the picture with the two
// points on it, Auto, Reset, the channel shown and "Keep for every picture".
// Every change repaints the view at once and is kept in the user's settings.
#pragma once

#include <QWidget>
#include <functional>

#include "document/Document.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;

namespace punctara {

class DisplayHistogram;

class DisplayWindow : public QWidget, private DocumentObserver {
  Q_OBJECT

 public:
  // Runs a change of the document as a command (the window's error wrapper).
  using CommandRunner = std::function<void(const std::function<void()>&)>;

  // The document outlives the window.
  DisplayWindow(Document& document, CommandRunner runner, QWidget* parent = nullptr);
  ~DisplayWindow() override;

  // The controls, named for what they set.
  QSlider* BlackSlider = nullptr;
  QSpinBox* BlackField = nullptr;
  QSlider* WhiteSlider = nullptr;
  QSpinBox* WhiteField = nullptr;
  QSlider* GammaSlider = nullptr;
  QDoubleSpinBox* GammaField = nullptr;
  QComboBox* ChannelBox = nullptr;
  QPushButton* AutoButton = nullptr;
  QPushButton* ResetButton = nullptr;
  QCheckBox* KeepBox = nullptr;
  DisplayHistogram* Histogram = nullptr;
  QLabel* UnitsLabel = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void DocumentChanged(const DocumentChange& change) override;
  // The controls show what the document holds.
  void Refresh(bool pictureChanged);
  // A new mapping from the controls, as one command, kept in the settings.
  void Apply(const DisplayMapping& mapping);
  void SetPoints(std::uint32_t black, std::uint32_t white, double gamma);
  void PickChannel(int index);

  Document& document_;
  CommandRunner runner_;
  bool refreshing_ = false;
  bool countsDue_ = true;  // the histogram widget's counts are for an earlier picture
  DisplayChannel countsChannel_ = DisplayChannel::All;
};

}  // namespace punctara
