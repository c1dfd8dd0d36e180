// A progress sink that keeps every report, the check that a complete piece of
// work reported the way a progress display relies on, and the checks that a
// codec reports its rows without changing what it decodes or writes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "common/Progress.h"
#include "image/Bitmap.h"
#include "support/TestFiles.h"

namespace punctara::test {

class ProgressRecorder : public ProgressSink {
 public:
  void Progress(std::uint64_t done, std::uint64_t total) noexcept override { reports.emplace_back(done, total); }
  std::vector<std::pair<std::uint64_t, std::uint64_t>> reports;
};

// Reports of one complete piece of work of `total` units: a few on the way,
// never going down, never more than the meter's steps, the last at the total.
inline void ExpectCompleteReports(const ProgressRecorder& recorder, std::uint64_t total) {
  const auto& reports = recorder.reports;
  ASSERT_FALSE(reports.empty());
  EXPECT_LE(reports.size(), ProgressMeter::kSteps + 1);
  bool midway = false;
  for (std::size_t i = 0; i < reports.size(); ++i) {
    EXPECT_EQ(reports[i].second, total) << "report " << i;
    EXPECT_LE(reports[i].first, total) << "report " << i;
    if (i > 0) {
      EXPECT_GE(reports[i].first, reports[i - 1].first) << "report " << i;
    }
    if (reports[i].first > 0 && reports[i].first < total) midway = true;
  }
  EXPECT_TRUE(midway) << "nothing was reported before the end";
  EXPECT_EQ(reports.back().first, total);
}

// Same size, depth, palette and pixel bytes.
inline bool SamePixels(const Bitmap& a, const Bitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.BitsPerPixel() != b.BitsPerPixel() ||
      a.Palette.size() != b.Palette.size())
    return false;
  for (std::size_t i = 0; i < a.Palette.size(); ++i)
    if (std::memcmp(&a.Palette[i], &b.Palette[i], sizeof(PaletteEntry)) != 0) return false;
  for (std::int32_t y = 0; y < a.Height(); ++y)
    if (std::memcmp(a.Row(y), b.Row(y), a.Stride()) != 0) return false;
  return true;
}

// Decodes once with a recording sink and once without: the reports are those
// of `rows` complete rows, and both pictures are the same.
template <typename Decode>
void ExpectRowsReportedAndSamePicture(std::uint64_t rows, Decode decode) {
  ProgressRecorder progress;
  const Bitmap reported = decode(&progress);
  ExpectCompleteReports(progress, rows);
  EXPECT_TRUE(SamePixels(reported, decode(nullptr)));
}

// Writes a file of `extension` once with a recording sink and once without:
// the reports are those of `rows` complete rows, and both files are the same.
template <typename Write>
void ExpectRowsReportedAndSameFile(std::uint64_t rows, const std::string& extension, Write write) {
  ScratchFolder folder;
  ProgressRecorder progress;
  write(folder / ("reported" + extension), &progress);
  ExpectCompleteReports(progress, rows);
  write(folder / ("plain" + extension), nullptr);
  EXPECT_EQ(ReadBytes(folder / ("reported" + extension)), ReadBytes(folder / ("plain" + extension)));
}

}  // namespace punctara::test
