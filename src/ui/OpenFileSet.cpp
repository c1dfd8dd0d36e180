// Opens the files that arrive without a dialog (command line, drop), image
// first, then the marker files.
//
// Each step runs through TForm1::RunCommand, which shows a failure's box.
#include "OpenFileSet.h"

#include <functional>

#include "Unit1.h"

namespace punctara {

namespace {
bool Completes(TForm1& form, const std::function<void()>& command) {
  bool completed = false;
  form.RunCommand([&] {
    command();
    completed = true;
  });
  return completed;
}
}  // namespace

bool OpenFileSet(TForm1& form, const FileSet& files) {
  if (!files.Folder.isEmpty()) return Completes(form, [&] { form.OpenFolder(files.Folder); });
  if (!files.Image.isEmpty() && !Completes(form, [&] { form.OpenImageFile(files.Image); })) return false;
  if (!files.Mask.isEmpty() && !Completes(form, [&] { form.OpenMaskFile(files.Mask); })) return false;
  for (const QString& name : files.MarkerFiles) {
    if (!Completes(form, [&] { form.ImportMarkerFile(name); })) return false;
  }
  return true;
}

}  // namespace punctara
