// The table's slots: the markers stay in table order whatever end they are
// taken from, and every slot whose marker changed, came or went is named, so
// a copy kept per slot from the named slots alone equals the table.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "model/MarkerTable.h"
#include "support/RandomTableEdits.h"

namespace punctara {
namespace {

bool Same(const Marker& a, const Marker& b) {
  return a.Left == b.Left && a.Top == b.Top && a.Width == b.Width && a.Height == b.Height &&
         a.FillColour == b.FillColour;
}

// What a view keeps per slot, brought up to date from the slots named since.
struct SlotCopy {
  std::vector<Marker> markers;
  std::vector<bool> inUse;
  std::uint64_t version = 0;
  int wholeCopies = 0;

  void Follow(const MarkerTable& table) {
    const auto changed = markers.size() == table.SlotCount() ? table.SlotsChangedSince(version) : std::nullopt;
    version = table.MarkSeen();
    SlotRange slots = changed ? *changed : SlotRange{0, table.SlotCount() - 1};
    if (!changed) {
      ++wholeCopies;
      markers.assign(table.SlotCount(), Marker{});
      inUse.assign(table.SlotCount(), false);
    }
    for (std::uint32_t s = slots.First; !slots.Empty() && s <= slots.Last; ++s) {
      inUse[s] = table.InUse(s);
      markers[s] = inUse[s] ? table.AtSlot(s) : Marker{};
    }
  }
};

TEST(MarkerTableSlots, ACopyKeptFromTheNamedSlotsEqualsTheTableAfterEveryKindOfEdit) {
  std::int32_t size = 20;
  MarkerTable table([&] { return size; }, [] { return ImageExtent{300, 200}; });
  SlotCopy copy;
  std::mt19937 random(11);
  for (int step = 0; step < 6000; ++step) {
    test::RandomTableEdit(table, size, random, 300, 200);
    // Views look now and then: after one change, or after many.
    if (std::uniform_int_distribution<int>(0, 3)(random) != 0) continue;
    copy.Follow(table);
    ASSERT_EQ(table.Markers().size(), table.Count());
    for (std::uint32_t s = 0; s < table.SlotCount(); ++s) {
      ASSERT_EQ(copy.inUse[s], table.InUse(s)) << "step " << step << " slot " << s;
      if (table.InUse(s)) {
        ASSERT_TRUE(Same(copy.markers[s], table.AtSlot(s))) << "step " << step << " slot " << s;
      }
    }
    for (std::int32_t p = 1; p <= table.Count(); ++p)
      ASSERT_TRUE(Same(table.At(p), table.AtSlot(table.FirstSlot() + static_cast<std::uint32_t>(p - 1))));
  }
  // Most looks were brought up to date from the named slots; some followed
  // a new layout or more changes than the table remembers.
  EXPECT_GT(copy.wholeCopies, 0);
  EXPECT_LT(copy.wholeCopies, 300);
}

// Table order after every edit equals that of a plain array given the same
// edits by their definitions.
TEST(MarkerTableSlots, OrderMatchesAPlainArrayWhicheverEndMarkersLeaveOrComeIn) {
  std::int32_t size = 20;
  MarkerTable table([&] { return size; }, [] { return ImageExtent{300, 200}; });
  std::vector<Marker> plain;
  std::mt19937 random(5);
  const auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  for (int step = 0; step < 20000; ++step) {
    const int count = static_cast<int>(plain.size());
    const int position = pick(0, 2) == 0 ? 1 : pick(0, 1) ? count : pick(1, std::max(count, 1));
    const Marker m = PlacedMarker(static_cast<MarkerClass>(pick(0, 3)), pick(0, 300), pick(0, 200), size, {300, 200});
    switch (pick(0, 4)) {
      case 0:
        table.AddMarker(*ClassOfColour(m.FillColour), CentreX(m), CentreY(m));
        if (plain.size() < MarkerTable::kCapacity) plain.push_back(m);
        break;
      case 1:
        if (count == 0) break;
        table.RemoveMarkerAt(position);
        plain.erase(plain.begin() + position - 1);
        break;
      case 2: {
        const int at = pick(1, count + 1);
        const auto remove = static_cast<std::size_t>(pick(0, 3));
        const std::vector<Marker> insert(static_cast<std::size_t>(pick(0, 3)), m);
        table.ReplaceMarkers(at, remove, insert);
        const auto first = plain.begin() + at - 1;
        plain.insert(
            plain.erase(first, first + static_cast<std::ptrdiff_t>(std::min<std::size_t>(remove, plain.end() - first))),
            insert.begin(), insert.end());
        break;
      }
      case 3:
        if (count == 0) break;
        table.MoveMarker(position, m.Left, m.Top);
        plain[static_cast<std::size_t>(position - 1)].Left = m.Left;
        plain[static_cast<std::size_t>(position - 1)].Top = m.Top;
        break;
      default:
        if (pick(0, 200) == 0) {
          table.ClearMarkers();
          plain.clear();
        }
        break;
    }
    ASSERT_EQ(table.Count(), plain.size()) << "step " << step;
    for (std::size_t i = 0; i < plain.size(); ++i) ASSERT_TRUE(Same(table.Markers()[i], plain[i])) << "step " << step;
  }
  // The first taken out and a new one added at the back, until the table has
  // been laid out anew several times.
  const std::uint32_t slots = table.SlotCount();
  for (int step = 0; step < 5 * static_cast<int>(slots); ++step) {
    if (!plain.empty()) {
      table.RemoveMarkerAt(1);
      plain.erase(plain.begin());
    }
    const Marker m = PlacedMarker(static_cast<MarkerClass>(step % 4), step % 300, step % 200, size, {300, 200});
    table.AddMarker(*ClassOfColour(m.FillColour), CentreX(m), CentreY(m));
    plain.push_back(m);
  }
  ASSERT_EQ(table.Count(), plain.size());
  for (std::size_t i = 0; i < plain.size(); ++i) ASSERT_TRUE(Same(table.Markers()[i], plain[i]));
}

// Taking out the first of many markers, and putting it back as undo does,
// names the one slot it held; every other marker keeps its slot.
TEST(MarkerTableSlots, TheFirstOfManyMarkersLeavesAndComesBackThroughOneSlot) {
  MarkerTable table([] { return 20; }, [] { return ImageExtent{625, 385}; });
  for (int i = 0; i < 5000; ++i) table.AddMarker(static_cast<MarkerClass>(i % 4), i % 625, i % 385);
  const std::vector<Marker> before(table.Markers().begin(), table.Markers().end());
  const std::uint32_t secondSlot = table.FirstSlot() + 1;
  const Marker first = table.At(1);

  std::uint64_t version = table.MarkSeen();
  table.RemoveMarkerAt(1);
  auto changed = table.SlotsChangedSince(version);
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->First, changed->Last);
  EXPECT_EQ(table.FirstSlot(), secondSlot);

