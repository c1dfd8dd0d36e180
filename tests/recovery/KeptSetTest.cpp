// Tests of the recovery store's index of kept sets.
#include "recovery/KeptSet.h"

#include <gtest/gtest.h>

namespace punctara {
namespace {

TEST(KeptSet, TheIndexKeepsEveryImageNameAndSkipsWhatItCannotRead) {
  std::vector<KeptSet> sets(4);
  sets[0] = {"a.txt", 1700000000, {1, 2, 3, 4}, "/home/u/pics/cells 1.jpg"};
  sets[1] = {"b.txt", 5, {65535, 0, 0, 0}, "tab\there\nnew line\\back\\tslash\r"};
  sets[2] = {"c.txt", 0, {0, 0, 0, 1}, ""};
  sets[3] = {"d.txt", 9, {0, 0, 0, 1}, "/фото/клетки.bmp"};
  std::string text = FormatIndex(sets);
  // A line cut short, one with a bad count, one naming a path: all skipped.
  text += "e.txt\t12\t1\t2\n";
  text += "f.txt\t12\t1\t2\t3\t99999\t/x\n";
  text += "../g.txt\t12\t1\t2\t3\t4\t/x\n";
  const std::vector<KeptSet> read = ParseIndex(text);
  ASSERT_EQ(read.size(), sets.size());
  for (std::size_t i = 0; i < sets.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(read[i].File, sets[i].File);
    EXPECT_EQ(read[i].Time, sets[i].Time);
    EXPECT_EQ(read[i].Counts, sets[i].Counts);
    EXPECT_EQ(read[i].Image, sets[i].Image);
  }
}

TEST(KeptSet, PruningKeepsTheNewestFiftyWithinNinetyDays) {
  constexpr std::int64_t kDay = 24 * 60 * 60;
  const std::int64_t now = 1000 * kDay;
  std::vector<KeptSet> sets;
  for (int i = 0; i < 60; ++i) sets.push_back({"s" + std::to_string(i), now - i * 60, {}, ""});
  sets.push_back({"old", now - 91 * kDay, {}, ""});
  sets.push_back({"just in time", now - 90 * kDay, {}, ""});
  std::vector<KeptSet> few = {sets[3], sets.back(), sets[sets.size() - 2]};

  const std::vector<KeptSet> dropped = PruneSets(sets, now, 50, 90 * kDay);
  ASSERT_EQ(sets.size(), 50u);
  EXPECT_EQ(sets.front().File, "s0");
  EXPECT_EQ(sets.back().File, "s49");
  EXPECT_EQ(dropped.size(), 12u);

  PruneSets(few, now, 50, 90 * kDay);
  ASSERT_EQ(few.size(), 2u);
  EXPECT_EQ(few[0].File, "s3");
  EXPECT_EQ(few[1].File, "just in time");
}

}  // namespace
}  // namespace punctara
