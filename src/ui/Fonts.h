// The fonts of the window and the About box. The faces the layout was drawn
// with do not exist here; DejaVu Sans at the same pixel sizes stands in.
#pragma once

#include <QFont>

namespace punctara {

// The window's own font, inherited by every control that names no other:
// a bold face 13 pixels high.
QFont SystemFont();
// The plain sans-serif face of the labels, counters, Clear all and About box,
// set a little narrower so that the labels fit the places laid out for them.
QFont SansSerifFont(int pixelSize);

}  // namespace punctara
