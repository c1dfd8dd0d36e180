// The folder session: moves the one document from picture to picture, keeping
// each picture's markers in its file and its undo steps on the shelf.
#include "session/FolderSession.h"

#include <algorithm>
#include <exception>
#include <unordered_map>

#include "common/Error.h"
#include "image/ImageFiles.h"
#include "session/FolderListing.h"
#include "session/NaturalOrder.h"

namespace punctara {

namespace {

// Marks the document's changes made by the session itself (loading a
// picture's saved markers), which are no edit to be written back.
class Arriving {
 public:
  // The destructor sets the flag to false and does not restore an earlier value, so two guards
  // must not overlap: an inner one would end the outer one's effect early. Show therefore calls
  // Leave, which has a guard of its own, before it makes its guard. Clearing in the destructor
  // also covers a load that throws.
  explicit Arriving(bool& flag) : flag_(flag) { flag_ = true; }
  ~Arriving() { flag_ = false; }
  Arriving(const Arriving&) = delete;
  Arriving& operator=(const Arriving&) = delete;

 private:
  bool& flag_;
};

// Fills in only the per-class counters; the other fields, such as HasFile, keep their defaults, so
// a caller that needs them must carry them over itself, as Row does.
PictureCounts TableCounts(const MarkerTable& table) {
  PictureCounts counts;
  for (int c = 0; c < kClassCount; ++c)
    counts.Counts[static_cast<std::size_t>(c)] = table.Counter(static_cast<MarkerClass>(c));
  return counts;
}

}  // namespace

// The order matters. The lock file lies in the write folder, so that folder is prepared first, and
// without it there is no lock at all. ReadOnly() looks at the lock, so the keeper is told about
// writing only afterwards. Subscribing comes last: the destructor does not run when a constructor
// throws, so a failed listing must not leave this object registered with the document.
FolderSession::FolderSession(Document& document, BackgroundWork& work, const std::string& folder, WriteReport report,
                             std::string stateRoot)
    : document_(document),
      work_(work),
      places_(folder, stateRoot.empty() ? StateRoot() : std::move(stateRoot)),
      keeper_(std::move(report)) {
  pictures_ = ListFolderPictures(places_.Folder());
  if (places_.PrepareWriteFolder() == 0) lock_ = std::make_unique<FolderLock>(places_.LockFile());
  keeper_.SetWriting(!ReadOnly());
  if (const auto file = places_.StateFileToRead()) {
    try {
      state_ = ReadFolderState(*file);
    } catch (const Error&) {
      // A state that cannot be read costs the marks and names, not the count;
      // it is written anew from what this session knows.
    }
  }
  rows_.reserve(pictures_.size());
  for (const std::string& name : pictures_) {
    PictureRow row;
    row.Name = name;
    row.Visited = state_.Visited.contains(name);
    rows_.push_back(std::move(row));
  }
  document_.Subscribe(*this);
}

// The background count works on its own copies and can be cancelled without waiting for it. End
// still reads the document's markers, so it runs before the session unsubscribes.
FolderSession::~FolderSession() {
  if (countsTicket_) countsTicket_->Cancel();
  try {
    End();
  } catch (...) {
    // End reports its failures through the write report; nothing is left to tell.
  }
  document_.Unsubscribe(*this);
}

std::string FolderSession::PicturePath(std::size_t index) const {
  std::string path = places_.Folder();
  // Keeps the root folder from giving a double slash: "/" and "a.png" become "/a.png", "/data" and
  // "a.png" become "/data/a.png". DocumentChanged compares this text with the document's image
  // name, so the spelling has to stay the same everywhere.
  if (path.back() != '/') path += '/';
  return path + rows_.at(index).Name;
}

std::optional<std::size_t> FolderSession::IndexOf(const std::string& name) const {
  // A binary search, right only while pictures_ is sorted by NaturalLess. lower_bound gives the
  // first name not less than the one sought, which may be a different name, hence the comparison
  // that follows.
  const auto it = std::lower_bound(pictures_.begin(), pictures_.end(), name,
                                   [](const std::string& a, const std::string& b) { return NaturalLess(a, b); });
  if (it == pictures_.end() || *it != name) return std::nullopt;
  return static_cast<std::size_t>(it - pictures_.begin());
}

std::size_t FolderSession::StartIndex() const {
  if (!state_.Last.empty())
    if (const auto index = IndexOf(state_.Last)) return *index;
  return 0;
}

std::optional<std::size_t> FolderSession::NextIndex() const {
  // With picture 4 shown the search begins at 5; with none shown it begins at 0, so Next then
  // leads to the first readable picture.
  const std::size_t from = current_ ? *current_ + 1 : 0;
  for (std::size_t i = from; i < rows_.size(); ++i)
    if (!rows_[i].Unreadable) return i;
  return std::nullopt;
}

std::optional<std::size_t> FolderSession::PreviousIndex() const {
  if (!current_) return std::nullopt;
  // The index is unsigned, so it is tested before it is lowered: from 2 the body sees 1 and then
  // 0, and from 0 it does not run at all.
  for (std::size_t i = *current_; i-- > 0;)
    if (!rows_[i].Unreadable) return i;
  return std::nullopt;
}

std::string FolderSession::Notice() const {
  // The cases go from the most to the least severe. A missing lock object means the write folder
  // could not be prepared, and it has to be ruled out before the lock is asked anything.
  if (!lock_) {
    return "The folder cannot be written and its markers cannot be kept in " + places_.StateFolder() +
           ": nothing is saved in this window";
  }
  if (!lock_->Held()) {
    if (lock_->HeldElsewhere())
      return "Another window has this folder open: it is shown read-only here and nothing is saved";
    return "The folder's lock file " + places_.LockFile() + " cannot be opened: nothing is saved in this window";
  }
  if (places_.InStateFolder()) return "The folder cannot be written: its markers are kept in " + places_.StateFolder();
  return {};
}

// Runs while the keeper's target is still the picture being left, so its markers go to the right
// file; Show sets the new target only later. Swapping in an empty history moves the old one to the
// shelf under the picture's name. Marking the row Known keeps TakeCounts from replacing these
// counts with older ones from the file.
void FolderSession::Leave() {
  if (!current_) return;
  const std::size_t index = *current_;
  Arriving arriving(arriving_);
  keeper_.WriteNow(document_.Markers());
  if (index < rows_.size()) {
    rows_[index].Counts = TableCounts(document_.Markers());
    rows_[index].Known = true;
    shelf_.Put(rows_[index].Name, document_.SwapHistory(UndoHistory()));
  }
  current_.reset();
}

// The picture is decoded before Show is called, so a file that cannot be read throws while the
// current picture, its markers and its history are still in place.
void FolderSession::GoTo(std::size_t index, std::optional<Picture> decoded, ProgressSink* progress) {
  // Indexes count from 0 and the message from 1: index 7 is reported as picture number 8.
  if (index >= rows_.size()) throw Error("The folder has no picture number " + std::to_string(index + 1));
  const std::string path = PicturePath(index);
  Picture picture;
  if (decoded) {
    picture = std::move(*decoded);
  } else {
    try {
      OpenImageInto(picture, path, progress);
    } catch (const Error& e) {
      MarkUnreadable(index, e.what());
      throw;
    }
  }
  Show(index, [&] { document_.InstallImage(path, std::move(picture)); });
}

void FolderSession::MarkUnreadable(std::size_t index, const std::string& message) {
  if (index >= rows_.size()) return;
  rows_[index].Unreadable = true;
  rows_[index].UnreadableMessage = message;
}

void FolderSession::Show(std::size_t index, const std::function<void()>& install) {
  if (index >= rows_.size()) throw Error("The folder has no picture number " + std::to_string(index + 1));
  // Must come before install, which replaces the markers and history that Leave hands over and
  // shelves.
  Leave();
  PictureRow& row = rows_[index];
  const std::string name = row.Name;
  // While this guard lives, DocumentChanged and BeforeDiscard return at once, so neither
  // installing the picture nor loading its markers counts as an edit or as another picture coming
  // in.
  Arriving arriving(arriving_);
  install();
  current_ = index;
  row.Unreadable = false;
  row.UnreadableMessage.clear();
  row.Visited = true;
  state_.Visited.insert(name);
  state_.Last = name;
  const std::string target = places_.MarkerFileToWrite(name);
  keeper_.SetTarget(target);
  // The fresh history holds the clearing of the picture left; the picture
  // arrived at brings back its own instead.
  UndoHistory kept = shelf_.Take(name);
  // A marker file that fails to load is remembered here and thrown only at the end, so that
  // history, shelf and state are settled for the picture now shown.
  std::exception_ptr failure;
  if (const auto unwritten = keeper_.Unwritten(target)) {
    // Handed to the writer and not in the file yet (or failed to reach it):
    // these are the picture's markers, and they are to be written again.
    document_.LoadSavedMarkers(*unwritten);
    // Called directly because DocumentChanged ignores the load while the guard is set; without it
    // these markers would not be due for another write.
    keeper_.Changed();
  } else if (const auto file = places_.MarkerFileToRead(name)) {
    try {
      document_.LoadSavedMarkers(*file);
    } catch (const Error&) {
      failure = std::current_exception();
      kept = UndoHistory();  // its steps fit markers the table does not hold
      row.Counts = {};
      // The row tells a file that exists but failed from a picture without one. Known is set as
      // well, so a background result does not overwrite this.
      row.Counts.HasFile = row.Counts.Failed = true;
      row.Known = true;
    }
  }
  // Replaces whatever history installing and loading produced, which is why Undo cannot take back
  // the load. A picture without shelved steps should start with an empty history.
  document_.SwapHistory(std::move(kept));
  shelf_.Fit(document_.History().Bytes());
  SaveState();
  if (failure) std::rethrow_exception(failure);
}

// Does not reset the current picture, so counting can go on afterwards. The state is handed over
// before Flush, so that the wait covers it along with the markers.
void FolderSession::End() {
  if (current_) {
    keeper_.WriteNow(document_.Markers());
    rows_[*current_].Counts = TableCounts(document_.Markers());
    rows_[*current_].Known = true;
  }
  SaveState();
  keeper_.Flush();
}

std::optional<MarkerKeeper::Clock::duration> FolderSession::DueIn(MarkerKeeper::Clock::time_point now) const {
  return keeper_.DueIn(now);
}

void FolderSession::WriteDue(MarkerKeeper::Clock::time_point now) { keeper_.WriteDue(document_.Markers(), now); }

void FolderSession::SetNames(const ClassNames& names) {
  state_.Names = names;
  SaveState();
}

bool FolderSession::SetSetting(std::string_view key, std::string value) {
  if (!state_.SetSetting(key, std::move(value))) return false;
  SaveState();
  return true;
}

void FolderSession::SaveState() {
  // In a read-only session the state still changes in memory, so names and settings apply in this
  // window but are not written.
  if (!ReadOnly()) keeper_.WriteState(places_.StateFileToWrite(), state_);
}

void FolderSession::DocumentChanged(const DocumentChange& change) {
  if (arriving_) return;
  // The document's image name decides whether the session keeps its hold: the same picture
  // restored onto itself stays current, a different one ends it. Clearing the target keeps later
  // edits out of the former picture's marker file.
  if (current_ && change.Picture && document_.ImageName() != PicturePath(*current_)) {
    // Another picture came in by Open image or Restore: what is counted
    // now belongs to no picture of the folder.
    keeper_.SetTarget({});
    current_.reset();
    return;
  }
  if (current_ && (change.MarkersChanged() || change.CountersChanged())) keeper_.Changed();
  if (change.History) shelf_.Fit(document_.History().Bytes());
}

// The markers must be handed over now, while the table still holds them. The current picture is
// not reset here, because only the change that follows shows whether another picture came in;
// DocumentChanged decides that.
void FolderSession::BeforeDiscard() {
  if (arriving_ || !current_) return;
  keeper_.WriteNow(document_.Markers());
  rows_[*current_].Counts = TableCounts(document_.Markers());
  rows_[*current_].Known = true;
}

void FolderSession::ReadCountsAhead(CountsReady ready) {
  if (countsTicket_) countsTicket_->Cancel();
  auto result = std::make_shared<FolderCountsResult>();
  // Each read gets a new number, and TakeCounts accepts only the latest: after a second call, a
  // late result numbered 1 no longer matches 2 and is dropped, even if its job finished before the
  // cancel reached it.
  result->Generation = ++generation_;
  result->Pictures = pictures_;
  countsTicket_ =
      work_.Post(WorkPriority::Ahead, [result, places = places_, ready = std::move(ready)](const WorkTicket& ticket) {
        result->Counts.reserve(result->Pictures.size());
        for (const std::string& name : result->Pictures) {
          if (ticket.Cancelled()) return;
          const auto file = places.MarkerFileToRead(name);
          // A picture without a marker file still adds an entry, because Counts and Pictures are
          // matched by position.
          result->Counts.push_back(file ? CountMarkerFile(*file) : PictureCounts{});
        }
        if (ready) ready(result);
      });
}

bool FolderSession::TakeCounts(const FolderCountsResult& result) {
  if (result.Generation != generation_ || result.Counts.size() != result.Pictures.size()) return false;
  // Matched by name, not index, since a rescan may have moved, added or dropped rows after the
  // read began. The keys are views into result.Pictures, which outlives this map.
  std::unordered_map<std::string_view, std::size_t> byName;
  byName.reserve(result.Pictures.size());
  for (std::size_t i = 0; i < result.Pictures.size(); ++i) byName.emplace(result.Pictures[i], i);
  for (PictureRow& row : rows_) {
    // What the session learnt itself (a picture left, a file that failed
    // to load) is newer than a file that may not be written yet.
    if (row.Known) continue;
    const auto found = byName.find(row.Name);
    if (found == byName.end()) continue;
    row.Counts = result.Counts[found->second];
    row.Known = true;
  }
  return true;
}

PictureRow FolderSession::Row(std::size_t index) const {
  PictureRow row = rows_.at(index);
  if (current_ && *current_ == index) {
    // The live table does not know whether a marker file exists, so that flag is carried over from
    // the stored row.
    const bool hasFile = row.Counts.HasFile;
    row.Counts = TableCounts(document_.Markers());
    row.Counts.HasFile = hasFile;
    row.Known = true;
  }
  return row;
}

std::array<std::uint64_t, kClassCount> FolderSession::Totals() const {
  std::array<std::uint64_t, kClassCount> totals{};
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    // The shown picture's stored counts may be stale, so it is skipped here and its live counters
    // are added below. With stored counts of 5 and 3 elsewhere, and 2 stored but 4 live for the
    // shown one, the total is 12.
    if (current_ && *current_ == i) continue;
    for (int c = 0; c < kClassCount; ++c)
      totals[static_cast<std::size_t>(c)] += rows_[i].Counts.Counts[static_cast<std::size_t>(c)];
  }
  if (current_)
    for (int c = 0; c < kClassCount; ++c)
      totals[static_cast<std::size_t>(c)] += document_.Markers().Counter(static_cast<MarkerClass>(c));
  return totals;
}

