// The document's commands and the one notification that closes each.
#include "document/Document.h"

#include <algorithm>
#include <exception>

#include "common/SafeFile.h"
#include "image/ExtensionKey.h"
#include "image/ImageFiles.h"
#include "textio/MarkerTextFile.h"

namespace punctara {

bool DocumentChange::CountersChanged() const {
  return std::any_of(Counters.begin(), Counters.end(), [](bool c) { return c; });
}

// Brackets one command: what changes inside it, nested commands included, is
// reported once when the outermost command ends, by failure too.
class Document::Command {
 public:
  explicit Command(Document& document) : document_(document), uncaught_(std::uncaught_exceptions()) {
    ++document_.depth_;
  }
  ~Command() noexcept(false) {
    if (--document_.depth_ != 0) return;
    if (std::uncaught_exceptions() > uncaught_) {
      try {
        document_.Notify();
      } catch (...) {
        // The failure already on its way is the one to report.
      }
    } else {
      document_.Notify();
    }
  }
  Command(const Command&) = delete;
  Command& operator=(const Command&) = delete;

 private:
  Document& document_;
  int uncaught_;
};

void Document::TableWatch::CounterChanged(MarkerClass cls, std::uint16_t) {
  document_.pending_.Counters[static_cast<std::size_t>(Ordinal(cls))] = true;
}

void Document::TableWatch::MarkersChanged() {
  document_.tableTouched_ = true;
  // The table changes its markers last in each of its operations, so a change
  // made on it directly, outside any command, is complete here. The history's
  // steps would no longer fit the table.
  if (document_.depth_ == 0) {
    document_.undoable_.ForgetHistory();
    document_.Notify();
  }
}

Document::Document(std::int32_t markerSize, ImageExtent image1)
    : image1_(image1), markerSize_(markerSize), markers_([this] { return markerSize_; }, [this] { return image1_; }) {
  markers_.SetObserver(&watch_);
}

Document::~Document() { markers_.SetObserver(nullptr); }

void Document::Subscribe(DocumentObserver& observer) { observers_.push_back(&observer); }

void Document::Unsubscribe(DocumentObserver& observer) {
  const auto it = std::find(observers_.begin(), observers_.end(), &observer);
  if (it == observers_.end()) return;
  // While observers are being told, the list keeps its places.
  if (notifying_) {
    *it = nullptr;
  } else {
    observers_.erase(it);
  }
}

void Document::NoteMarkers(std::int32_t first, std::int32_t last) {
  if (last == kToEnd) {
    toEnd_ = true;
    last = first;
  }
  if (pending_.FirstMarker == 0) {
    pending_.FirstMarker = first;
    pending_.LastMarker = last;
  } else {
    pending_.FirstMarker = std::min(pending_.FirstMarker, first);
    pending_.LastMarker = std::max(pending_.LastMarker, last);
  }
}

void Document::Notify() {
  DocumentChange change = pending_;
  const std::int32_t count = markers_.Count();
  change.CountBefore = countBefore_;
  if (!tableTouched_) {
    change.FirstMarker = change.LastMarker = 0;
  } else {
    const std::int32_t longer = std::max(countBefore_, count);
    if (change.FirstMarker == 0) {
      // A change made on the table directly says nothing of which markers.
      change.FirstMarker = 1;
      change.LastMarker = longer;
    } else if (toEnd_) {
      change.LastMarker = std::max(change.LastMarker, longer);
    }
    if (change.LastMarker < change.FirstMarker || longer == 0) change.FirstMarker = change.LastMarker = 0;
  }
  change.History = undoable_.History().Revision() != historyRevision_;
  historyRevision_ = undoable_.History().Revision();
  pending_ = {};
  toEnd_ = false;
  tableTouched_ = false;
  countBefore_ = count;
  if (change.Empty()) return;

  notifying_ = true;
  try {
    for (std::size_t i = 0; i < observers_.size(); ++i)
      if (observers_[i]) observers_[i]->DocumentChanged(change);
  } catch (...) {
    notifying_ = false;
    std::erase(observers_, nullptr);
    throw;
  }
  notifying_ = false;
  std::erase(observers_, nullptr);
}

void Document::PictureInstalled() {
  pending_.Picture = true;
  // The image control sizes itself to a picture only when both sides are above 0.
  const Bitmap& bitmap = picture_.Peek();
  if (bitmap.Width() > 0 && bitmap.Height() > 0 &&
      (bitmap.Width() != image1_.Width || bitmap.Height() != image1_.Height)) {
    image1_ = {bitmap.Width(), bitmap.Height()};
    pending_.Extent = true;
  }
}

void Document::BeforeDiscard() {
  if (markers_.Count() == 0) return;
  for (std::size_t i = 0; i < observers_.size(); ++i)
    if (observers_[i]) observers_[i]->BeforeDiscard();
}

void Document::OpenImage(const std::string& path, ProgressSink* progress) {
  Command command(*this);
  OpenImageInto(picture_, path, progress);
  PictureInstalled();
  // Undo puts the markers back onto the new picture, limited to it.
  BeforeDiscard();
  imageName_ = path;
  undoable_.ClearMarkers(StepKind::OpenImage);
  NoteMarkers(1, kToEnd);
}

bool Document::OpenMask(const std::string& path, ProgressSink* progress) {
  Command command(*this);
  if (!OpenMaskInto(picture_, image1_, path, progress)) return false;
  PictureInstalled();
  return true;
}

void Document::ReplacePicture(Bitmap bitmap) {
  Command command(*this);
  picture_.Assign(std::move(bitmap));
  PictureInstalled();
}

std::uint64_t Document::ImportMarkers(const std::string& path, ProgressSink* progress) {
  Command command(*this);
  BeforeDiscard();
  NoteMarkers(markers_.Count() + 1, kToEnd);
  std::uint64_t unplaced = 0;
  undoable_.Import([&] {
    ReadMarkerTextFile(
        path,
        [&](MarkerClass cls, std::int32_t x, std::int32_t y) {
          if (markers_.Count() >= MarkerTable::kCapacity) ++unplaced;
          markers_.AddMarker(cls, x, y);
        },
        progress, wait_);
  });
  return unplaced;
}

void Document::RestoreMarkers(const std::string& path) {
  Command command(*this);
  std::vector<Marker> markers;
  ReadMarkerTextFile(
      path,
      [&](MarkerClass cls, std::int32_t x, std::int32_t y) {
        if (markers.size() < MarkerTable::kCapacity) markers.push_back(PlacedMarker(cls, x, y, markerSize_, image1_));
      },
      nullptr, wait_);
  BeforeDiscard();
  undoable_.ReplaceAll(std::move(markers), StepKind::RestoreMarkers);
  NoteMarkers(1, kToEnd);
}

void Document::ExportMarkers(const std::string& path) const {
  SafeFile file(wait_);
  WriteMarkerTextFile(path, markers_, file);
}

void Document::SaveImage(const std::string& path, ProgressSink* progress) const {
  SaveImageFile(path, picture_, markers_.Markers(), progress, wait_, look_);
}

void Document::SaveMarkerBitmap(const std::string& path, ProgressSink* progress) const {
  SaveMarkerBitmapFile(path, image1_, markers_.Markers(), progress, wait_);
}

void Document::ClearMarkers() {
  Command command(*this);
  BeforeDiscard();
  undoable_.ClearMarkers(StepKind::ClearAll);
  NoteMarkers(1, kToEnd);
}

void Document::ResizeMarkers(std::int32_t size) {
  Command command(*this);
  const std::int32_t before = markerSize_;
  markerSize_ = size;
  pending_.MarkerSize = pending_.MarkerSize || before != size;
  undoable_.ResizeMarkers(before, size);
  NoteMarkers(1, kToEnd);
}

void Document::AddMarker(MarkerClass cls, std::int32_t x, std::int32_t y) {
  Command command(*this);
  const std::int32_t count = markers_.Count();
  if (count >= MarkerTable::kCapacity) return;
  undoable_.AddMarker(cls, x, y);
  NoteMarkers(count + 1, count + 1);
}

void Document::RemoveMarkerAt(std::int32_t position) {
  Command command(*this);
  const std::int32_t count = markers_.Count();
  if (position < 1 || position > count) return;
  undoable_.RemoveMarkerAt(position);
  NoteMarkers(position, count);
}

void Document::RemoveLastMarker() { RemoveMarkerAt(markers_.Count()); }

void Document::MoveMarker(std::int32_t position, std::int32_t left, std::int32_t top) {
  Command command(*this);
  if (position < 1 || position > markers_.Count()) return;
  undoable_.MoveMarker(position, left, top);
  NoteMarkers(position, position);
}

void Document::EndDrag() {
  Command command(*this);
  undoable_.EndDrag();
}

StepContext Document::HistoryContext() {
  StepContext context;
  context.MarkerSize = markerSize_;
  context.Extent = image1_;
  context.SetMarkerSize = [this](std::int32_t size) {
    pending_.MarkerSize = pending_.MarkerSize || size != markerSize_;
    markerSize_ = size;
  };
  return context;
}

void Document::NoteEffect(const StepEffect& effect, std::int32_t countBefore) {
  if (effect.Resized) {
    NoteMarkers(1, kToEnd);
  } else if (effect.First > 0 && (effect.Count > 0 || !effect.Removed.empty())) {
    if (markers_.Count() == countBefore) {
      const auto changed = static_cast<std::int32_t>(std::max(effect.Count, effect.Removed.size()));
      NoteMarkers(effect.First, effect.First + changed - 1);
    } else {
      NoteMarkers(effect.First, kToEnd);
    }
  }
}

StepEffect Document::Undo() {
  Command command(*this);
  const std::int32_t count = markers_.Count();
  const StepEffect effect = undoable_.Undo(HistoryContext());
  NoteEffect(effect, count);
  return effect;
}

StepEffect Document::Redo() {
  Command command(*this);
  const std::int32_t count = markers_.Count();
  const StepEffect effect = undoable_.Redo(HistoryContext());
  NoteEffect(effect, count);
  return effect;
}

std::optional<std::string> MarkerBitmapNameProblem(const std::string& path) {
  const std::string key = ExtensionKey(path);
  if (key == ".BMP") return std::nullopt;
  return "Can not save mask to a " + key + " file";
}

}  // namespace punctara
