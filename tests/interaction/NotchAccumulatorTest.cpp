// Wheel rotation added up into whole notches, with the rest of a notch kept or
// dropped when the wheel turns back.
#include "interaction/NotchAccumulator.h"

#include <gtest/gtest.h>

#include <vector>

namespace punctara {
namespace {

TEST(NotchAccumulator, AddsPiecesUpToWholeNotchesAndKeepsOrDropsTheRestOnAReversal) {
  using Reversal = NotchAccumulator::OnReversal;
  struct Case {
    const char* name;
    Reversal onReversal;
    std::vector<std::int64_t> deltas;
    std::vector<std::int64_t> notches;  // after each delta
  };
  const Case cases[] = {
      {"whole notches either way", Reversal::Keep, {120, -360}, {1, -3}},
      {"thirds of a notch", Reversal::Keep, {40, 40, 40, 40}, {0, 0, 1, 0}},
      {"the rest of a burst waits", Reversal::Keep, {100, 100, 40}, {0, 1, 1}},
      {"no turn is no reversal", Reversal::Drop, {60, 0, 60}, {0, 0, 1}},
      // 100 - 120 leaves -20, short of a notch back.
      {"kept rest counts against a turn back", Reversal::Keep, {100, -120}, {0, 0}},
      {"dropped rest lets a turn back act at once", Reversal::Drop, {100, -120}, {0, -1}},
      {"kept rest adds up after a short turn back", Reversal::Keep, {100, -30, 50}, {0, 0, 1}},
      {"dropped rest starts afresh after a short turn back", Reversal::Drop, {100, -30, 50, 70}, {0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NotchAccumulator wheel(c.onReversal);
    std::vector<std::int64_t> got;
    for (const std::int64_t delta : c.deltas) got.push_back(wheel.Add(delta));
    EXPECT_EQ(got, c.notches);
  }
}

}  // namespace
}  // namespace punctara
