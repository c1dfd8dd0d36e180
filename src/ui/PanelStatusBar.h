// A status bar of fixed-width panels, the last one reaching to the right end,
// with a size grip: panel 0 shows menu hints, panels 1 to 4 the readout. A
// panel may carry a small widget (an indicator) at its right end.
#pragma once

#include <QString>
#include <QWidget>
#include <vector>

class QSizeGrip;

namespace punctara {

class PanelStatusBar : public QWidget {
  Q_OBJECT

 public:
  // One panel per width; the last panel's width is not used.
  PanelStatusBar(const std::vector<int>& widths, QWidget* parent = nullptr);

  int PanelCount() const { return static_cast<int>(panels_.size()); }
  QString PanelText(int index) const { return panels_.at(static_cast<std::size_t>(index)).Text; }
  void SetPanelText(int index, const QString& text);
  int PanelWidth(int index) const { return panels_.at(static_cast<std::size_t>(index)).Width; }
  // A negative width is shown as an empty panel.
  void SetPanelWidth(int index, int width);
  // Where the panel lies on the bar.
  QRect PanelRect(int index) const;
  // Where its text is drawn, clipped: inside the panel's sunken box, short of
  // the panel's widget while that is shown.
  QRect TextRect(int index) const;
  // Puts `widget` (made a child of the bar) at the right end of the panel's
  // box, at its size hint; it shows and hides as its owner says.
  void SetPanelWidget(int index, QWidget* widget);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The panel's sunken box.
  QRect BoxRect(int index) const;
  // Where the panel's widget goes.
  QRect WidgetRect(int index) const;
  void PlaceWidgets();

  struct Panel {
    int Width = 0;
    QString Text;
    QWidget* Widget = nullptr;
  };
  std::vector<Panel> panels_;
  QSizeGrip* grip_;
};

}  // namespace punctara
