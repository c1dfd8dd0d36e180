// The index of the recovery store: for each kept set of markers, its file, the
// time it was last written, the store's sequence number of that write, its
// four class counts and the image it was counted on. One line per set, oldest
// write first; the image name comes last, escaped, so any name survives.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/MarkerClass.h"

namespace punctara {

struct KeptSet {
  std::string File;       // the set's file name inside the store's folder
  std::int64_t Time = 0;  // seconds since the epoch of its last write
  std::array<std::uint16_t, kClassCount> Counts{};
  std::string Image;  // full name of the image, empty before any was opened
  // Orders the writes of every program sharing the store, where a clock set
  // back or running ahead would not. 0 on a line written before sequences
  // were kept; such lines are older than any numbered one.
  std::uint64_t Sequence = 0;
};

// Whether `name` has the form of the set files the store makes itself
// ("markers-" digits and dashes ".txt"), so that a damaged index line never
// names the index, its lock or anything outside the folder.
bool IsSetFileName(std::string_view name);

std::string FormatIndex(const std::vector<KeptSet>& sets);
// Lines that do not read as an entry are skipped.
std::vector<KeptSet> ParseIndex(std::string_view text);

// Newest first: by sequence, and among sets without one the one later in
// `sets` (the index lists sets in the order they were last written) first.
void SortNewestFirst(std::vector<KeptSet>& sets);

// Keeps the newest `keep` sets and none last written more than `maxAge`
// seconds before `now`; returns the sets it dropped. `sets` ends newest first.
std::vector<KeptSet> PruneSets(std::vector<KeptSet>& sets, std::int64_t now, std::size_t keep, std::int64_t maxAge);

}  // namespace punctara
