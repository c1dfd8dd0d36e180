// The drop plan and the event filter that applies it.
#include "DropFiles.h"

#include <QApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "FileKinds.h"
#include "Unit1.h"

namespace punctara {

std::optional<FileSet> PlanDrop(const QList<QUrl>& urls, bool asMask) {
  FileSet plan;
  if (urls.isEmpty()) return std::nullopt;
  for (const QUrl& url : urls) {
    if (!url.isLocalFile()) return std::nullopt;
    const QString name = url.toLocalFile();
    if (!asMask && IsSessionFolder(name)) {
      if (urls.size() != 1) return std::nullopt;
      plan.Folder = name;
    } else if (asMask) {
      if (urls.size() != 1 || !IsMaskFileName(name)) return std::nullopt;
      plan.Mask = name;
    } else if (IsMarkerFileName(name)) {
      plan.MarkerFiles << name;
    } else if (IsImageFileName(name) && plan.Image.isEmpty()) {
      plan.Image = name;
    } else {
      return std::nullopt;
    }
  }
  return plan;
}

DropHandler::DropHandler(TForm1& form) : QObject(&form), form_(form) {
  form.setAcceptDrops(true);
  form.installEventFilter(this);
  // A line edit takes dropped text, a file's path among it; files go to the
  // window whichever control they are dropped on.
  for (QWidget* child : form.findChildren<QWidget*>()) {
    if (child->acceptDrops()) child->installEventFilter(this);
  }
}

std::optional<FileSet> DropHandler::Judge(QDropEvent& event) const {
  // While a dialog or a message box is up, the window takes no input.
  std::optional<FileSet> plan;
  if (QApplication::activeModalWidget() == nullptr && event.mimeData()->hasUrls())
    plan = PlanDrop(event.mimeData()->urls(), event.modifiers().testFlag(Qt::ShiftModifier));
  // Copy, or else link: a move would have the file manager delete the file.
  const Qt::DropActions offered = event.possibleActions();
  if (plan && (offered & (Qt::CopyAction | Qt::LinkAction))) {
    event.setDropAction(offered.testFlag(Qt::CopyAction) ? Qt::CopyAction : Qt::LinkAction);
    event.accept();
    return plan;
  }
  event.ignore();
  return std::nullopt;
}

bool DropHandler::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto& drag = static_cast<QDragMoveEvent&>(*event);
      // Text without files stays the line edit's business.
      if (watched != &form_ && !drag.mimeData()->hasUrls()) return false;
      Judge(drag);
      return true;
    }
    case QEvent::Drop: {
      auto& drop = static_cast<QDropEvent&>(*event);
      if (watched != &form_ && !drop.mimeData()->hasUrls()) return false;
      if (std::optional<FileSet> plan = Judge(drop)) {
        // The files open after the drop has ended: an error box must not
        // keep the program the files came from waiting.
        QTimer::singleShot(0, &form_, [form = QPointer<TForm1>(&form_), files = *plan] {
          if (form) OpenFileSet(*form, files);
        });
      }
      return true;
    }
    default: return false;
  }
}

}  // namespace punctara
