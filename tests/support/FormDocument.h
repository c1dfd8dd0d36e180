// Short ways for the widget tests to reach the main window's document: its
// marker table and the class a left click places.
#pragma once

#include "Unit1.h"

namespace punctara {

inline MarkerTable& Markers() { return Form1->Doc().Markers(); }

inline MarkerClass CurrentClass() { return Form1->Doc().CurrentClass(); }

}  // namespace punctara