  version = table.MarkSeen();
  table.ReplaceMarkers(1, 0, std::span(&first, 1));
  changed = table.SlotsChangedSince(version);
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->First, changed->Last);
  EXPECT_EQ(table.FirstSlot() + 1, secondSlot);
  ASSERT_EQ(table.Count(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) ASSERT_TRUE(Same(table.Markers()[i], before[i]));
}

// What a view is told stays as small as the changes since it looked: a long
// drag unseen is one slot, and a small change after an import the view has
// seen is not told as the whole import again.
TEST(MarkerTableSlots, AViewIsToldOfNoMoreSlotsThanChangedSinceItLooked) {
  MarkerTable table([] { return 20; }, [] { return ImageExtent{625, 385}; });
  for (int i = 0; i < 5000; ++i) table.AddMarker(MarkerClass::G, i % 625, i % 385);
  std::uint64_t seen = table.MarkSeen();
  table.RemoveMarkerAt(table.Count());
  auto changed = table.SlotsChangedSince(seen);
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->First, changed->Last);

  seen = table.MarkSeen();
  for (int step = 0; step < 500; ++step) table.MoveMarker(7, step, step);
  changed = table.SlotsChangedSince(seen);
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->First, changed->Last);
  EXPECT_EQ(changed->First, table.FirstSlot() + 6);
}

}  // namespace
}  // namespace punctara
