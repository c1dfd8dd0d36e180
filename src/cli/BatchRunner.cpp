// The batch commands: the window's open, import and save steps in its order,
// and counting marker files.
#include "BatchRunner.h"

#include <array>
#include <cerrno>
#include <cstdint>

#include "common/Csv.h"
#include "common/Error.h"
#include "common/Version.h"
#include "document/Document.h"
#include "session/FolderCsv.h"
#include "textio/MarkerTextFile.h"

namespace punctara {

namespace {

constexpr char kProgram[] = "punctara-batch";
void ReportFailure(std::ostream& err, const std::string& message) { err << kProgram << ": " << message << '\n'; }

// The window drops markers beyond the table's limit without a word; a script
// is told how many, though the command still succeeds.
void ReportUnplaced(std::ostream& err, std::uint64_t unplaced, const std::string& file = {}) {
  if (unplaced == 0) return;
  err << kProgram << ": " << (file.empty() ? "" : file + ": ") << unplaced << (unplaced == 1 ? " marker" : " markers")
      << " could not be placed: the table holds at most " << MarkerTable::kCapacity << '\n';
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
  } catch (...) {
    // SilentAbort shows nothing, as in the window; the exit status still tells.
    if (const auto message = FailureMessage(std::current_exception())) ReportFailure(err, *message);
  }
  return false;
}

// Replays the window's commands on a document of its own, in the window's order.
void RunDocumentCommand(const BatchArguments& args, std::ostream& err) {
  Document doc(args.Size, args.Extent.value_or(Document::kLayoutExtent));
  doc.SetMarkerLook(args.Look);
  if (args.Image) doc.OpenImage(*args.Image);
  for (const std::string& mask : args.Masks) doc.OpenMask(mask);
  std::uint64_t unplaced = 0;
  for (const std::string& file : args.MarkerFiles) unplaced += doc.ImportMarkers(file);
  ReportUnplaced(err, unplaced);
  switch (args.Verb) {
    case BatchVerb::Render:
      // Set once the picture is in, which would otherwise bring the default back.
      doc.SetDisplay(args.Display);
      doc.SaveImage(args.Output);
      break;
    case BatchVerb::Markers:
      // The window asks for another name here; without a window the command fails.
      if (const auto problem = MarkerBitmapNameProblem(args.Output)) throw PlainMessage(*problem);
      doc.SaveMarkerBitmap(args.Output);
      break;
    case BatchVerb::Export: doc.ExportMarkers(args.Output); break;
    default: break;
  }
}

// Counts what an import of `path` into an empty table would place. Only the
// counts are kept: the table's limit decides, as in AddMarker, which lines
// count; `unplaced` receives how many did not.
std::array<std::uint32_t, kClassCount> CountFile(const std::string& path, std::uint64_t& unplaced) {
  std::array<std::uint32_t, kClassCount> counts{};
  std::uint32_t total = 0;
  ReadMarkerTextFile(path, [&](MarkerClass cls, std::int32_t, std::int32_t) {
    if (total >= MarkerTable::kCapacity) {
      ++unplaced;
      return;
    }
    ++counts[static_cast<std::size_t>(Ordinal(cls))];
    ++total;
  });
  return counts;
}

int RunCount(const BatchArguments& args, std::ostream& out, std::ostream& err) {
  int status = 0;
  out << "file";
  for (const std::string& name : args.Names.AllShown()) out << ',' << CsvField(name);
  out << ",total\n";
  for (const std::string& file : args.CountFiles) {
    std::array<std::uint32_t, kClassCount> counts{};
    std::uint64_t unplaced = 0;
    if (!Guarded(err, [&] { counts = CountFile(file, unplaced); })) {
      status = 1;
      continue;
    }
    ReportUnplaced(err, unplaced, file);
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

// A folder's counts or points sheet, from its marker files, through the
// functions the window's Export counts and Export points call.
void RunFolderSheet(const BatchArguments& args, std::ostream& out) {
  const FolderSheets sheets(args.Folder);
  const FolderSheetSource& source = sheets.Source();
  const auto sheet = [&](const CsvOutput& output) {
    if (args.Verb == BatchVerb::Counts) {
      WriteCountsCsv(source, output);
    } else {
      WritePointsCsv(source, output);
    }
  };
  if (!args.Output.empty()) {
    WriteSheetFile(args.Output, sheet);
    return;
  }
  sheet([&out](const char* data, std::size_t size) {
    out.write(data, static_cast<std::streamsize>(size));
    return out ? 0 : EIO;
  });
  out.flush();
}

}  // namespace

int RunBatch(const BatchArguments& args, std::ostream& out, std::ostream& err) {
  switch (args.Verb) {
    case BatchVerb::Help: out << BatchUsage(); return 0;
    case BatchVerb::Version: out << kProgram << ' ' << kProgramVersion << '\n'; return 0;
    case BatchVerb::Count: return RunCount(args, out, err);
    case BatchVerb::Counts:
    case BatchVerb::Points: return Guarded(err, [&] { RunFolderSheet(args, out); }) ? 0 : 1;
    default: return Guarded(err, [&] { RunDocumentCommand(args, err); }) ? 0 : 1;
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
