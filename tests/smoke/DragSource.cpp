// A stand-in for a file manager in the real-drag smoke test: a small window
// captioned "drag-source" that starts a drag of the files named on its
// command line when pressed, offering copy and move as file managers do,
// prints which action the target chose and ends once the target is done.
//
// Under X11, QDrag::exec() returns as soon as the drop is sent; the target
// asks this process for the file names only afterwards, while it handles the
// drop. Ending at once would take the names away from a target that is a
// little slow (a loaded machine), and the drop would arrive empty. So after a
// drop the program waits until the target reports that it has finished, which
// is when Qt deletes the drag, and only then prints the action and quits.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <cstdio>

namespace {

// A target that never answers is given up on after this long; the script's
// own checks then fail on what the target did not do.
constexpr int kFinishTimeoutMs = 30000;

const char* ActionName(Qt::DropAction action) {
  return action == Qt::CopyAction ? "copy" : action == Qt::MoveAction ? "move" : "ignored";
}

class DragSource : public QWidget {
 public:
  explicit DragSource(QList<QUrl> urls) : urls_(std::move(urls)) {
    setWindowTitle(QStringLiteral("drag-source"));
    resize(120, 80);
  }

 protected:
  void mousePressEvent(QMouseEvent*) override {
    if (started_) return;
    started_ = true;
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    data->setUrls(urls_);
    drag->setMimeData(data);
    const QPointer<QDrag> pending(drag);
    const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    // Nothing dropped, or the target already finished: nothing will ask for
    // the data any more.
    if (action == Qt::IgnoreAction || pending.isNull()) {
      Finish(action);
      return;
    }
    connect(pending.data(), &QObject::destroyed, this, [this, action] { Finish(action); });
    QTimer::singleShot(kFinishTimeoutMs, this, [this, action] { Finish(action); });
  }

 private:
  void Finish(Qt::DropAction action) {
    if (finished_) return;
    finished_ = true;
    std::printf("%s\n", ActionName(action));
    std::fflush(stdout);
    QCoreApplication::quit();
  }

  QList<QUrl> urls_;
  bool started_ = false;
  bool finished_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QList<QUrl> urls;
  for (const QString& name : QApplication::arguments().mid(1)) urls << QUrl::fromLocalFile(name);
  DragSource source(urls);
  source.show();
  return app.exec();
}
