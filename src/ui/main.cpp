// Starts the program: the application and its title, the main window, the
// hidden About box, then the message loop until the main window closes.
#include <QApplication>

#include "ABOUT.h"
#include "ApplicationTitle.h"
#include "FileDialog.h"
#include "MessageSink.h"
#include "Unit1.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QString title = punctara::ApplicationTitle(QCoreApplication::applicationFilePath());
  punctara::QtDialogRunner dialogs;
  punctara::QtMessageSink messages;
  punctara::TForm1 form(title, dialogs, messages);
  punctara::AboutBox = new punctara::TAboutBox(&form);  // owned by the window
  form.show();
  return app.exec();
}
