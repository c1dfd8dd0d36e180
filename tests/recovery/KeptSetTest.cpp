// Tests of the recovery store's index of kept sets.
#include "recovery/KeptSet.h"

#include <gtest/gtest.h>

namespace punctara {
namespace {

TEST(KeptSet, TheIndexKeepsEveryImageNameAndSkipsWhatItCannotRead) {
  std::vector<KeptSet> sets(4);
  sets[0] = {"markers-1.txt", 1700000000, {1, 2, 3, 4}, "/home/u/pics/cells 1.jpg", 7};
  sets[1] = {"markers-20250101-101010-77-2.txt", 5, {65535, 0, 0, 0}, "tab\there\nnew line\\back\\tslash\r", 8};
  sets[2] = {"markers-3.txt", 0, {0, 0, 0, 1}, "", 18446744073709551615ull};
  sets[3] = {"markers-4.txt", 9, {0, 0, 0, 1}, "/фото/клетки.bmp", 1};
  std::string text = FormatIndex(sets);
  // A line of the form without sequences is read, as older than any other.
  text += "markers-5.txt\t12\t1\t2\t3\t4\t/old\n";
  // A line cut short, one with a bad count, and lines naming anything but a
  // set file the store makes: all skipped.
  text += "markers-6.txt\t12\t1\t2\n";
  text += "markers-7.txt\t12\t1\t1\t2\t3\t99999\t/x\n";
  for (const char* name : {"index", "index.lock", "../x", "..", "/etc/passwd", "markers-.txt", "markers-1.txt.lock",
                           "markers-a.txt", "markers-1/../../x.txt"})
    text += std::string(name) + "\t12\t3\t1\t2\t3\t4\t/x\n";
  const std::vector<KeptSet> read = ParseIndex(text);
  ASSERT_EQ(read.size(), sets.size() + 1);
  for (std::size_t i = 0; i < sets.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(read[i].File, sets[i].File);
    EXPECT_EQ(read[i].Time, sets[i].Time);
    EXPECT_EQ(read[i].Sequence, sets[i].Sequence);
    EXPECT_EQ(read[i].Counts, sets[i].Counts);
    EXPECT_EQ(read[i].Image, sets[i].Image);
  }
  EXPECT_EQ(read.back().File, "markers-5.txt");
  EXPECT_EQ(read.back().Sequence, 0u);
  EXPECT_EQ(read.back().Counts, (std::array<std::uint16_t, 4>{1, 2, 3, 4}));
  EXPECT_EQ(read.back().Image, "/old");
}

TEST(KeptSet, TheNewestIsTheLastWrittenWhateverTheClockSaid) {
  // Sequences order the numbered lines; unnumbered ones come last, the later
  // line first; the times play no part.
  std::vector<KeptSet> sets = {{"markers-1.txt", 900, {}, "", 0},
                               {"markers-2.txt", 100, {}, "", 0},
                               {"markers-3.txt", 9999, {}, "", 2},
                               {"markers-4.txt", 1, {}, "", 5},
                               {"markers-5.txt", 99999, {}, "", 3}};
  SortNewestFirst(sets);
  std::vector<std::string> order;
  for (const KeptSet& s : sets) order.push_back(s.File);
  EXPECT_EQ(order, (std::vector<std::string>{"markers-4.txt", "markers-5.txt", "markers-3.txt", "markers-2.txt",
                                             "markers-1.txt"}));
}

TEST(KeptSet, PruningKeepsTheNewestFiftyWithinNinetyDays) {
  constexpr std::int64_t kDay = 24 * 60 * 60;
  const std::int64_t now = 1000 * kDay;
  std::vector<KeptSet> sets;
  for (int i = 0; i < 60; ++i)
    sets.push_back({"s" + std::to_string(i), now - i * 60, {}, "", static_cast<std::uint64_t>(1000 - i)});
  sets.push_back({"old", now - 91 * kDay, {}, "", 2});
  sets.push_back({"just in time", now - 90 * kDay, {}, "", 1});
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
