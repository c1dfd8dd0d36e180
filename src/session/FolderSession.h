// A folder counted picture by picture: the listing, each picture's markers
// kept in its marker file without a save step, the undo history of every
// picture for the run, the visited marks and class names kept with the
// folder, and the counts of every picture. Drives the one Document the
// window shows; holds no Qt, so it is tested on its own.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/BackgroundWork.h"
#include "common/Progress.h"
#include "document/Document.h"
#include "history/HistoryShelf.h"
#include "image/Picture.h"
#include "session/FolderCsv.h"
#include "session/FolderLock.h"
#include "session/FolderPlaces.h"
#include "session/FolderState.h"
#include "session/MarkerKeeper.h"
#include "session/PictureCounts.h"

namespace punctara {

// One picture of the listing as the counts panel shows it.
struct PictureRow {
  std::string Name;  // relative to the folder
  // Its counts: the live table's for the picture shown, else its marker
  // file's once read (Known false until then).
  PictureCounts Counts;
  bool Known = false;
  bool Visited = false;
  // The picture could not be opened this run: Next and Previous go past it.
  bool Unreadable = false;
  std::string UnreadableMessage;
};

// What a rescan found.
struct RescanResult {
  std::vector<std::string> Appeared;
  std::vector<std::string> Gone;
  bool Changed() const { return !Appeared.empty() || !Gone.empty(); }
};

class FolderSession : private DocumentObserver {
 public:
  // Called on the writer's thread with the first failure of the marker files'
  // writes (once until one succeeds) and with "" when they work again.
  using WriteReport = MarkerKeeper::StateReport;
  // Called on a worker thread when the counts read in the background are
  // ready; the window hands the result over to its own thread and gives it to
  // TakeCounts there.
  using CountsReady = std::function<void(std::shared_ptr<const FolderCountsResult>)>;

  // Opens `folder` (made absolute): lists its pictures, takes the folder's
  // lock (read-only without it) and reads the session's state. The document
  // is not touched until GoTo. Throws Error when the folder cannot be read or
  // holds no picture; nothing changes then. `stateRoot` empty: StateRoot().
  FolderSession(Document& document, BackgroundWork& work, const std::string& folder, WriteReport report = {},
                std::string stateRoot = {});
  // As End, without throwing.
  ~FolderSession() override;
  FolderSession(const FolderSession&) = delete;
  FolderSession& operator=(const FolderSession&) = delete;

  const std::string& Folder() const { return places_.Folder(); }
  const FolderPlaces& Places() const { return places_; }
  std::size_t Count() const { return rows_.size(); }
  const std::vector<PictureRow>& Rows() const { return rows_; }
  // The full name of picture `index`.
  std::string PicturePath(std::size_t index) const;
  std::optional<std::size_t> IndexOf(const std::string& name) const;
  // The picture shown, once GoTo has shown one.
  std::optional<std::size_t> Current() const { return current_; }
  // Where the session starts: the picture open last when it is still there,
  // else the first.
  std::size_t StartIndex() const;
  // The neighbours Next and Previous go to, past unreadable pictures; none at
  // the end.
  std::optional<std::size_t> NextIndex() const;
  std::optional<std::size_t> PreviousIndex() const;

  // Another window holds the folder: this session writes nothing.
  bool ReadOnly() const { return !lock_ || !lock_->Held(); }
  // Whether the marker files go to the state folder.
  bool InStateFolder() const { return places_.InStateFolder(); }
  // What the window tells once in status panel 0 when the session opens:
  // read-only, or where the marker files go; empty when neither applies.
  std::string Notice() const;

