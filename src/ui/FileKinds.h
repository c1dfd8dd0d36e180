// What kind of file a name stands for, told by its extension alone (a folder
// by the file system), and the file dialogs' filters that offer each kind;
// all of it derived from the picture format table.
#pragma once

#include <QString>

namespace punctara {

// A picture that Open image reads: a readable format's extension, in any case.
bool IsImageFileName(const QString& name);

// A marker text file: .txt in any case.
bool IsMarkerFileName(const QString& name);

// A bitmap that Open mask bitmap lays over the picture: .bmp in any case.
bool IsMaskFileName(const QString& name);

// A folder whose pictures a session counts: an existing folder (or a link to
// one), told by the file system rather than by the name.
bool IsSessionFolder(const QString& name);

// Filters in the dialogs' form, "Description (*.a;*.b)|*.a;*.b|...".
// Open image: all files, all readable formats together (the entry offered at
// first, position 2), then each readable format's entries.
QString OpenPictureFilter();
// Save image: the writable formats' entries, the default format first.
QString SavePictureFilter();
// The extension, without its dot, that Save image gives a name typed without one.
QString SavePictureDefaultExt();
// Open mask bitmap: all files, then the formats laid as masks.
QString MaskFilter();
// Save markers as a bitmap: only the formats the marker bitmap is written in.
QString MarkerBitmapFilter();

}  // namespace punctara
