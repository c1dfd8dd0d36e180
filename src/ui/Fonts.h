// The fonts of the window and the About box. The faces the layout was drawn
// with do not exist here; DejaVu Sans at the same pixel sizes stands in,
// narrowed where the laid-out places need it.
#pragma once

#include <QFont>

namespace punctara {

// The window's own font, inherited by every control that names no other:
// a bold face 13 pixels high.
QFont SystemFont();
// The plain sans-serif face of the labels, Clear all and the About box, set
// narrower so that the labels take the widths laid out for them ("Point size"
// 45 pixels at 11) and every line of the About box fits its memo unbroken.
QFont SansSerifFont(int pixelSize);
// The digits of the counter fields: narrow enough that five of them, the
// largest count, fit the 33-pixel field without scrolling.
QFont CounterFont();
// The status bar's text: small enough that the longest menu hint fits panel 0
// at the window's laid-out width.
QFont StatusBarFont();

}  // namespace punctara
