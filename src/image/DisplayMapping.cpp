// The display mapping's names and text form.
#include "image/DisplayMapping.h"

#include <charconv>
#include <cmath>

namespace punctara {

namespace {

// Indexed by a DisplayChannel's value, so the order has to match the enum; DisplayChannelNamed
// casts the index back the same way.
constexpr const char* kChannelNames[] = {"all", "red", "green", "blue"};

void Tell(std::string* problem, std::string text) {
  if (problem) *problem = std::move(text);
}

std::optional<std::uint32_t> ParsePoint(std::string_view text) {
  std::uint32_t value = 0;
  if (text.empty()) return std::nullopt;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check refuses text with anything after the digits, such as "12x", and from_chars
  // itself reports a number too large for 32 bits. 70000 parses, then fails the range test.
  if (error != std::errc() || end != text.data() + text.size() || value > DisplayMapping::kLargestPoint)
    return std::nullopt;
  return value;
}

std::optional<double> ParseGamma(std::string_view text) {
  double value = 0;
  if (text.empty()) return std::nullopt;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars also reads "inf" and "nan". A NaN makes both range comparisons false, so only the
  // isfinite test stops it.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) ||
      value < DisplayMapping::kLeastGamma || value > DisplayMapping::kGreatestGamma)
    return std::nullopt;
  return value;
}

}  // namespace

const char* DisplayChannelName(DisplayChannel channel) { return kChannelNames[static_cast<int>(channel)]; }

std::optional<DisplayChannel> DisplayChannelNamed(std::string_view name) {
  for (int i = 0; i < 4; ++i)
    if (name == kChannelNames[i]) return static_cast<DisplayChannel>(i);
  return std::nullopt;
}

DisplayMapping DisplayMapping::Fixed(std::uint32_t black, std::uint32_t white, double gamma, DisplayChannel channel) {
  DisplayMapping m;
  m.Kind = Points::Fixed;
  m.Black = black;
  m.White = white;
  m.Gamma = gamma;
  m.Channel = channel;
  return m;
}

std::string DisplayMapping::ToText() const {
  switch (Kind) {
    case Points::Default: return "";
    case Points::Auto: return "auto";
    case Points::Fixed: break;
  }
  std::string text = std::to_string(Black) + "," + std::to_string(White);
  // Parse starts from a gamma of 1.0, so leaving it out here loses nothing.
  if (Gamma != 1.0) {
    // The shortest text that reads back as the same gamma.
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, Gamma);
    if (error == std::errc()) text += "," + std::string(buffer, end);
  }
  return text;
}

std::optional<DisplayMapping> DisplayMapping::Parse(std::string_view text, std::string* problem) {
  DisplayMapping m;
  if (text.empty()) return m;
  if (text == "auto") {
    m.Kind = Points::Auto;
    return m;
  }
  const std::size_t first = text.find(',');
  if (first == std::string_view::npos) {
    Tell(problem, "auto or BLACK,WHITE[,GAMMA]");
    return std::nullopt;
  }
  const std::size_t second = text.find(',', first + 1);
  const auto black = ParsePoint(text.substr(0, first));
  // With no second comma, npos as the count takes the rest of the text. In "10,200,2.2" the commas
  // are at 2 and 6, so the count is 3 and gives "200".
  const auto white = ParsePoint(text.substr(first + 1, second == std::string_view::npos ? second : second - first - 1));
  if (!black || !white) {
    Tell(problem, "black and white points that are whole numbers from 0 to 65535");
    return std::nullopt;
  }
  // Equal points are refused too, so a parsed mapping has a range of at least 1 between its
  // points.
  if (*black >= *white) {
    Tell(problem, "a black point below the white point");
    return std::nullopt;
  }
  double gamma = 1.0;
  if (second != std::string_view::npos) {
    // A second comma demands a gamma: "10,200," passes on empty text and is refused, and
    // "10,200,2,3" passes on "2,3", which fails ParseGamma's end check.
    const auto g = ParseGamma(text.substr(second + 1));
    if (!g) {
      Tell(problem, "a gamma from 0.1 to 10");
      return std::nullopt;
    }
    gamma = *g;
  }
  // The channel is left at All because the text does not carry it; a caller that wants another has
  // to set it afterwards.
  return Fixed(*black, *white, gamma);
}

}  // namespace punctara
