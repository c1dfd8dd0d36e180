// The counts and points sheets of a folder, streamed to their output.
#include "session/FolderCsv.h"

#include <charconv>
#include <exception>

#include "common/Csv.h"
#include "common/Error.h"
#include "common/SafeFile.h"
#include "session/FolderListing.h"
#include "textio/IoErrorCodes.h"
#include "textio/MarkerTextFile.h"

namespace punctara {

namespace {

// Turns a folder's pictures into CSV rows and passes them on through a buffer, so a large folder
// goes out in pieces. Both sheets prefer the live table for the picture shown; after it the counts
// sheet tries counts already known, the points sheet markers not yet written, and the marker file
// comes last. FolderSheets builds such a source from the folder alone, and WriteSheetFile supplies
// an output that ends in a file. An output error travels as an exception, which lets
// WriteSheetFile drop a half-made sheet.
constexpr std::size_t kFlushAt = std::size_t{64} * 1024;

// Gathers a sheet's text and hands it on in large pieces.
class SheetWriter {
 public:
  explicit SheetWriter(const CsvOutput& output) : output_(output) { text_.reserve(kFlushAt + 4096); }

  void Field(std::string_view text) {
    Separate();
    text_ += CsvField(text);
  }
  template <typename Value>
  void Number(Value value) {
    Separate();
    // 24 characters hold any 64-bit integer, at most 20 with its sign, so the result of to_chars
    // needs no check.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    text_.append(digits, end);
  }
  void EndRow() {
    text_ += "\r\n";
    first_ = true;
    if (text_.size() >= kFlushAt) Flush();
  }
  // Whole rows made elsewhere.
  void Raw(std::string_view rows) {
    text_ += rows;
    if (text_.size() >= kFlushAt) Flush();
  }
  // Nothing flushes on destruction, so a sheet must end with this call or lose the rows still
  // below kFlushAt.
  void Flush() {
    if (text_.empty()) return;
    if (const int err = output_(text_.data(), text_.size())) throw IoErrorFromErrno(err);
    text_.clear();
  }

