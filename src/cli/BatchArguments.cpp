// Reads punctara-batch's command line.
#include "BatchArguments.h"

#include <string_view>

#include "common/Csv.h"
#include "common/WholeNumber.h"

namespace punctara {

namespace {

// Turns the argument list into one BatchArguments value, or throws UsageError at the first thing
// found wrong. The command word is settled first, because it decides which options are legal and
// what the plain arguments mean. One pass from left to right then stores each option's value,
// converting sizes, extents, names and looks through the helpers, and sets plain arguments aside.
// These are judged after the pass, once their number is known. Paths are kept as text; nothing
// here opens them.
constexpr std::int32_t kSizeOfNoNumber = 8;  // what the size field reads for a text that is no number

// Matches exactly and by case, so "Render" yields nullopt, which the caller reports as an unknown
// command. Help and version have no entry because ParseBatchArguments answers them before calling
// this.
std::optional<BatchVerb> VerbOf(std::string_view word) {
  if (word == "render") return BatchVerb::Render;
  if (word == "markers") return BatchVerb::Markers;
  if (word == "export") return BatchVerb::Export;
  if (word == "count") return BatchVerb::Count;
  if (word == "counts") return BatchVerb::Counts;
  if (word == "points") return BatchVerb::Points;
  return std::nullopt;
}

// "WxH", both sides whole numbers above 0.
ImageExtent ParseExtent(const std::string& text) {
  // For "625x385" the separator is found at 3, giving "625" before it and "385" from 4 on.
  const auto x = text.find_first_of("xX");
  // Without this test a text lacking the separator would pass as a square: npos + 1 wraps to 0, so
  // both substr calls would return the whole of "50".
  if (x != std::string::npos) {
    const auto width = ParseWholeNumber(std::string_view(text).substr(0, x));
    const auto height = ParseWholeNumber(std::string_view(text).substr(x + 1));
    // A missing separator, a side that is no number and a side of 0 or less all end in the one
    // message below.
    if (width && height && *width > 0 && *height > 0) return {*width, *height};
  }
  throw UsageError("--extent wants WIDTHxHEIGHT, both above 0, not \"" + text + "\"");
}

// "R,G,B,K": four names in one CSV record, each a name a class can have, no
// two alike; an empty field leaves the class its letter.
ClassNames ParseNames(const std::string& text) {
  const auto fields = ParseCsvRecord(text);
  if (!fields) throw UsageError("--names wants four names separated by commas, quoted as in CSV, not \"" + text + "\"");
  // Must come before the loop, which turns each field's index into a MarkerClass: a fifth field
  // would name a class outside the four.
  if (fields->size() != kClassCount)
    throw UsageError("--names wants four names, for R, G, B and K, not " + std::to_string(fields->size()) + ": \"" +
                     text + "\"");
  ClassNames names;
  for (std::size_t i = 0; i < fields->size(); ++i) {
    const std::string& name = (*fields)[i];
    // Each name is checked alone first, so the message can quote the offending one.
    if (const auto problem = ClassNameProblem(name)) throw UsageError("--names: \"" + name + "\": " + *problem);
    // Position decides the class: fields 0 to 3 become the MarkerClass values 0 to 3, so the order
    // of that enumeration is part of the option's meaning.
    names.Set(static_cast<MarkerClass>(i), name);
  }
  // Compares the names with each other, so it has to wait until all four are set.
  if (const auto problem = ClassNamesProblem(names)) throw UsageError("--names: " + *problem);
  return names;
}

}  // namespace

// Returns a string literal, which lives as long as the program and is not to be freed. The text
// repeats facts held in code, such as the default size 20 and the 8 for a text that is no number,
// so a change there needs one here too.
const char* BatchUsage() {
  return R"(Usage:
  punctara-batch render  OUTPUT      [--image IMAGE] [--mask MASK.bmp] [--markers FILE]... [--size N]
                                     [--marker-style standard|contrast] [--class-colours standard|safe]
                                     [--display auto|BLACK,WHITE[,GAMMA]]
  punctara-batch markers OUTPUT.bmp  [--image IMAGE | --extent WxH] [--markers FILE]... [--size N]
  punctara-batch export  OUTPUT.txt  [--image IMAGE | --extent WxH] [--markers FILE]... [--size N]
  punctara-batch count   FILE...     [--names R,G,B,K]
  punctara-batch counts  FOLDER [-o FILE]
  punctara-batch points  FOLDER [-o FILE]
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
           file,R,G,B,K,total (the classes' names with --names)
  counts   The counts sheet of a folder counted in the window, from the
           marker files it keeps (PICTURE.markers.txt beside each picture,
           or in the state folder for a folder that cannot be written): one
           row per picture in natural order, the class columns headed by the
           class names given in the window:
           image,R,G,B,K,total,visited
  points   The points sheet of such a folder: one row per marker, pictures
           in natural order and markers in their order:
           image,class,x,y
           Both are CSV (UTF-8, CR LF), the same bytes as the window's
           Go > Export counts and Export points, on standard output or, with
           -o FILE, written to FILE.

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
  --names R,G,B,K  count: the names of the four classes for the header, in
                   the order R, G, B, K, comma-separated and quoted as in CSV
                   where a name holds a comma or a quote (at most 40
                   characters each; an empty one keeps the letter), as
                   Edit > Class names. Marker files keep the letters, so the
                   other commands take no names

Exit status: 0 done; 1 a command failed (its message on standard error;
nothing is written); 2 the command line is not valid.
)";
}

BatchArguments ParseBatchArguments(std::span<const std::string> args) {
  BatchArguments result;
  // Reading args[0] of an empty span is undefined, so this test comes first.
  if (args.empty()) throw UsageError("no command given");
  const std::string& first = args[0];
  // Returns without looking at the remaining arguments, so nothing after the help word can cause
  // an error.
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
  // Size starts at 20, so its value cannot tell whether the option was given; Image and Extent are
  // optionals and need no such flag.
  bool sizeGiven = false;
  bool namesGiven = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Has to precede the test for plain arguments, since "-o" does not begin with two dashes and
    // would be collected as one. That is what happens to it under the other commands.
    if (!optionsEnded && arg == "-o" && (result.Verb == BatchVerb::Counts || result.Verb == BatchVerb::Points)) {
      // A non-empty Output can serve as the "already given" mark because the next line refuses an
      // empty FILE.
      if (!result.Output.empty()) throw UsageError("-o given twice");
      if (i + 1 >= args.size() || args[i + 1].empty()) throw UsageError("-o needs a FILE");
      result.Output = args[++i];
      continue;
    }
    // A single dash, a one-dash word such as "-x" and an empty string all count as plain
    // arguments.
    if (optionsEnded || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
      positional.push_back(arg);
      continue;
    }
    // Lets a name that begins with dashes be given: "export -- --out.txt" writes to "--out.txt".
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg == "--help") {
      // A fresh value has Verb Help and drops whatever was gathered so far. Errors in earlier
      // arguments have already been thrown by then.
      result = BatchArguments{};
      return result;
    }
    // Any argument reaching this point begins with two dashes, and "-o" was consumed above, so
    // these two commands can refuse it outright.
    if (result.Verb == BatchVerb::Counts || result.Verb == BatchVerb::Points)
      throw UsageError(first + " takes no option " + arg + " (only -o FILE)");
    // Steps i past the value so the loop does not read it as an argument; call it once per option,
    // as a second call would swallow the next argument. The value is taken whatever it looks like:
    // "--image --size" opens a picture called "--size". The reference arg was bound before the
    // step and still names the option.
    const auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw UsageError(arg + " needs a value");
      return args[++i];
    };
    if (arg == "--names") {
      if (result.Verb != BatchVerb::Count)
        throw UsageError("--names is for count only: " + first + " writes letters, as marker files keep them");
      if (namesGiven) throw UsageError("--names given twice");
      namesGiven = true;
      result.Names = ParseNames(value());
      continue;
    }
    // The one option count accepts was handled just above.
    if (result.Verb == BatchVerb::Count) throw UsageError("count takes no option " + arg);
    // An option that does not fit the command fails its condition in the chain below and falls to
    // the last branch, so "export --mask" is reported as unknown for export.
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
      // An empty text skips Parse and leaves problem empty, which selects the general wording in
      // the message below.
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
      // A text that is no number is not an error here: "--size abc" gives 8, while leaving the
      // option out keeps 20. A missing value still throws.
      result.Size = ParseWholeNumber(value()).value_or(kSizeOfNoNumber);
    } else {
      throw UsageError("unknown option " + arg + " for " + first);
    }
  }
  // Checked after the loop because the two may come in either order.
  if (result.Image && result.Extent) throw UsageError("--image and --extent exclude each other");

  // The number of plain arguments is judged per command: one or more files for count, exactly one
  // for the rest.
  if (result.Verb == BatchVerb::Count) {
    if (positional.empty()) throw UsageError("count needs at least one file");
    result.CountFiles = std::move(positional);
  } else if (result.Verb == BatchVerb::Counts || result.Verb == BatchVerb::Points) {
    if (positional.size() != 1) throw UsageError(first + " needs exactly one FOLDER");
    // Output stays empty unless "-o" filled it, and empty stands for standard output.
    result.Folder = positional[0];
  } else {
    if (positional.size() != 1) throw UsageError(first + " needs exactly one OUTPUT file");
    result.Output = positional[0];
  }
  return result;
}

}  // namespace punctara
