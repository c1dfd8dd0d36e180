// The batch commands: the window's open, import and save steps in its order,
// and counting marker files.
#include "BatchRunner.h"

#include <array>
#include <new>

#include "common/Error.h"
#include "image/ExtensionKey.h"
#include "image/ImageFiles.h"
#include "image/Picture.h"
#include "model/MarkerTable.h"
#include "textio/MarkerTextFile.h"

namespace punctara {

namespace {

constexpr char kProgram[] = "punctara-batch";
constexpr char kVersion[] = "punctara-batch 1.2a";
// The image control's layout size before any image is open.
constexpr ImageExtent kLayoutExtent{625, 385};

void ReportFailure(std::ostream& err, const std::string& message) {
  err << kProgram << ": " << message << '\n';
}

// A message the window shows in a plain message box, as it stands, where a
// window would ask again; without a window it ends the command.
class PlainMessage : public Error {
 public:
  using Error::Error;
};

// Runs one step as the window's error path would: a failure is reported with
// the error box's text and ends the command.
template <typename Step>
bool Guarded(std::ostream& err, Step&& step) {
  try {
    step();
    return true;
  } catch (const PlainMessage& e) {
    ReportFailure(err, e.what());
  } catch (const SilentAbort&) {
    // The window shows nothing for this kind; the exit status still tells.
  } catch (const Error& e) {
    ReportFailure(err, ErrorBoxText(e.what()));
  } catch (const std::bad_alloc&) {
    ReportFailure(err, ErrorBoxText("Out of memory"));
  } catch (const std::exception& e) {
    ReportFailure(err, ErrorBoxText(e.what()));
  }
  return false;
}

// The window's document: the picture, the image control's size and the table.
struct Document {
  explicit Document(const BatchArguments& args)
      : size(args.Size), extent(args.Extent.value_or(kLayoutExtent)) {}
  std::int32_t size;
  ImageExtent extent;
  Picture picture;
  MarkerTable table{[this] { return size; }, [this] { return extent; }};
};

void OpenImage(Document& doc, const std::string& path) {
  OpenImageInto(doc.picture, path);
  // The image control follows the picture when both sides are above 0.
  const Bitmap& bitmap = doc.picture.Peek();
  if (bitmap.Width() > 0 && bitmap.Height() > 0) doc.extent = {bitmap.Width(), bitmap.Height()};
  doc.table.ClearMarkers();
}

void RunDocumentCommand(const BatchArguments& args) {
  Document doc(args);
  if (args.Image) OpenImage(doc, *args.Image);
  for (const std::string& mask : args.Masks) OpenMaskInto(doc.picture, doc.extent, mask);
  for (const std::string& file : args.MarkerFiles) ReadMarkerTextFile(file, doc.table);
  switch (args.Verb) {
    case BatchVerb::Render:
      SaveImageFile(args.Output, doc.picture, doc.table.Markers());
      break;
    case BatchVerb::Markers: {
      const std::string key = ExtensionKey(args.Output);
      // The window asks for another name here; without a window the command fails.
      if (key != ".BMP") throw PlainMessage("Can not save mask to a " + key + " file");
      SaveMarkerBitmapFile(args.Output, doc.extent, doc.table.Markers());
      break;
    }
    case BatchVerb::Export:
      WriteMarkerTextFile(args.Output, doc.table);
      break;
    default:
      break;
  }
}

// Counts what an import of `path` into an empty table would place. Only the
// counts are kept: the table's limit decides, as in AddMarker, which lines count.
std::array<std::uint32_t, kClassCount> CountFile(const std::string& path) {
  std::array<std::uint32_t, kClassCount> counts{};
  std::uint32_t total = 0;
  ReadMarkerTextFile(path, [&](MarkerClass cls, std::int32_t, std::int32_t) {
    if (total >= MarkerTable::kCapacity) return;
    ++counts[static_cast<std::size_t>(Ordinal(cls))];
    ++total;
  });
  return counts;
}

int RunCount(const BatchArguments& args, std::ostream& out, std::ostream& err) {
  int status = 0;
  out << "file,R,G,B,K,total\n";
  for (const std::string& file : args.CountFiles) {
    std::array<std::uint32_t, kClassCount> counts{};
    if (!Guarded(err, [&] { counts = CountFile(file); })) {
      status = 1;
      continue;
    }
    out << CsvField(file);
    std::uint32_t total = 0;
    for (std::uint32_t n : counts) {
      out << ',' << n;
      total += n;
    }
    out << ',' << total << '\n';
  }
  out.flush();
  return status;
}

}  // namespace

std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

int RunBatch(const BatchArguments& args, std::ostream& out, std::ostream& err) {
  switch (args.Verb) {
    case BatchVerb::Help:
      out << BatchUsage();
      return 0;
    case BatchVerb::Version:
      out << kVersion << '\n';
      return 0;
    case BatchVerb::Count:
      return RunCount(args, out, err);
    default:
      return Guarded(err, [&] { RunDocumentCommand(args); }) ? 0 : 1;
  }
}

int BatchMain(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  BatchArguments parsed;
  try {
    parsed = ParseBatchArguments(args);
  } catch (const UsageError& e) {
    err << kProgram << ": " << e.what() << "\n\n" << BatchUsage();
    return 2;
  }
  return RunBatch(parsed, out, err);
}

}  // namespace punctara
