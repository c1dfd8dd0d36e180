// The document every command works on: the picture, the image control's
// rectangle (Image1), the marker table, the marker size and the current class.
// The window and the batch tool carry out their commands through it, and it
// tells every observer once per command what changed.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "common/FileWait.h"
#include "common/Progress.h"
#include "history/UndoableTable.h"
#include "image/DisplayMapping.h"
#include "image/DisplayTable.h"
#include "image/MarkerLook.h"
#include "image/Picture.h"
#include "image/SampleHistogram.h"
#include "interaction/MarkerEditor.h"
#include "model/MarkerTable.h"

namespace punctara {

// What one command changed, so that an observer's work can follow its size.
struct DocumentChange {
  // Counters with a new value, by class ordinal.
  std::array<bool, kClassCount> Counters{};
  // The picture's pixels were replaced or drawn over.
  bool Picture = false;
  // Image1's width or height changed.
  bool Extent = false;
  // Table positions FirstMarker..LastMarker may differ in place, size or
  // class; positions before FirstMarker did not change. LastMarker counts in
  // the longer of the table before and after the command, so removed
  // positions are included. FirstMarker is 0 when no marker changed.
  std::int32_t FirstMarker = 0;
  std::int32_t LastMarker = 0;
  // The number of markers before the command.
  std::int32_t CountBefore = 0;
  // The marker size in force changed (typed, or put back by Undo or Redo).
  bool MarkerSize = false;
  // What Undo and Redo would do changed.
  bool History = false;
  // The display mapping changed (set, or reset by another picture).
  bool Display = false;

  bool MarkersChanged() const { return FirstMarker != 0; }
  bool CountersChanged() const;
  bool Empty() const {
    return !Picture && !Extent && !MarkersChanged() && !CountersChanged() && !MarkerSize && !History && !Display;
  }
};

class DocumentObserver {
 public:
  virtual ~DocumentObserver() = default;
  // Called once at the end of each command that changed anything.
  virtual void DocumentChanged(const DocumentChange& change) = 0;
  // The markers present are about to be discarded or replaced (Clear all,
  // Open image, Restore markers) or appended to by an import: an observer that
  // keeps them somewhere does so now, before the command goes on.
  virtual void BeforeDiscard() {}
};

class Document : public MarkerEditor {
 public:
  // The image control's size until a picture with both sides above 0 is shown.
  static constexpr ImageExtent kLayoutExtent{625, 385};
  static constexpr std::int32_t kStartMarkerSize = 20;

  explicit Document(std::int32_t markerSize = kStartMarkerSize, ImageExtent image1 = kLayoutExtent);
  ~Document() override;
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  // Observers are told in the order they subscribed. An observer unsubscribes
  // before it goes.
  void Subscribe(DocumentObserver& observer);
  void Unsubscribe(DocumentObserver& observer);

  // Open image: loads the file into the picture (see OpenImageInto), Image1
  // follows the picture and the table is cleared. Throws Error.
  void OpenImage(const std::string& path, ProgressSink* progress = nullptr);
  // What Open image does once its file is read, with a picture decoded
  // already (ahead, off the window's thread): the picture becomes
  // `picture`, Image1 follows it, the image name becomes `path` and the
  // table is cleared as Open image clears it (Undo puts the markers back);
  // one notification.
  void InstallImage(const std::string& path, Picture picture);

  // Open image of a picture still being decoded. BeginOpenImage does at once
  // everything Open image does (Image1 takes `extent`, the table is cleared,
  // the name is kept, one notification) with `shown`, the rows decoded so
  // far, as the picture. ShowMoreRows puts the grown rows in place without a
  // notification (the view repaints them). EndOpenImage puts the finished
  // picture in place; FailOpenImage puts back what the document held before
  // BeginOpenImage (the picture, Image1, the markers, the name and the undo
  // history), as a failed Open image leaves it.
  void BeginOpenImage(const std::string& path, Bitmap shown, ImageExtent extent);
  void ShowMoreRows(Bitmap shown);
  void EndOpenImage(Picture picture);
  void FailOpenImage();
  // Whether an open begun is neither ended nor failed.
  bool OpeningImage() const { return before_.has_value(); }
  // Open mask bitmap: lays a BMP over the picture. A name that is not a BMP
  // loads nothing and returns false. Throws Error.
  bool OpenMask(const std::string& path, ProgressSink* progress = nullptr);
  // Puts a bitmap into the picture as a command of its own.
  void ReplacePicture(Bitmap bitmap);
  // Whether the file commands may wait on a FIFO or device (the batch tool's
  // way, the default) or refuse what would make them wait (the window's).
  void SetFileWait(FileWait wait) { wait_ = wait; }

