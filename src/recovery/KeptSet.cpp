/*
 * Turns the recovery index into text and back, and decides which kept sets stay. FormatIndex and
 * ParseIndex are counterparts: one tab-separated line per set, with the image name escaped on
 * writing and unescaped on reading. Sorting and pruning work on the parsed list, whose order
 * matters because it ranks sets that have no sequence. The code touches no files and keeps no
 * state between calls.
 */
#include "recovery/KeptSet.h"

#include <algorithm>
#include <charconv>

namespace punctara {

namespace {

// ParseIndex passes over this line because of its '#'; the text is not compared with anything.
constexpr std::string_view kFirstLine = "# punctara recovery index 1";

std::string Escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      // The backslash is doubled too, or a name holding a real backslash followed by 't' would
      // come back with a tab.
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

std::string Unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A lone backslash at the very end has nothing to escape and is kept as it is.
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    switch (text[++i]) {
      case 't': out += '\t'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      default: out += text[i];
    }
  }
  return out;
}

// The whole field must be one number that fits T: an empty field, "12x", or 65536 for a 16-bit
// count all fail.
template <typename T>
bool ReadNumber(std::string_view field, T& value) {
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  return error == std::errc() && end == field.data() + field.size();
}

// The fields of a line separated by tabs; the last takes the rest.
std::vector<std::string_view> Fields(std::string_view line, std::size_t count) {
  // These views point into the caller's text, so they must not outlive it.
  std::vector<std::string_view> fields;
  while (fields.size() + 1 < count) {
    const auto tab = line.find('\t');
    if (tab == std::string_view::npos) break;
    fields.push_back(line.substr(0, tab));
    line.remove_prefix(tab + 1);
  }
  fields.push_back(line);
  return fields;
}

constexpr std::size_t kOldFields = 7;  // file, time, four counts, image
constexpr std::size_t kFields = 8;     // file, time, sequence, four counts, image

}  // namespace

bool IsSetFileName(std::string_view name) {
  constexpr std::string_view kPrefix = "markers-";
  constexpr std::string_view kSuffix = ".txt";
  // "<=" demands at least one character between prefix and suffix, so "markers-.txt" (12
  // characters) is refused; it also keeps the length computed below from wrapping.
  if (name.size() <= kPrefix.size() + kSuffix.size() || !name.starts_with(kPrefix) || !name.ends_with(kSuffix))
    return false;
  const std::string_view middle = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
  return std::all_of(middle.begin(), middle.end(), [](char c) { return (c >= '0' && c <= '9') || c == '-'; });
}

std::string FormatIndex(const std::vector<KeptSet>& sets) {
  std::string text(kFirstLine);
  text += '\n';
  for (const KeptSet& set : sets) {
    text += set.File;
    text += '\t';
    text += std::to_string(set.Time);
    text += '\t';
    text += std::to_string(set.Sequence);
    for (const std::uint16_t count : set.Counts) {
      text += '\t';
      text += std::to_string(count);
    }
    text += '\t';
    text += Escape(set.Image);
    text += '\n';
  }
  return text;
}

std::vector<KeptSet> ParseIndex(std::string_view text) {
  std::vector<KeptSet> sets;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a newline takes all that is left; npos + 1 would wrap to 0 and the loop
    // would never end.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || line.front() == '#') continue;
    // Tabs inside the image name are escaped, so the tabs tell the two forms apart.
    const auto tabs = static_cast<std::size_t>(std::count(line.begin(), line.end(), '\t'));
    if (tabs + 1 != kFields && tabs + 1 != kOldFields) continue;
    const auto fields = Fields(line, tabs + 1);
    if (!IsSetFileName(fields[0])) continue;
    KeptSet set;
    set.File = std::string(fields[0]);
    bool ok = ReadNumber(fields[1], set.Time);
    std::size_t next = 2;
    // A seven-field line skips this and keeps Sequence 0, so its counts start at field 2 instead
    // of 3.
    if (fields.size() == kFields) ok = ok && ReadNumber(fields[next++], set.Sequence);
    for (std::size_t i = 0; i < set.Counts.size(); ++i) ok = ok && ReadNumber(fields[next++], set.Counts[i]);
    // After a failed number `next` stops advancing, so the line must be dropped before the image
    // is read through it.
    if (!ok) continue;
    set.Image = Unescape(fields[next]);
    sets.push_back(std::move(set));
  }
  return sets;
}

void SortNewestFirst(std::vector<KeptSet>& sets) {
  // The index lists sets in the order of their last writes, so among lines
  // without a sequence the later line is the newer set.
  std::reverse(sets.begin(), sets.end());
  // The sort must be stable, or sets with equal sequences would lose the order the reversal just
  // gave them.
  std::stable_sort(sets.begin(), sets.end(),
                   [](const KeptSet& a, const KeptSet& b) { return a.Sequence > b.Sequence; });
}

std::vector<KeptSet> PruneSets(std::vector<KeptSet>& sets, std::int64_t now, std::size_t keep, std::int64_t maxAge) {
  SortNewestFirst(sets);
  std::vector<KeptSet> dropped;
  std::vector<KeptSet> kept;
  for (KeptSet& set : sets) {
    // A set that is too old takes up no place: with keep 2, maxAge 100, now 1000 and times 990,
    // 800, 950, 940, the sets of 990 and 950 stay. A time later than `now` gives a negative age
    // and passes.
    if (kept.size() < keep && now - set.Time <= maxAge) {
      kept.push_back(std::move(set));
    } else {
      dropped.push_back(std::move(set));
    }
  }
  sets = std::move(kept);
  return dropped;
}

}  // namespace punctara