RescanResult FolderSession::Rescan() {
  std::vector<std::string> listing;
  try {
    listing = ListFolderPictures(places_.Folder(), false);
  } catch (const Error&) {
    // An empty result reports no change, so a folder that is briefly unreachable does not empty
    // the list.
    return {};
  }
  return ApplyListing(std::move(listing));
}

RescanResult FolderSession::ApplyListing(std::vector<std::string> listing) {
  RescanResult result;
  std::unordered_map<std::string, std::size_t> old;
  old.reserve(rows_.size());
  for (std::size_t i = 0; i < rows_.size(); ++i) old.emplace(rows_[i].Name, i);
  // Copied before the rows are moved out below, which would leave the name in rows_ unusable.
  const std::string currentName = current_ ? rows_[*current_].Name : std::string();
  // The picture shown stays while it is shown, deleted or not: its markers
  // are still counted on and still written.
  if (current_ && !std::binary_search(listing.begin(), listing.end(), currentName,
                                      [](const std::string& a, const std::string& b) { return NaturalLess(a, b); })) {
    // Inserted at its sorted place, not appended, since IndexOf searches this list by halves.
    listing.insert(std::upper_bound(listing.begin(), listing.end(), currentName,
                                    [](const std::string& a, const std::string& b) { return NaturalLess(a, b); }),
                   currentName);
  }
  std::vector<PictureRow> rows;
  rows.reserve(listing.size());
  // Notes which old rows were moved into the new list. Only those left unmarked still hold their
  // names, and they are the ones reported as gone.
  std::vector<bool> kept(rows_.size(), false);
  for (const std::string& name : listing) {
    const auto found = old.find(name);
    if (found != old.end()) {
      kept[found->second] = true;
      rows.push_back(std::move(rows_[found->second]));
    } else {
      result.Appeared.push_back(name);
      PictureRow row;
      row.Name = name;
      row.Visited = state_.Visited.contains(name);
      rows.push_back(std::move(row));
    }
  }
  for (std::size_t i = 0; i < kept.size(); ++i)
    if (!kept[i]) result.Gone.push_back(rows_[i].Name);
  if (!result.Changed()) {
    // Nothing moved: the rows go back where they were.
    for (std::size_t i = 0; i < rows.size(); ++i) rows_[i] = std::move(rows[i]);
    return result;
  }
  rows_ = std::move(rows);
  pictures_ = std::move(listing);
  // The index may have shifted: a shown picture at 2 moves to 3 when one new name sorts before it.
  // The name is sure to be found, as it was added above if the listing lacked it.
  if (current_) current_ = IndexOf(currentName);
  return result;
}

