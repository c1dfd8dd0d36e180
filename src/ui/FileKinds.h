// What kind of file a name stands for when it arrives without a dialog (on
// the command line or dropped on the window), told by its extension alone.
#pragma once

#include <QString>

namespace punctara {

// A picture that Open image reads: .jpg, .jpeg or .bmp, in any case.
bool IsImageFileName(const QString& name);

// A marker text file: .txt in any case.
bool IsMarkerFileName(const QString& name);

// A bitmap that Open mask bitmap lays over the picture: .bmp in any case.
bool IsMaskFileName(const QString& name);

}  // namespace punctara
