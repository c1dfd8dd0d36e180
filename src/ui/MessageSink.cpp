// Modal message boxes for the running program.
#include "MessageSink.h"

#include <QApplication>
#include <QMessageBox>

namespace punctara {

namespace {
void Show(QMessageBox::Icon icon, const QString& caption, const QString& text) {
  QMessageBox box(icon, caption, text, QMessageBox::Ok, QApplication::activeWindow());
  box.setTextFormat(Qt::PlainText);  // file names may hold '<'
  box.exec();
}
}  // namespace

void QtMessageSink::ShowError(const QString& caption, const QString& text) {
  Show(QMessageBox::Critical, caption, text);
}

void QtMessageSink::ShowMessage(const QString& caption, const QString& text) {
  Show(QMessageBox::NoIcon, caption, text);
}

}  // namespace punctara