  // A picture the document shows by other means (Open image, Restore
  // markers onto its own picture) ends the session's hold on the document:
  // the markers of the session's picture are handed over before they are
  // discarded, and nothing counted on the other picture goes into a marker
  // file of the folder; Current() is then empty until the next GoTo.
  //
  // Leaves the picture shown (its markers handed to the writer when they
  // changed, its undo history shelved) and shows picture `index`: `decoded`
  // when the caller has it already, else the file is read
  // here, with `progress`. Its marker file is then loaded into the empty
  // table, a step Undo does not take back, and its undo history comes back.
  // Throws Error when the picture cannot be read: the row is marked
  // unreadable and the picture shown stays as it was. Throws IoError when its
  // marker file cannot be read: the picture is shown with an empty table, and
  // its file is not written until the markers change.
  void GoTo(std::size_t index, std::optional<Picture> decoded = std::nullopt, ProgressSink* progress = nullptr);
  // The same with the picture put into the document by `install`, which does
  // what Open image does (Document::InstallImage, or the window's open of a
  // picture still arriving) and is called once the picture shown has been
  // left. The caller has found already that the picture opens (MarkUnreadable
  // otherwise); `install` throws only what leaves the document as it was.
  void Show(std::size_t index, const std::function<void()>& install);
  // The picture could not be read: its row says so with `message`, and Next
  // and Previous go past it.
  void MarkUnreadable(std::size_t index, const std::string& message);
  // Writes the shown picture's markers when they changed and the state, and
  // waits for every write. The session stays usable (Exit calls it; the
  // destructor too). Throws nothing: failures reach WriteReport.
  void End();

  // Returns once every write handed over so far is done (the window does not
  // wait; tests and End do).
  void Flush() { keeper_.Flush(); }

  // The autosave's clock: how long until WriteDue should run, none while no
  // change waits; WriteDue hands the markers over once a second has passed.
  std::optional<MarkerKeeper::Clock::duration> DueIn(MarkerKeeper::Clock::time_point now) const;
  void WriteDue(MarkerKeeper::Clock::time_point now);
  // Whether the last write failed.
  bool WriteFailed() const { return keeper_.Failed(); }

  // The class names and display choices kept with the folder.
  const ClassNames& Names() const { return state_.Names; }
  void SetNames(const ClassNames& names);
  std::string Setting(std::string_view key) const { return state_.Setting(key); }
  bool SetSetting(std::string_view key, std::string value);

  // Reads the counts of every picture's marker file in the background
  // (WorkPriority::Ahead); `ready` receives them on the worker's thread.
  // A read started before is cancelled.
  void ReadCountsAhead(CountsReady ready);
  // Takes over a result of ReadCountsAhead in one step (on the window's
  // thread); a result for an older listing or read is dropped. Returns
  // whether it was taken.
  bool TakeCounts(const FolderCountsResult& result);
  // The row of picture `index`, the shown one's counts from the live table.
  PictureRow Row(std::size_t index) const;
  // The sum over every row.
  std::array<std::uint64_t, kClassCount> Totals() const;

  // Lists the folder again: pictures that appeared join in natural order,
  // pictures that went leave (the shown one stays while it is shown; no
  // marker file is ever removed). A folder that cannot be read now changes
  // nothing. Counts of new pictures are read on the next ReadCountsAhead.
  RescanResult Rescan();
  // The same with a listing made elsewhere (off the window's thread, by
  // ListFolderPictures(folder, false): in natural order).
  RescanResult ApplyListing(std::vector<std::string> listing);

  // Export counts and Export points: the sheets of WriteCountsCsv and
  // WritePointsCsv, through the safe write, with the live table for the
  // picture shown. Throws IoError.
  void ExportCounts(const std::string& path) const;
  void ExportPoints(const std::string& path) const;
  // The source the two sheets are made from (for a caller with its own output).
  FolderSheetSource SheetSource(std::vector<std::optional<PictureCounts>>& known) const;

 private:
  void DocumentChanged(const DocumentChange& change) override;
  void BeforeDiscard() override;
  void Leave();
  void SaveState();

  Document& document_;
  BackgroundWork& work_;
  FolderPlaces places_;
  std::unique_ptr<FolderLock> lock_;
  FolderState state_;
  std::vector<std::string> pictures_;
  std::vector<PictureRow> rows_;
  std::optional<std::size_t> current_;
  MarkerKeeper keeper_;
  HistoryShelf shelf_;
  bool arriving_ = false;  // the document's changes are the session's own
  std::uint64_t generation_ = 0;
  std::shared_ptr<WorkTicket> countsTicket_;
};

}  // namespace punctara
