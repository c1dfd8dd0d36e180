// The names the user gave the classes, kept in the user's settings beside the
// marker look (keys ClassNames/R, ClassNames/G, ClassNames/B, ClassNames/K) so
// the next run shows them again. A class without a name has no key; a stored
// value that cannot be a name reads as none, and a set of names that could
// not stand together reads as no names at all.
#pragma once

#include "model/ClassNames.h"

namespace punctara {

ClassNames LoadClassNames();
void StoreClassNames(const ClassNames& names);

}  // namespace punctara
