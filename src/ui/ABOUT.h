// The About box: the program's name, version and usage hints, shown modally
// from the Help menu and hidden between showings.
#pragma once

#include <QDialog>
#include <QPoint>

class QPlainTextEdit;
class QPushButton;

namespace punctara {

class TAboutBox : public QDialog {
  Q_OBJECT

 public:
  explicit TAboutBox(QWidget* parent = nullptr);
  ~TAboutBox() override;

  QPushButton* OKButton;
  QPlainTextEdit* Memo1;

  // Shows the box modally and returns when it closes: centred on the screen
  // the first time, later where it was when it last closed.
  int ShowModal();

 protected:
  // Esc does nothing: the box has no cancel button.
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool shownBefore_ = false;
};

// The one About box, made hidden at start-up.
extern TAboutBox* AboutBox;

}  // namespace punctara
