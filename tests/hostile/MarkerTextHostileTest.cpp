// Hostile marker text files through Import: binary noise, single lines of
// 10 MB, 2^20 empty lines of each line-end kind. Each ends in its exact
// markers and code, the markers already in the table stay, and no file is
// held whole in memory however long its lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>

#include "HostileHelpers.h"
#include "common/Error.h"
#include "model/MarkerTable.h"
#include "support/MarkerTextOutcome.h"
#include "textio/MarkerTextFile.h"

namespace punctara::hostile {
namespace {

using test::Outcome;
using test::Placed;
using test::ReadInChunks;

struct Document {
  ImageExtent extent{1000, 800};
  MarkerTable table{[] { return 10; }, [this] { return extent; }};
};

std::vector<Placed> PlacedIn(const MarkerTable& table) {
  std::vector<Placed> out;
  for (const Marker& m : table.Markers()) out.push_back({*ClassOfColour(m.FillColour), CentreX(m), CentreY(m)});
  return out;
}

// Imports `path` into a table that already holds two markers.
Outcome Import(const std::string& path) {
  Document doc;
  doc.table.AddMarker(MarkerClass::K, 50, 50);
  doc.table.AddMarker(MarkerClass::B, 60, 60);
  Outcome out;
  try {
    ReadMarkerTextFile(path, doc.table);
  } catch (const IoError& e) {
    out.code = e.Code();
    out.message = e.what();
  }
  out.placed = PlacedIn(doc.table);
  return out;
}

std::string Repeat(const std::string& piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

constexpr std::size_t kTenMegabytes = 10u << 20;
constexpr std::size_t kTwoTo20 = 1u << 20;
constexpr auto R = MarkerClass::R, G = MarkerClass::G, B = MarkerClass::B, K = MarkerClass::K;

TEST(MarkerTextHostileTest, EachFileEndsInItsMarkersAndCode) {
  std::mt19937 noise(20240611);
  std::string highBytes(1u << 20, '\0');
  for (char& c : highBytes) c = static_cast<char>(0x80 | (noise() & 0x7F));
  const struct {
    const char* name;
    std::string text;
    std::vector<Placed> placed;  // after the two markers already there
    int code;
  } rows[] = {
      {"1 MB of noise in bytes 128 to 255", highBytes, {}, 0},
      {"a 10 MB comment line, then a marker line",
       "; " + std::string(kTenMegabytes, 'c') + "\r\nG 3 4\r\n",
       {{G, 3, 4}},
       0},
      {"a marker line with a 10 MB tail",
       "B 5 6 " + std::string(kTenMegabytes, 'z') + "\r\nK 7 8\r\n",
       {{B, 5, 6}, {K, 7, 8}},
       0},
      {"10 MB of blanks between the letter and its numbers",
       "G" + Repeat(std::string("\0 \t\r\x1f", 5), kTenMegabytes / 5) + "9 10\n",
       {{G, 9, 10}},
       0},
      {"a 10 MB number: its first 32 digits are out of range", "R " + std::string(kTenMegabytes, '7') + "\n", {}, 106},
      {"2^20 empty CR LF lines between two markers",
       "R 1 1\r\n" + Repeat("\r\n", kTwoTo20) + "G 2 2\r\n",
       {{R, 1, 1}, {G, 2, 2}},
       0},
      // An odd number, so that a reader letting each empty line swallow the
      // next one would lose the G line.
      {"2^20 + 1 empty LF lines between two markers",
       "R 1 1\n" + std::string(kTwoTo20 + 1, '\n') + "G 2 2\n",
       {{R, 1, 1}, {G, 2, 2}},
       0},
      {"2^20 lone CRs: one line, only its first marker",
       "R 1 1\r" + std::string(kTwoTo20, '\r') + "G 2 2\r",
       {{R, 1, 1}},
       0},
  };
  ScratchFolder folder;
  const std::string path = folder / "hostile.txt";
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    WriteText(path, row.text);
    const PeakResidentProbe probe;
    const Outcome out = Import(path);
    // Lines are streamed: nothing near the size of a line or of the file is held.
    if (probe.Available()) {
      EXPECT_LT(probe.Growth(), std::size_t{4} << 20);
    }
    std::vector<Placed> expected = {{K, 50, 50}, {B, 60, 60}};
    expected.insert(expected.end(), row.placed.begin(), row.placed.end());
    EXPECT_EQ(out.placed, expected);
    EXPECT_EQ(out.code, row.code);
    EXPECT_EQ(out.message, row.code == 0 ? "" : "Invalid numeric input");
  }
}

// Marker text wrapped in noise: marker lines with blanks of every kind,
// numbers in every accepted form and junk after them, numbers on the lines
// after their letter, comment lines of random bytes, lines behind a blank or
// a lone CR, empty lines, both line ends, and a malformed last line. The
// generator knows which markers it wrote.
struct NoisyText {
  std::string text;
  std::vector<Placed> placed;
};

NoisyText MakeNoisyText(std::uint32_t seed, int lines) {
  std::mt19937 random(seed);
  const auto pick = [&](const std::string& from) { return from[random() % from.size()]; };
  const std::string letters = "RGBKrgbk", blanks = std::string(" \t\0\x1f\x0b\r", 6);
  const auto classOf = [](char c) {
    switch (c) {
      case 'R':
      case 'r': return R;
      case 'G':
      case 'g': return G;
      case 'B':
      case 'b': return B;
      default: return K;
    }
  };
  const auto someBlanks = [&](int least) {
    std::string out;
    for (int n = least + static_cast<int>(random() % 3); n > 0; --n) out += pick(blanks);
    return out;
  };
  // Any byte but a line end or Ctrl-Z.
  const auto junk = [&](std::size_t length) {
    std::string out;
    while (out.size() < length) {
      const char c = static_cast<char>(random());
      if (c != '\n' && c != '\x1a') out += c;
    }
    return out;
  };
  const auto number = [&](std::int32_t& value) {
    const std::uint32_t bits = random();
    value = static_cast<std::int32_t>(bits);
    char hex[9];
    std::snprintf(hex, sizeof hex, random() % 2 ? "%X" : "%x", bits);
    switch (random() % 5) {
      case 0: return "$" + std::string(hex);
      case 1: return "0x" + std::string(hex);
      case 2: return "X" + std::string(hex);
      case 3: return (value >= 0 ? "+000" : "") + std::to_string(value);
      default: return std::to_string(value);
    }
  };
  NoisyText out;
  for (int i = 0; i < lines; ++i) {
    const std::string end = random() % 2 ? "\r\n" : "\n";
    std::int32_t x = 0, y = 0;
    switch (random() % 8) {
      case 0:  // a comment of random bytes
        out.text += pick(";#\x80\xff\xef") + junk(random() % 300) + end;
        break;
      case 1:  // an empty line
        out.text += end;
        break;
      case 2:  // a marker line behind a blank or a lone CR: skipped
        out.text += pick(blanks) + std::string("R 1 2") + end;
        break;
      case 3: {  // the numbers on the lines after the letter
        const char letter = pick(letters);
        out.text += std::string(1, letter) + end + number(x) + end + number(y) + end;
        out.placed.push_back({classOf(letter), x, y});
        break;
      }
      default: {  // a marker line, junk after its numbers now and then
        const char letter = pick(letters);
        out.text += std::string(1, letter) + someBlanks(0) + number(x) + someBlanks(1) + number(y);
        if (random() % 3 == 0) out.text += someBlanks(1) + junk(random() % 40);
        out.text += end;
        out.placed.push_back({classOf(letter), x, y});
      }
    }
  }
  out.text += "G 1 2x\r\n" + junk(100);  // malformed: the import ends here
  return out;
}

TEST(MarkerTextHostileTest, NoisyTextGivesItsMarkersHoweverItArrives) {
  for (std::uint32_t seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const NoisyText noisy = MakeNoisyText(seed, 2000);
    ScratchFolder folder;
    WriteText(folder / "noisy.txt", noisy.text);
    std::vector<Placed> fromFile;
    int fileCode = 0;
    try {
      ReadMarkerTextFile(folder / "noisy.txt", [&](MarkerClass c, std::int32_t x, std::int32_t y) {
        fromFile.push_back({c, x, y});
      });
    } catch (const IoError& e) {
      fileCode = e.Code();
    }
    EXPECT_EQ(fileCode, 106);
    EXPECT_EQ(fromFile, noisy.placed);
    for (std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{4093}}) {
      const Outcome pieces = ReadInChunks(noisy.text, chunk);
      EXPECT_EQ(pieces.placed, noisy.placed) << "chunk " << chunk;
      EXPECT_EQ(pieces.code, 106) << "chunk " << chunk;
    }
  }
}

}  // namespace
}  // namespace punctara::hostile
