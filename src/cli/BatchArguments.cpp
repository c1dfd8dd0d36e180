// Reads punctara-batch's command line.
#include "BatchArguments.h"

#include <string_view>

#include "common/WholeNumber.h"

namespace punctara {

namespace {

constexpr std::int32_t kSizeOfNoNumber = 8;  // what the size field reads for a text that is no number

std::optional<BatchVerb> VerbOf(std::string_view word) {
  if (word == "render") return BatchVerb::Render;
  if (word == "markers") return BatchVerb::Markers;
  if (word == "export") return BatchVerb::Export;
  if (word == "count") return BatchVerb::Count;
  return std::nullopt;
}

// "WxH", both sides whole numbers above 0.
ImageExtent ParseExtent(const std::string& text) {
  const auto x = text.find_first_of("xX");
  if (x != std::string::npos) {
    const auto width = ParseWholeNumber(std::string_view(text).substr(0, x));
    const auto height = ParseWholeNumber(std::string_view(text).substr(x + 1));
    if (width && height && *width > 0 && *height > 0) return {*width, *height};
  }
  throw UsageError("--extent wants WIDTHxHEIGHT, both above 0, not \"" + text + "\"");
}

}  // namespace

const char* BatchUsage() {
  return R"(Usage:
  punctara-batch render  OUTPUT      [--image IMAGE] [--mask MASK.bmp] [--markers FILE]... [--size N]
                                     [--marker-style standard|contrast] [--class-colours standard|safe]
                                     [--display auto|BLACK,WHITE[,GAMMA]]
  punctara-batch markers OUTPUT.bmp  [--image IMAGE | --extent WxH] [--markers FILE]... [--size N]
  punctara-batch export  OUTPUT.txt  [--image IMAGE | --extent WxH] [--markers FILE]... [--size N]
  punctara-batch count   FILE...
  punctara-batch --help | --version

Runs Punctara's file commands without its window, in the window's order: open
the image, lay the mask over it, import each marker file, then write OUTPUT.
Files written are the same, byte for byte, as the window writes.

Commands:
  render   Save image: the picture with the markers burnt in, by the name's
           ending (any case): .bmp a BMP, .png a PNG, .tif or .tiff a TIFF
           (LZW), anything else a JPEG of quality 90.
           Without --image and --mask the picture is empty: a BMP or JPEG
           of 0 bytes; PNG and TIFF cannot be empty and are refused.
  markers  Save markers as a bitmap: the markers alone on white, the size of
           the image (625 x 385, or --extent, without one); BMP names only.
  export   Export markers to text.
  count    For each marker file, the markers an import into an empty table
           places (at most 65535), by class, as CSV on standard output:
           file,R,G,B,K,total

Options:
  --image IMAGE    open a picture: BMP, PNG or TIFF when its name ends in .bmp,
                   .png, .tif or .tiff (any case), else JPEG
  --mask MASK.bmp  lay a BMP over the picture, pure white left transparent
                   (a name not ending in .bmp loads nothing); may be repeated
  --markers FILE   import a marker text file; repeat to append more, in order
  --size N         marker size in pixels, 20 by default; any 32-bit whole
                   number is used as it is, any other text counts as 8
  --extent WxH     the image rectangle when there is no image (625x385);
                   marker centres are kept inside it
  --marker-style standard|contrast
                   render: the black outline alone (standard, the default),
                   or with a white ring outside it and a class-coloured
                   centre at every size (contrast), as View > Marker style
  --class-colours standard|safe
                   render: red, green, blue, black (standard, the default), or
                   scarlet, bluish green, blue, black, which stay apart for
                   colour-blind eyes (safe), as View > Class colours
  --display auto|BLACK,WHITE[,GAMMA]
                   render: show the picture through a display mapping before
                   the markers are burnt in, as View > Adjust display: auto
                   puts black and white at the picture's 0.1 % and 99.9 %
                   quantiles; BLACK and WHITE are whole numbers in the
                   picture's own units (0..255, or 0..65535 for a 16-bit
                   picture), GAMMA from 0.1 to 10 (1 by default; above 1
                   brightens the middle tones)

Exit status: 0 done; 1 a command failed (its message on standard error;
nothing is written); 2 the command line is not valid.
)";
}

BatchArguments ParseBatchArguments(std::span<const std::string> args) {
  BatchArguments result;
  if (args.empty()) throw UsageError("no command given");
  const std::string& first = args[0];
  if (first == "--help" || first == "-h" || first == "help") {
    result.Verb = BatchVerb::Help;
    return result;
  }
  if (first == "--version") {
    result.Verb = BatchVerb::Version;
    return result;
  }
  const auto verb = VerbOf(first);
  if (!verb) throw UsageError("unknown command \"" + first + "\"");
  result.Verb = *verb;

  std::vector<std::string> positional;
  bool optionsEnded = false;
  bool sizeGiven = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
      positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg == "--help") {
      result = BatchArguments{};
      return result;
    }
    if (result.Verb == BatchVerb::Count) throw UsageError("count takes no option " + arg);
    const auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw UsageError(arg + " needs a value");
      return args[++i];
    };
    const bool renders = result.Verb == BatchVerb::Render;
    if (arg == "--image") {
      if (result.Image) throw UsageError("--image given twice");
      result.Image = value();
    } else if (arg == "--mask" && renders) {
      result.Masks.push_back(value());
    } else if (arg == "--extent" && !renders) {
      if (result.Extent) throw UsageError("--extent given twice");
      result.Extent = ParseExtent(value());
    } else if (arg == "--marker-style" && renders) {
      const std::string& name = value();
      const auto style = MarkerStyleNamed(name);
      if (!style) throw UsageError("--marker-style wants standard or contrast, not \"" + name + "\"");
      result.Look.Style = *style;
    } else if (arg == "--class-colours" && renders) {
      const std::string& name = value();
      const auto colours = ClassColoursNamed(name);
      if (!colours) throw UsageError("--class-colours wants standard or safe, not \"" + name + "\"");
      result.Look.Colours = *colours;
    } else if (arg == "--display" && renders) {
      if (result.Display != DisplayMapping{}) throw UsageError("--display given twice");
      const std::string& text = value();
      std::string problem;
      const auto mapping = text.empty() ? std::nullopt : DisplayMapping::Parse(text, &problem);
      if (!mapping) {
        throw UsageError("--display wants " + (problem.empty() ? std::string("auto or BLACK,WHITE[,GAMMA]") : problem) +
                         ", not \"" + text + "\"");
      }
      result.Display = *mapping;
    } else if (arg == "--markers") {
      result.MarkerFiles.push_back(value());
    } else if (arg == "--size") {
      if (sizeGiven) throw UsageError("--size given twice");
      sizeGiven = true;
      result.Size = ParseWholeNumber(value()).value_or(kSizeOfNoNumber);
    } else {
      throw UsageError("unknown option " + arg + " for " + first);
    }
  }
  if (result.Image && result.Extent) throw UsageError("--image and --extent exclude each other");

  if (result.Verb == BatchVerb::Count) {
    if (positional.empty()) throw UsageError("count needs at least one file");
    result.CountFiles = std::move(positional);
  } else {
    if (positional.size() != 1) throw UsageError(first + " needs exactly one OUTPUT file");
    result.Output = positional[0];
  }
  return result;
}

}  // namespace punctara