 private:
  // first_ is true only at the start of a row, so Field("a"), Number(3), EndRow gives "a,3" with
  // no stray comma.
  void Separate() {
    if (!first_) text_ += ',';
    first_ = false;
  }
  const CsvOutput& output_;
  std::string text_;
  bool first_ = true;
};

const ClassNames& NamesOf(const FolderSheetSource& source) {
  static const ClassNames kNone;
  return source.State ? source.State->Names : kNone;
}

bool IsLive(const FolderSheetSource& source, std::size_t index) {
  return source.Live && *source.Live == index && source.LiveTable;
}

PictureCounts CountsOf(const FolderSheetSource& source, std::size_t index) {
  if (IsLive(source, index)) {
    PictureCounts counts;
    for (int c = 0; c < kClassCount; ++c)
      counts.Counts[static_cast<std::size_t>(c)] = source.LiveTable->Counter(static_cast<MarkerClass>(c));
    return counts;
  }
  // Known may be empty, hence the bound check; an entry without counts falls through to the marker
  // file.
  if (index < source.Known.size() && source.Known[index]) return *source.Known[index];
  if (!source.Places) return {};
  const auto file = source.Places->MarkerFileToRead(source.Pictures[index]);
  return file ? CountMarkerFile(*file) : PictureCounts{};
}

}  // namespace

void WriteCountsCsv(const FolderSheetSource& source, const CsvOutput& output) {
  SheetWriter sheet(output);
  sheet.Field("image");
  for (const std::string& name : NamesOf(source).AllShown()) sheet.Field(name);
  sheet.Field("total");
  sheet.Field("visited");
  sheet.EndRow();
  for (std::size_t i = 0; i < source.Pictures.size(); ++i) {
    const PictureCounts counts = CountsOf(source, i);
    sheet.Field(source.Pictures[i]);
    for (const std::uint32_t c : counts.Counts) sheet.Number(c);
    sheet.Number(counts.Total());
    // The picture shown counts as visited even when the state has no mark for it.
    const bool visited = IsLive(source, i) || (source.State && source.State->Visited.contains(source.Pictures[i]));
    sheet.Field(visited ? "yes" : "no");
    sheet.EndRow();
  }
  sheet.Flush();
}

void WritePointsCsv(const FolderSheetSource& source, const CsvOutput& output) {
  SheetWriter sheet(output);
  const auto shown = NamesOf(source).AllShown();
  std::array<std::string, kClassCount> classFields;
  for (int c = 0; c < kClassCount; ++c)
    classFields[static_cast<std::size_t>(c)] = CsvField(shown[static_cast<std::size_t>(c)]);
  sheet.Field("image");
  sheet.Field("class");
  sheet.Field("x");
  sheet.Field("y");
  sheet.EndRow();
  std::string imageField;
  for (std::size_t i = 0; i < source.Pictures.size(); ++i) {
    imageField = CsvField(source.Pictures[i]);
    // One picture's rows are kept apart from the sheet until its file has been read to the end, so
    // a failure half way can still take them back.
    std::string rows;
    const auto add = [&](MarkerClass cls, std::int32_t x, std::int32_t y) {
      rows += imageField;
      rows += ',';
      rows += classFields[static_cast<std::size_t>(Ordinal(cls))];
      rows += ',';
      char digits[24];
      rows.append(digits, std::to_chars(digits, digits + sizeof digits, x).ptr);
      rows += ',';
      rows.append(digits, std::to_chars(digits, digits + sizeof digits, y).ptr);
      rows += "\r\n";
    };
    // The shared pointer lives through the loop body, keeping the markers alive while the span
    // below views them.
    const auto unwritten = IsLive(source, i) || !source.Unwritten ? nullptr : source.Unwritten(source.Pictures[i]);
    if (IsLive(source, i) || unwritten) {
      const std::span<const Marker> markers =
          unwritten ? std::span<const Marker>(*unwritten) : source.LiveTable->Markers();
      for (const Marker& m : markers) add(ClassOfColour(m.FillColour).value_or(MarkerClass::K), CentreX(m), CentreY(m));
    } else if (source.Places) {
      const auto file = source.Places->MarkerFileToRead(source.Pictures[i]);
      if (!file) continue;
      std::uint32_t lines = 0;
      try {
        ReadOwnMarkerTextFile(*file, [&](MarkerClass cls, std::int32_t x, std::int32_t y) {
          // Markers past the table's capacity are dropped; the return leaves only the callback,
          // not the reading.
          if (lines >= MarkerTable::kCapacity) return;
          ++lines;
          add(cls, x, y);
        });
      } catch (const std::exception&) {
        rows.clear();  // a file that fails leaves its picture's table empty
      }
    }
    sheet.Raw(rows);
  }
  sheet.Flush();
}

// Commit is reached only when the sheet returned normally; a failure in it, its own or the
// output's, aborts the file first and then goes on to the caller.
void WriteSheetFile(const std::string& path, const std::function<void(const CsvOutput&)>& sheet, FileWait wait) {
  SafeFile file(wait);
  if (const int err = file.Open(path)) throw IoErrorFromErrno(err, path);
  try {
    sheet([&file](const char* data, std::size_t size) { return file.Write(data, size); });
  } catch (...) {
    file.Abort();
    throw;
  }
  if (const int err = file.Commit()) throw IoErrorFromErrno(err, path);
}

// places_ must be declared before pictures_, because the listing uses its resolved folder. source_
// only views the members, so it is good no longer than this object.
FolderSheets::FolderSheets(const std::string& folder, std::string stateRoot)
    : places_(folder, stateRoot.empty() ? StateRoot() : std::move(stateRoot)),
      pictures_(ListFolderPictures(places_.Folder())) {
  if (const auto file = places_.StateFileToRead()) {
    try {
      state_ = ReadFolderState(*file);
    } catch (const Error&) {
      // Without its state a folder still has its counts; only names and marks go.
    }
  }
  source_.Places = &places_;
  source_.Pictures = pictures_;
  source_.State = &state_;
}

}  // namespace punctara