FolderSheetSource FolderSession::SheetSource(std::vector<std::optional<PictureCounts>>& known) const {
  known.assign(rows_.size(), std::nullopt);
  for (std::size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].Known) known[i] = rows_[i].Counts;
  FolderSheetSource source;
  source.Places = &places_;
  source.Pictures = pictures_;
  source.State = &state_;
  source.Live = current_;
  source.LiveTable = &document_.Markers();
  source.Known = known;
  // Lets the sheets see markers handed to the writer that are not in their file yet. This function
  // and the pointers above refer to the session's own members, so the source must not be used
  // after the session is gone.
  source.Unwritten = [this](const std::string& picture) {
    return keeper_.Unwritten(places_.MarkerFileToWrite(picture));
  };
  return source;
}

void FolderSession::ExportCounts(const std::string& path) const {
  // Declared before the source and kept until the sheet is written, since the source is built from
  // it.
  std::vector<std::optional<PictureCounts>> known;
  const FolderSheetSource source = SheetSource(known);
  WriteSheetFile(
      path, [&](const CsvOutput& out) { WriteCountsCsv(source, out); }, FileWait::Refused);
}

void FolderSession::ExportPoints(const std::string& path) const {
  std::vector<std::optional<PictureCounts>> known;
  const FolderSheetSource source = SheetSource(known);
  WriteSheetFile(
      path, [&](const CsvOutput& out) { WritePointsCsv(source, out); }, FileWait::Refused);
}

}  // namespace punctara
