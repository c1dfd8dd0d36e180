// The document's commands and the one notification that closes each.
#include "document/Document.h"

#include <algorithm>
#include <exception>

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
  // made on it directly, outside any command, is complete here.
  if (document_.depth_ == 0) document_.Notify();
}

Document::Document(std::int32_t markerSize, ImageExtent image1)
    : image1_(image1),
      markerSize_(markerSize),
      markers_([this] { return markerSize_; }, [this] { return image1_; }) {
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

void Document::OpenImage(const std::string& path, ProgressSink* progress) {
  Command command(*this);
  OpenImageInto(picture_, path, progress);
  PictureInstalled();
  markers_.ClearMarkers();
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

void Document::ImportMarkers(const std::string& path, ProgressSink* progress) {
  Command command(*this);
  NoteMarkers(markers_.Count() + 1, kToEnd);
  ReadMarkerTextFile(path, markers_, progress);
}

void Document::ExportMarkers(const std::string& path) const { WriteMarkerTextFile(path, markers_); }

void Document::SaveImage(const std::string& path, ProgressSink* progress) const {
  SaveImageFile(path, picture_, markers_.Markers(), progress);
}

void Document::SaveMarkerBitmap(const std::string& path, ProgressSink* progress) const {
  SaveMarkerBitmapFile(path, image1_, markers_.Markers(), progress);
}

void Document::ClearMarkers() {
  Command command(*this);
  markers_.ClearMarkers();
  NoteMarkers(1, kToEnd);
}

void Document::ResizeMarkers(std::int32_t size) {
  Command command(*this);
  markerSize_ = size;
  markers_.ResizeMarkers();
  NoteMarkers(1, kToEnd);
}

void Document::AddMarker(MarkerClass cls, std::int32_t x, std::int32_t y) {
  Command command(*this);
  const std::int32_t count = markers_.Count();
  if (count >= MarkerTable::kCapacity) return;
  markers_.AddMarker(cls, x, y);
  NoteMarkers(count + 1, count + 1);
}

void Document::RemoveMarkerAt(std::int32_t position) {
  Command command(*this);
  const std::int32_t count = markers_.Count();
  if (position < 1 || position > count) return;
  markers_.RemoveMarkerAt(position);
  NoteMarkers(position, count);
}

void Document::RemoveLastMarker() { RemoveMarkerAt(markers_.Count()); }

void Document::MoveMarker(std::int32_t position, std::int32_t left, std::int32_t top) {
  Command command(*this);
  if (position < 1 || position > markers_.Count()) return;
  markers_.MoveMarker(position, left, top);
  NoteMarkers(position, position);
}

std::optional<std::string> MarkerBitmapNameProblem(const std::string& path) {
  const std::string key = ExtensionKey(path);
  if (key == ".BMP") return std::nullopt;
  return "Can not save mask to a " + key + " file";
}

}  // namespace punctara
