// Files dropped on the main window: one image opens it, marker text files are
// imported in the order dropped, a bitmap dropped with Shift held is laid
// over as a mask, and one folder dropped alone opens its session. Any other drop is refused, so the cursor shows it
// will not be taken.
#pragma once

#include <QList>
#include <QObject>
#include <QUrl>
#include <optional>

#include "OpenFileSet.h"

class QDropEvent;

namespace punctara {

class TForm1;

// What a drop of these URLs would do, or nothing when it is to be refused:
// only local files; with `asMask` exactly one .bmp; otherwise one folder
// alone, or at most one image and any number of .txt files, nothing else.
std::optional<FileSet> PlanDrop(const QList<QUrl>& urls, bool asMask);

// Takes the drag and drop events of the window and of its children that
// would take dropped text, so a file dropped anywhere on the window is
// handled the same way. The work runs once the drop has ended, through the
// window's commands.
class DropHandler : public QObject {
 public:
  explicit DropHandler(TForm1& form);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Accepts or refuses a drag or drop event; returns the plan when accepted.
  std::optional<FileSet> Judge(QDropEvent& event) const;

  TForm1& form_;
};

}  // namespace punctara