  // Import markers: appends the markers of a text file. Throws IoError; the
  // markers read before a failure stay, and make one undoable step. Returns
  // how many marker lines found the table full and placed nothing.
  std::uint64_t ImportMarkers(const std::string& path, ProgressSink* progress = nullptr);
  // A picture's saved state: the markers of a marker text file put into the
  // table in place of its markers (empty on arriving at a picture) as one
  // change that Undo does not take back; the undo history is kept. The file
  // is one the program keeps: a link in its place is not followed. Throws
  // IoError with the import's message; the table is then left as it was
  // (empty on arriving) and nothing is recorded.
  void LoadSavedMarkers(const std::string& path);
  // The same from markers kept in memory (written out but not yet in the
  // file): each takes its class and centre, as the file would give them back.
  void LoadSavedMarkers(std::span<const Marker> saved);
  // Restore markers: the markers of a kept set (a marker text file) in place
  // of all markers, on the picture they were counted on, `imageName` (empty:
  // the image area before any picture). When that is not the picture open it
  // is opened first; opening and restoring are one undoable step, whose undo
  // puts the markers back as Open image's does. Nothing changes when the file
  // or the picture cannot be read, or when a marker lies outside the picture
  // (a picture replaced by a smaller one since): a restored set is never
  // moved to fit. Throws Error.
  void RestoreMarkers(const std::string& path, const std::string& imageName, ProgressSink* progress = nullptr);
  // Export markers to a text file. Throws IoError.
  void ExportMarkers(const std::string& path) const;
  // Save image: the picture with the markers drawn in, as BMP or JPEG.
  void SaveImage(const std::string& path, ProgressSink* progress = nullptr) const;
  // Save markers as a bitmap: the markers on white, Image1's size, as BMP.
  // The caller checks the name first with MarkerBitmapNameProblem.
  void SaveMarkerBitmap(const std::string& path, ProgressSink* progress = nullptr) const;
  // Clear all.
  void ClearMarkers();
  // A new marker size: every marker takes it around its centre.
  void ResizeMarkers(std::int32_t size);
  void SetCurrentClass(MarkerClass cls) { currentClass_ = cls; }
  // How markers look on screen and in Save image (Save markers as a bitmap
  // keeps the standard look, whose colours tell the classes by value).
  void SetMarkerLook(const MarkerLook& look) { look_ = look; }
  const MarkerLook& Look() const { return look_; }

  // The display mapping: how the picture's samples are shown on screen and
  // in Save image, as a command of its own. Another picture brings the
  // default back unless the mapping is kept for every picture.
  void SetDisplay(const DisplayMapping& mapping);
  const DisplayMapping& Display() const { return display_; }
  void SetDisplayKept(bool kept) { displayKept_ = kept; }
  bool DisplayKept() const { return displayKept_; }
  // The numbers the mapping comes to on the picture open, in its own units.
  DisplayLevels ShownLevels() const;
  // What the mapping's default comes to on the picture open (the stretch a
  // 16-bit picture was read with, or the bytes as they are).
  DisplayLevels DefaultLevels() const;
  DisplayUnits Units() const;
  // The table the view and Save image run the picture through, or null when
  // the mapping changes nothing.
  const DisplayTable* ShownTable() const { return table_ ? &*table_ : nullptr; }
  // The picture's samples counted in its own units, made on first use after
  // each change of the picture.
  const SampleHistogram& Histogram() const;

  // MarkerEditor: the edits of the pointer, each a command of its own.
  void AddMarker(MarkerClass cls, std::int32_t x, std::int32_t y) override;
  void RemoveMarkerAt(std::int32_t position) override;
  void RemoveLastMarker() override;
  void MoveMarker(std::int32_t position, std::int32_t left, std::int32_t top) override;
  void EndDrag() override;

  // Every change of the markers above is one step that Undo takes back and
  // Redo carries out again; a new change drops the steps Undo took back. The
  // effect names the markers the step put back or took away.
  StepEffect Undo();
  StepEffect Redo();
  const UndoHistory& History() const { return undoable_.History(); }
  // Puts `history` in place of the undo history and returns the one it
  // replaces: the picture left takes its steps along, the picture arrived at
  // brings back its own. The caller gives a history whose steps fit the
  // table as it is. Notifies when what Undo or Redo would do changed.
  UndoHistory SwapHistory(UndoHistory history);

