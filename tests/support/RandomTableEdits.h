// Random edits of a marker table of every kind a command makes, weighted
// towards the ends of the table (the first and the last marker), where moving
// markers is cheapest and slot bookkeeping easiest to get wrong.
#pragma once

#include <random>
#include <vector>

#include "model/MarkerTable.h"

namespace punctara::test {

// Applies one random edit to `table`, whose marker size is read from `size`
// (a resize changes it). Coordinates fall in -50..width+50 x -50..height+50.
inline void RandomTableEdit(MarkerTable& table, std::int32_t& size, std::mt19937& random, std::int32_t width,
                            std::int32_t height) {
  const auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  const int count = table.Count();
  const auto position = [&] {
    switch (pick(0, 2)) {
      case 0: return 1;
      case 1: return count;
      default: return pick(1, count);
    }
  };
  const auto marker = [&] {
    return PlacedMarker(static_cast<MarkerClass>(pick(0, 3)), pick(-50, width + 50), pick(-50, height + 50), size,
                        {width, height});
  };
  switch (pick(0, 9)) {
    case 0:
    case 1:
    case 2: table.AddMarker(static_cast<MarkerClass>(pick(0, 3)), pick(-50, width + 50), pick(-50, height + 50)); break;
    case 3:
    case 4:
      if (count) table.RemoveMarkerAt(position());
      break;
    case 5:
      if (count) table.MoveMarker(position(), pick(-50, width + 50), pick(-50, height + 50));
      break;
    case 6:
    case 7: {
      // As undo and redo splice: one marker back in, a few in or out.
      std::vector<Marker> insert;
      for (int n = pick(0, 1) ? 1 : pick(0, 5); n > 0; --n) insert.push_back(marker());
      const int at = pick(0, 1) ? 1 : pick(1, count + 1);
      table.ReplaceMarkers(at, static_cast<std::size_t>(pick(0, 2)), insert);
      break;
    }
    case 8:
      if (pick(0, 15) == 0) {
        table.ClearMarkers();
      } else if (pick(0, 3) == 0) {
        size = size == 20 ? 57 : 20;
        table.ResizeMarkers();
      }
      break;
    default:
      if (pick(0, 1)) {
        // A burst of appends, as an import makes.
        for (int n = pick(1, 200); n > 0; --n)
          table.AddMarker(static_cast<MarkerClass>(pick(0, 3)), pick(-50, width + 50), pick(-50, height + 50));
      } else {
        // Markers taken from the front and added at the back in turn, which
        // uses up the room behind the table.
        for (int n = pick(1, 300); n > 0 && table.Count() > 0; --n) {
          table.RemoveMarkerAt(1);
          table.AddMarker(static_cast<MarkerClass>(pick(0, 3)), pick(-50, width + 50), pick(-50, height + 50));
        }
      }
      break;
  }
}

}  // namespace punctara::test
