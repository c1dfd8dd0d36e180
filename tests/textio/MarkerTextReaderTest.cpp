// The reader's rules, line by line, fed from memory in pieces of every size.
#include "textio/MarkerTextReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "common/Error.h"
#include "support/MarkerTextOutcome.h"

namespace punctara {
namespace {

using test::Outcome;
using test::Placed;
using test::ReadInChunks;

// Feeds marker text to the reader from memory and compares the markers placed and the resulting
// code with what is expected. The large table runs its texts in pieces of several sizes and, where
// allowed, again with the line ends changed by WithCrLf, so that neither may affect the result.
// Very long lines and a failing source have tests of their own; the latter supplies its own
// ByteSource, which returns a byte count or a negated errno.
std::string WithCrLf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

constexpr auto R = MarkerClass::R;
constexpr auto G = MarkerClass::G;
constexpr auto B = MarkerClass::B;
constexpr auto K = MarkerClass::K;
constexpr int kBad = 106;

TEST(MarkerTextReader, LinesAndWhatTheyPlace) {
  struct Case {
    const char* name;
    std::string text;  // lines end in '\n'; each case runs with LF and with CR LF
    std::vector<Placed> placed;
    // Rows that give no code expect the whole text to be read without an error.
    int code = 0;
    bool exactBytes = false;  // run the text as it stands only
  };
  // A number token ends after 32 characters and the rest starts the next one: 32 zeros followed by
  // `12 5` give X 0 and Y 12, and the 5 falls into the ignored rest of the line.
  const std::string zeros32(32, '0');
  // The class letter must be a line's first character, but its numbers may follow on later lines:
  // `R 10` and then `G 5 6` fails because G is read as Y. A number missing at the end of the text
  // counts as 0. Once Y is read, the rest of the line is ignored, but only after a blank, so `20x`
  // is malformed. The text with a NUL gives its length, 6, since it would otherwise stop at the
  // NUL, and its literals are split so that no digit joins an escape.
  const Case cases[] = {
      {"lower-case letter", "r 5 6\n", {{R, 5, 6}}},
      {"every class letter",
       "R 1 2\nG 3 4\nB 5 6\nK 7 8\nr 9 10\ng 11 12\nb 13 14\nk 15 16\n",
       {{R, 1, 2}, {G, 3, 4}, {B, 5, 6}, {K, 7, 8}, {R, 9, 10}, {G, 11, 12}, {B, 13, 14}, {K, 15, 16}}},
      {"no blank after the letter", "R10 20\n", {{R, 10, 20}}},
      {"line starting with a blank", " R 10 20\n", {}},
      {"line starting with a tab", "\tR 10 20\nG 1 2\n", {{G, 1, 2}}},
      {"header and comments skipped", "; Color   X   Y\n; note\n# other\nx 1 2\nB 3 4\n", {{B, 3, 4}}},
      {"rest of line ignored", "R 10 20 whatever\nG 1 2\n", {{R, 10, 20}, {G, 1, 2}}},
      {"letters after Y", "R 10 20x\n", {}, kBad},
      {"tab and spaces", "R\t10   20\n", {{R, 10, 20}}},
      {"numbers on the next line", "R\n10 20\n", {{R, 10, 20}}},
      {"Y on a later line", "R 10\n\n 20\nG 1 2\n", {{R, 10, 20}, {G, 1, 2}}},
      {"Y missing at the end, line end", "R 10\n", {{R, 10, 0}}},
      {"Y missing at the end, no line end", "R 10", {{R, 10, 0}}},
      {"letter alone at the end", "G 1 2\nR", {{G, 1, 2}, {R, 0, 0}}},
      {"letter alone at the end with line end", "R\n", {{R, 0, 0}}},
      {"next line's letter read as Y", "R 10\nG 5 6\n", {}, kBad},
      {"comma in a number", "R 1,5 7\n", {}, kBad},
      {"semicolon after a number", "R 12;note 7\n", {}, kBad},
      {"word as a letter", "Red 1 2\n", {}, kBad},
      {"lowest value", "R -2147483648 0\n", {{R, INT_MIN, 0}}},
      {"highest value, negative zero", "R 2147483647 -0\n", {{R, INT_MAX, 0}}},
      {"out of range", "R 2147483648 0\n", {}, kBad},
      {"below range", "R -2147483649 0\n", {}, kBad},
      {"plus sign, leading zeros", "R +12 007\n", {{R, 12, 7}}},
      {"sign alone", "R - 0\n", {}, kBad},
      {"hex with $", "R $1F 0\n", {{R, 31, 0}}},
      {"hex with x", "R x1F 0\n", {{R, 31, 0}}},
      {"hex with X", "R X1f 0\n", {{R, 31, 0}}},
      {"hex with 0x", "R 0x1f 0\n", {{R, 31, 0}}},
      {"hex with 0X", "R 0X1F 0\n", {{R, 31, 0}}},
      {"hex all bits read as -1", "R $FFFFFFFF $80000000\n", {{R, -1, INT_MIN}}},
      {"hex beyond 32 bits", "R $100000000 0\n", {}, kBad},
      {"hex prefix alone", "R $ 0\n", {}, kBad},
      {"0x prefix alone", "R 0x 0\n", {}, kBad},
      {"sign before hex prefix", "R -$1F 0\n", {}, kBad},
      {"bad hex digit", "R $1G 0\n", {}, kBad},
      {"earlier markers stay", "R 1 2\nG x 3\nB 4 5\n", {{R, 1, 2}}, kBad},
      {"token cut at 32 characters", "R " + zeros32 + "12 5\n", {{R, 0, 12}}},
      {"33 digits: the last becomes Y", "R " + zeros32 + "9\nG 1 2\n", {{R, 0, 9}, {G, 1, 2}}},
      {"empty lines are lines of their own", "\nR 1 2\n\nG 3 4\n\n\n\nB 5 6\n\n", {{R, 1, 2}, {G, 3, 4}, {B, 5, 6}}},
      {"NUL and control bytes are blanks",
       std::string("R\0"
                   "5\x1f"
                   "6\n",
                   6),
       {{R, 5, 6}}},
      {"high bytes skip a line", "\xc3\xa9 1 2\nK 1 2\n", {{K, 1, 2}}},
      {"byte-order mark hides the first line", "\xEF\xBB\xBFR 1 2\nG 3 4\n", {{G, 3, 4}}},
      {"byte-order mark before the header", "\xEF\xBB\xBF; Color   X   Y\nB 3 4\n", {{B, 3, 4}}},
      {"Ctrl-Z ends the file", "R 1 2\n\x1aG 3 4\n", {{R, 1, 2}}},
      {"Ctrl-Z inside a token",
       "R 12\x1a"
       "34 5\n",
       {{R, 12, 0}}},
      {"Ctrl-Z inside a skipped line", "; x\x1a\nR 1 2\n", {}},
      {"Ctrl-Z hides a malformed line",
       "G 1 2\x1a"
       "x\nR , ,\n",
       {{G, 1, 2}}},
      {"empty file", "", {}},
      {"header only", "; Color   X   Y\n", {}},
      // Lines ending in CR alone form one line: only its first character counts.
      {"CR only, marker first", "R 1 2\rG 3 4\r", {{R, 1, 2}}, 0, true},
      {"CR only, header first", "; Color   X   Y\rR 1 2\r", {}, 0, true},
      {"CR only, numbers across CRs", "R\r7\r8\rG 1 2\r", {{R, 7, 8}}, 0, true},
      {"lone CR starts a skipped line", "\rR 1 2\nG 3 4\n", {{G, 3, 4}}, 0, true},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<std::string, std::string>> variants = {{"as is", c.text}};
    // Three of the four exact rows hold no '\n', so WithCrLf would only repeat the same text.
    if (!c.exactBytes) variants.emplace_back("CR LF", WithCrLf(c.text));
    for (const auto& [variant, text] : variants) {
      // Pieces of 1 byte split every token and every CR LF pair, pieces of 3 cut at shifting
      // places, and 1 << 20 takes any text of the table in one go.
      for (std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{1} << 20}) {
        SCOPED_TRACE(std::string(c.name) + " / " + variant + " / chunk " + std::to_string(chunk));
        const Outcome out = ReadInChunks(text, chunk);
        EXPECT_EQ(out.placed, c.placed);
        EXPECT_EQ(out.code, c.code);
        if (c.code == kBad) {
          EXPECT_EQ(out.message, "Invalid numeric input");
        }
      }
    }
  }
}

TEST(MarkerTextReader, LinesLongerThanAnyBufferAreSkippedWhole) {
  const std::string longComment = ";" + std::string(300000, 'c') + "\n";
  // Puts 300000 blanks between the letter and its numbers and 200000 characters in the ignored
  // rest, so both skipping steps have to carry on across refills.
  const std::string longBlankRun = "R" + std::string(300000, ' ') + "4 5 " + std::string(200000, 'z') + "\n";
  // The whole text is 1100023 bytes, more than one piece of 1 << 20. The last marker follows
  // Ctrl-Z and must not appear; its literal is separate because B would otherwise be taken as
  // another hex digit of the escape.
  const Outcome out = ReadInChunks(longComment + longBlankRun + "G 6 7\n" + longComment + "\x1a" + "B 1 1\n", 1 << 20);
  EXPECT_EQ(out.code, 0);
  EXPECT_EQ(out.placed, (std::vector<Placed>{{R, 4, 5}, {G, 6, 7}}));
}

TEST(MarkerTextReader, ReadFailureEndsTheImportWithItsNumber) {
  // Two good lines arrive, then the source fails with EIO.
  const std::string text = "R 1 2\nG 3 4\nB 5";
  int calls = 0;
  std::vector<Placed> placed;
  const ByteSource source = [&](char* buffer, std::size_t) -> std::ptrdiff_t {
    // The first call delivers all the text and each later one fails, so the error arrives while
    // the third marker is still incomplete.
    if (calls++ > 0) return -EIO;
    std::memcpy(buffer, text.data(), text.size());
    return static_cast<std::ptrdiff_t>(text.size());
  };
  try {
    ReadMarkerText(source, [&](MarkerClass c, std::int32_t x, std::int32_t y) { placed.push_back({c, x, y}); });
    FAIL() << "no failure";
  } catch (const IoError& e) {
    // The number equals that of "File access denied", but a read failure keeps the plain text with
    // its number.
    EXPECT_EQ(e.Code(), EIO);
    EXPECT_STREQ(e.what(), "I/O error 5");
  }
  // At a normal end of text `B 5` would be placed with Y 0; after a read failure it is dropped,
  // while the two finished markers stay.
  EXPECT_EQ(placed, (std::vector<Placed>{{R, 1, 2}, {G, 3, 4}}));
}

}  // namespace
}  // namespace punctara
