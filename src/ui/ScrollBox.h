// ScrollBox1: the scroll view that shows the picture unscaled at the image
// origin with every marker above it, and turns mouse and wheel events into the
// pointer interaction. It also holds the image control's state, Image1.
#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QTimer>
#include <functional>
#include <vector>
#include <memory>

#include "image/MarkerRaster.h"
#include "image/Picture.h"
#include "interaction/RevealPlan.h"
#include "model/MarkerTable.h"

namespace punctara {

class PointerController;
class UndoableTable;

class ScrollBox : public QAbstractScrollArea {
  Q_OBJECT

 public:
  // Runs one piece of event handling; the window passes its error wrapper so a
  // failure inside a mouse handler gets the application's error handling.
  using CommandRunner = std::function<void(const std::function<void()>&)>;

  ScrollBox(MarkerTable& table, Picture& picture, QWidget* parent = nullptr);
  ~ScrollBox() override;

  // The picture's content changed: Image1 takes the picture's size when both of
  // its sides are above 0 (it keeps its size otherwise); extent and screen follow.
  void PictureChanged();
  // Markers were added, removed, moved or resized.
  void MarkersChanged();
  // Image1.Width x Image1.Height: 625 x 385 until a picture has been shown.
  ImageExtent Image1Extent() const { return image1_; }
  // View coordinates of the image's top-left corner (Image1.Left, Image1.Top).
  QPoint ImageOrigin() const;
  // Where a left click on the image reads CurrentClass from.
  void SetCurrentClassSource(std::function<MarkerClass()> source);
  void SetCommandRunner(CommandRunner runner);
  // Clicks and drags change the table through `undoable`, as undoable steps.
  void SetUndoable(UndoableTable* undoable);
  // Ends any pointer capture held by the image, a marker or the view.
  void CancelCapture();
  // The part of the picture the viewport shows, in image coordinates.
  ImageRect VisibleImageRect() const;
  // Scrolls as planned and outlines the planned markers for a moment. The
  // outline is drawn on the screen only, never into the picture.
  void Reveal(const RevealPlan& plan);
  // The markers outlined at present.
  const std::vector<Marker>& Outlined() const { return outlined_; }
  static constexpr int kOutlineMs = 700;

 signals:
  // Texts for status panels 1 to 4.
  void Readout(QString r, QString g, QString b, QString position);

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  class Host;
  friend class Host;

  void UpdateExtent();
  void Run(const std::function<void()>& work);

  MarkerTable& table_;
  Picture& picture_;
  ImageExtent image1_{625, 385};
  std::function<MarkerClass()> currentClass_;
  CommandRunner runner_;
  std::unique_ptr<Host> host_;
  std::unique_ptr<PointerController> controller_;
  MarkerRaster raster_;
  QImage frame_;  // the viewport's pixels, rendered before each blit
  std::vector<Marker> outlined_;
  QTimer outlineTimer_;
};

}  // namespace punctara
