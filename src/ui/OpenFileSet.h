// Opening files that arrive without a dialog (the command line, a drop): a
// folder, or an image or a mask first, then marker files in order, each one a command of
// its own through the window's error handling.
#pragma once

#include <QString>
#include <QStringList>

namespace punctara {

class TForm1;

struct FileSet {
  QString Image;            // opened as Open image does; may be empty
  QString Mask;             // laid over as Open mask bitmap does; may be empty
  QStringList MarkerFiles;  // imported as Import markers does, in this order
  QString Folder = {};      // opened as Go > Open folder does; alone when given

  bool Empty() const { return Image.isEmpty() && Mask.isEmpty() && MarkerFiles.isEmpty() && Folder.isEmpty(); }
};

// Runs the files' commands in order and stops at the first that fails, so a
// picture that does not open gets no markers and one failure shows one box.
// Returns whether every command completed.
bool OpenFileSet(TForm1& form, const FileSet& files);

}  // namespace punctara
