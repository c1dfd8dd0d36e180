// The two sheets of a folder, written alike by the window and the batch tool:
// counts (one row per picture) and points (one row per marker), RFC 4180 CSV
// in UTF-8 with a header row and CR LF line ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/FileWait.h"
#include "model/ClassNames.h"
#include "model/MarkerTable.h"
#include "session/FolderPlaces.h"
#include "session/FolderState.h"
#include "session/PictureCounts.h"

namespace punctara {

// Where a sheet's bytes go: returns 0 or an errno.
using CsvOutput = std::function<int(const char* data, std::size_t size)>;

// What a folder's sheets are made from. The batch tool fills it from the
// folder's files alone; the window adds the picture shown with its live table
// and the counts its session already holds.
struct FolderSheetSource {
  const FolderPlaces* Places = nullptr;
  std::span<const std::string> Pictures;  // in panel order, relative to the folder
  const FolderState* State = nullptr;     // visited marks and class names
  // The picture shown and its table, whose markers win over its file's.
  std::optional<std::size_t> Live;
  const MarkerTable* LiveTable = nullptr;
  // Counts already read, by picture (empty, or one per picture); the others
  // are read from their marker files.
  std::span<const std::optional<PictureCounts>> Known;
  // Markers handed to the writer and not yet in a picture's file (null when
  // there are none), which win over the file's.
  std::function<std::shared_ptr<const std::vector<Marker>>(const std::string& picture)> Unwritten;
};

// "image,R,G,B,K,total,visited", the class columns headed by the class names
// (ClassNames::AllShown), then one row per picture: its name, its counts, the
// total and "yes" or "no". A picture whose marker file cannot be read counts
// as nothing. Throws IoError with the output's errno.
void WriteCountsCsv(const FolderSheetSource& source, const CsvOutput& output);
// "image,class,x,y", then one row per marker, pictures in panel order and
// markers in table order; class is the class's shown name, x and y the
// marker's centre in image pixels as the marker file holds it. A marker file
// that cannot be read gives no rows, as its picture counts nothing.
void WritePointsCsv(const FolderSheetSource& source, const CsvOutput& output);

// Writes a sheet to `path` through the safe write; the window refuses to
// wait on a FIFO (FileWait::Refused), the batch tool may. Throws IoError.
void WriteSheetFile(const std::string& path, const std::function<void(const CsvOutput&)>& sheet,
                    FileWait wait = FileWait::Allowed);

// The batch tool's way in: the source for a folder's own files (its listing,
// state and marker files), kept alive by the object.
class FolderSheets {
 public:
  // Throws Error when the folder cannot be read or holds no picture.
  explicit FolderSheets(const std::string& folder, std::string stateRoot = {});
  const FolderSheetSource& Source() const { return source_; }

 private:
  FolderPlaces places_;
  std::vector<std::string> pictures_;
  FolderState state_;
  FolderSheetSource source_;
};

}  // namespace punctara
