// How the picture's samples are shown on screen and in Save image: a black
// point, a white point and a gamma in the picture's own units (0..255 for
// 8-bit pictures, 0..65535 for 16-bit ones), and which channels are shown.
// One small value with a text form that the settings, the batch tool and a
// session's state all read and write.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace punctara {

// All channels as they are, or one of them as grey.
enum class DisplayChannel : std::uint8_t { All, Red, Green, Blue };

// "all", "red", "green", "blue", and back; nothing for another name.
const char* DisplayChannelName(DisplayChannel channel);
std::optional<DisplayChannel> DisplayChannelNamed(std::string_view name);

struct DisplayMapping {
  // Default: no adjustment (the picture as it was read; for a 16-bit picture
  // its quantile stretch). Auto: the black and white points at the 0.1 % and
  // 99.9 % quantiles of the picture shown, found again for each picture.
  // Fixed: the points given.
  enum class Points : std::uint8_t { Default, Auto, Fixed };

  static constexpr std::uint32_t kLargestPoint = 65535;
  static constexpr double kLeastGamma = 0.1;
  static constexpr double kGreatestGamma = 10.0;

  Points Kind = Points::Default;
  std::uint32_t Black = 0;  // Fixed only
  std::uint32_t White = 0;  // Fixed only, above Black
  double Gamma = 1.0;       // Fixed only; above 1 brightens the middle tones
  DisplayChannel Channel = DisplayChannel::All;

  static DisplayMapping Fixed(std::uint32_t black, std::uint32_t white, double gamma = 1.0,
                              DisplayChannel channel = DisplayChannel::All);
  // Nothing to change: the picture is shown and saved exactly as it is.
  bool IsIdentity() const { return Kind == Points::Default && Channel == DisplayChannel::All; }

  // The points' text: "auto", "BLACK,WHITE" or "BLACK,WHITE,GAMMA" (the gamma
  // left out when it is 1), and "" for the default. The channel is not part
  // of it.
  std::string ToText() const;
  // Reads that text back ("" gives the default); nothing, with the reason in
  // `problem`, for any other text.
  static std::optional<DisplayMapping> Parse(std::string_view text, std::string* problem = nullptr);

  friend bool operator==(const DisplayMapping&, const DisplayMapping&) = default;
};

// The numbers a mapping comes to on one picture.
struct DisplayLevels {
  std::uint32_t Black = 0;
  std::uint32_t White = 255;
  double Gamma = 1.0;
  DisplayChannel Channel = DisplayChannel::All;
  friend bool operator==(const DisplayLevels&, const DisplayLevels&) = default;
};

}  // namespace punctara
