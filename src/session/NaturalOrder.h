// The order people expect of numbered file names: img2 before img10.
#pragma once

#include <string_view>

namespace punctara {

// Whether `a` comes before `b`: runs of digits compare as numbers (leading
// zeros do not count), other characters ASCII case-insensitively; names
// still equal then compare bytewise, so the order is total and the same on
// every machine whatever its locale.
bool NaturalLess(std::string_view a, std::string_view b);

}  // namespace punctara
