// Signed decimal whole numbers within 32 bits, as the marker text reader and
// the marker size field read them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace punctara {

// An optional "+" or "-", then one or more digits 0-9 (leading zeros allowed),
// nothing else, within -2147483648..2147483647; otherwise nothing.
std::optional<std::int32_t> ParseWholeNumber(std::string_view text);

}  // namespace punctara