  // The table; a change made on it directly is reported as a command of its
  // own that may have changed every marker, and forgets the undo history,
  // whose steps no longer fit the table.
  MarkerTable& Markers() { return markers_; }
  const MarkerTable& Markers() const { return markers_; }
  Picture& Image1Picture() { return picture_; }
  const Picture& Image1Picture() const { return picture_; }
  ImageExtent Image1Extent() const { return image1_; }
  std::int32_t MarkerSize() const { return markerSize_; }
  // The full name of the image last opened, empty before any.
  const std::string& ImageName() const { return imageName_; }
  // Whether the markers present include some that an undo moved to fit the
  // picture open, which they were not counted on (Undo of Open image onto a
  // smaller picture). Such a table is no count of any picture, so it is not
  // kept for recovery. Ends with the next command that leaves no markers or
  // puts others in place of all of them.
  bool MarkersFitted() const { return fitted_; }
  MarkerClass CurrentClass() const { return currentClass_; }

 private:
  FileWait wait_ = FileWait::Allowed;
  MarkerLook look_;
  DisplayMapping display_;
  bool displayKept_ = false;
  bool deepShown_ = false;  // the table was made for 16-bit samples
  std::optional<DisplayTable> table_;
  mutable std::optional<SampleHistogram> histogram_;
  // Runs one command: what changes inside it, nested commands included, is
  // reported once when the outermost command ends, by failure too; a failure
  // of the command itself wins over one of the report.
  template <typename Body>
  auto RunCommand(Body&& body) -> std::invoke_result_t<Body&>;
  class TableWatch : public MarkerTableObserver {
   public:
    explicit TableWatch(Document& document) : document_(document) {}
    void CounterChanged(MarkerClass cls, std::uint16_t value) override;
    void MarkersChanged() override;

   private:
    Document& document_;
  };

  // Marks positions first..last as changed; kToEnd reaches the end of the
  // longer of the table before and after the command.
  static constexpr std::int32_t kToEnd = -1;
  void NoteMarkers(std::int32_t first, std::int32_t last);
  // What put something into the picture: another picture (its display is
  // reset unless kept), the rest of a picture shown while it arrived, or a
  // drawing over the same picture (a mask).
  enum class PictureEvent { Opened, Completed, DrawnOver };
  // What depends on the picture follows it: the one step after any command
  // that put something into the picture.
  void PictureInstalled(PictureEvent event);
  // The mapping's table follows the mapping and the picture.
  void RefreshDisplay();
  void Notify();
  // Tells the observers that the markers present are about to go.
  void BeforeDiscard();
  // Notes the table positions an undo or redo changed.
  void NoteEffect(const StepEffect& effect, std::int32_t countBefore);
  StepContext HistoryContext();

  // What an open still decoding replaced, to be put back if it fails.
  struct BeforeOpen {
    punctara::Picture Shown;
    ImageExtent Image1;
    std::string Name;
    std::vector<Marker> Markers;
    UndoHistory History;
    bool Fitted = false;
  };
  // The steps of Open image after its picture is in place.
  void ImageOpened(const std::string& path);

  Picture picture_;
  std::optional<BeforeOpen> before_;
  ImageExtent image1_;
  std::int32_t markerSize_;
  MarkerClass currentClass_ = MarkerClass::R;
  MarkerTable markers_;
  UndoableTable undoable_{markers_};
  std::string imageName_;
  bool fitted_ = false;
  TableWatch watch_{*this};
  std::vector<DocumentObserver*> observers_;

  // The change of the command under way.
  int depth_ = 0;
  DocumentChange pending_;
  bool toEnd_ = false;         // the noted range reaches the table's end
  bool tableTouched_ = false;  // the table reported a change
  std::int32_t countBefore_ = 0;
  std::uint64_t historyRevision_ = 0;  // as the observers last heard of it
  bool historySwapped_ = false;        // another history took its place
  bool notifying_ = false;
};

// The message that refuses a marker bitmap name, or nothing for a name that
// can hold one (only a BMP can).
std::optional<std::string> MarkerBitmapNameProblem(const std::string& path);

}  // namespace punctara
