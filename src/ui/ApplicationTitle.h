// The application title: derived once from the executable's file name and shown
// in the window caption and in the caption of every error box.
#pragma once

#include <QString>

namespace punctara {

// The file name after its last '/', cut at its first '.', every character after
// the first lower-cased; at most 255 characters.
QString ApplicationTitle(const QString& executablePath);

}  // namespace punctara
