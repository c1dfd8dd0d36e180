// The document's commands and the one notification that closes each.
#include "document/Document.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <span>
#include <type_traits>

#include "common/Error.h"
#include "common/SafeFile.h"
#include "image/ExtensionKey.h"
#include "image/ImageFiles.h"
#include "image/ImageFormat.h"
#include "textio/MarkerTextFile.h"

namespace punctara {

bool DocumentChange::CountersChanged() const {
  return std::any_of(Counters.begin(), Counters.end(), [](bool c) { return c; });
}

template <typename Body>
auto Document::RunCommand(Body&& body) -> std::invoke_result_t<Body&> {
  using Result = std::invoke_result_t<Body&>;
  ++depth_;
  // The command's failure is held while the bracket closes and thrown again
  // after it: the report is made by ordinary code, which may throw in turn,
  // never by a destructor during unwinding.
  std::exception_ptr failure;
  std::optional<std::conditional_t<std::is_void_v<Result>, bool, Result>> result;
  try {
    if constexpr (std::is_void_v<Result>) {
      body();
    } else {
      result.emplace(body());
    }
  } catch (...) {
    failure = std::current_exception();
  }
  const bool outermost = --depth_ == 0;
  if (failure) {
    if (outermost) {
      try {
        Notify();
      } catch (...) {
        // The command's own failure is the one to report.
      }
    }
    std::rethrow_exception(failure);
  }
  if (outermost) Notify();
  if constexpr (!std::is_void_v<Result>) return std::move(*result);
}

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
  change.History = historySwapped_ || undoable_.History().Revision() != historyRevision_;
  historySwapped_ = false;
  historyRevision_ = undoable_.History().Revision();
  pending_ = {};
  toEnd_ = false;
  tableTouched_ = false;
  countBefore_ = count;
  if (count == 0) fitted_ = false;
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

void Document::PictureInstalled(PictureEvent event) {
  pending_.Picture = true;
  const bool wasDeep = deepShown_;
  histogram_.reset();
  table_.reset();
  if (event == PictureEvent::Opened && !displayKept_ && display_ != DisplayMapping{}) {
    display_ = {};
    pending_.Display = true;
  } else if (event == PictureEvent::DrawnOver && display_.Kind == DisplayMapping::Points::Fixed &&
             wasDeep != (picture_.Deep() != nullptr)) {
    // Points in 16-bit units mean nothing to the 8-bit picture a mask leaves.
    display_.Kind = DisplayMapping::Points::Default;
    pending_.Display = true;
  }
  RefreshDisplay();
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

void Document::ImageOpened(const std::string& path) {
  PictureInstalled(PictureEvent::Opened);
  // Undo puts the markers back onto the new picture, limited to it.
  BeforeDiscard();
  imageName_ = path;
  undoable_.ClearMarkers(StepKind::OpenImage);
  fitted_ = false;
  NoteMarkers(1, kToEnd);
}

void Document::OpenImage(const std::string& path, ProgressSink* progress) {
  RunCommand([&] {
    OpenImageInto(picture_, path, progress);
    ImageOpened(path);
  });
}

void Document::InstallImage(const std::string& path, Picture picture) {
  RunCommand([&] {
    picture_ = std::move(picture);
    ImageOpened(path);
  });
}

void Document::BeginOpenImage(const std::string& path, Bitmap shown, ImageExtent extent) {
  RunCommand([&] {
    before_ = BeforeOpen{
        picture_, image1_, imageName_, {markers_.Markers().begin(), markers_.Markers().end()}, undoable_.History(),
        fitted_};
    picture_.Assign(std::move(shown));
    ImageOpened(path);
    // Image1 takes the picture's whole size at once, not the rows shown.
    if (extent.Width > 0 && extent.Height > 0 && (extent.Width != image1_.Width || extent.Height != image1_.Height)) {
      image1_ = extent;
      pending_.Extent = true;
    }
  });
}

void Document::ShowMoreRows(Bitmap shown) {
  if (before_) picture_.Assign(std::move(shown));
}

void Document::EndOpenImage(Picture picture) {
  if (!before_) return;
  RunCommand([&] {
    before_.reset();
    picture_ = std::move(picture);
    PictureInstalled(PictureEvent::Completed);
  });
}

void Document::FailOpenImage() {
  if (!before_) return;
  RunCommand([&] {
    BeforeOpen before = std::move(*before_);
    before_.reset();
    // Markers placed while the picture was arriving are kept for recovery.
    BeforeDiscard();
    picture_ = std::move(before.Shown);
    pending_.Picture = true;
    if (before.Image1.Width != image1_.Width || before.Image1.Height != image1_.Height) pending_.Extent = true;
    image1_ = before.Image1;
    imageName_ = std::move(before.Name);
    undoable_.PutBack(before.Markers, std::move(before.History));
    fitted_ = before.Fitted;
    NoteMarkers(1, kToEnd);
  });
}

void Document::LoadSavedMarkers(const std::string& path) {
  RunCommand([&] {
    // Read whole before the table changes, so a file that fails half way
    // leaves the table empty rather than holding part of the picture's count.
    std::vector<Marker> markers;
    ReadOwnMarkerTextFile(path, [&](MarkerClass cls, std::int32_t x, std::int32_t y) {
      if (markers.size() < MarkerTable::kCapacity) markers.push_back(PlacedMarker(cls, x, y, markerSize_, image1_));
    });
    if (markers.empty() && markers_.Count() == 0) return;
    BeforeDiscard();
    NoteMarkers(1, kToEnd);
    // On the table directly but inside the command: no step is recorded and
    // the history stays, as the markers are the picture's state, not an edit.
    markers_.ReplaceMarkers(1, markers_.Count(), markers);
    fitted_ = false;
  });
}

void Document::LoadSavedMarkers(std::span<const Marker> saved) {
  RunCommand([&] {
    std::vector<Marker> markers;
    markers.reserve(std::min<std::size_t>(saved.size(), MarkerTable::kCapacity));
    for (const Marker& m : saved.first(std::min<std::size_t>(saved.size(), MarkerTable::kCapacity)))
      markers.push_back(PlacedMarker(ClassOfColour(m.FillColour).value_or(MarkerClass::K), CentreX(m), CentreY(m),
                                     markerSize_, image1_));
    if (markers.empty() && markers_.Count() == 0) return;
    BeforeDiscard();
    NoteMarkers(1, kToEnd);
    markers_.ReplaceMarkers(1, markers_.Count(), markers);
    fitted_ = false;
  });
}

UndoHistory Document::SwapHistory(UndoHistory history) {
  return RunCommand([&] {
    // Two histories may stand at the same revision; what Undo does changes anyway.
    historySwapped_ = true;
    return undoable_.SwapHistory(std::move(history));
  });
}

bool Document::OpenMask(const std::string& path, ProgressSink* progress) {
  return RunCommand([&] {
    if (!OpenMaskInto(picture_, image1_, path, progress)) return false;
    PictureInstalled(PictureEvent::DrawnOver);
    return true;
  });
}

void Document::SetDisplay(const DisplayMapping& mapping) {
  RunCommand([&] {
    if (mapping == display_) return;
    display_ = mapping;
    RefreshDisplay();
    pending_.Display = true;
  });
}

void Document::ReplacePicture(Bitmap bitmap) {
  RunCommand([&] {
    picture_.Assign(std::move(bitmap));
    PictureInstalled(PictureEvent::Opened);
  });
}

std::uint64_t Document::ImportMarkers(const std::string& path, ProgressSink* progress) {
  return RunCommand([&] {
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
  });
}

void Document::RestoreMarkers(const std::string& path, const std::string& imageName, ProgressSink* progress) {
  RunCommand([&] {
    struct Place {
      MarkerClass Class;
      std::int32_t X, Y;
    };
    std::vector<Place> places;
    ReadMarkerTextFile(
        path,
        [&](MarkerClass cls, std::int32_t x, std::int32_t y) {
          if (places.size() < MarkerTable::kCapacity) places.push_back({cls, x, y});
        },
        nullptr, wait_);

    // The set's own picture is read before anything changes, so a picture that
    // cannot be read leaves the document as it was.
    std::optional<Picture> opened;
    if (!imageName.empty() && imageName != imageName_) {
      opened.emplace();
      try {
        OpenImageInto(*opened, imageName, progress);
      } catch (const Error& e) {
        throw Error("The markers cannot be restored: their picture " + imageName + " cannot be opened (" + e.what() +
                    ")");
      }
    }
    ImageExtent extent = image1_;
    if (opened && opened->Peek().Width() > 0 && opened->Peek().Height() > 0)
      extent = {opened->Peek().Width(), opened->Peek().Height()};
    // Limiting a centre to the picture would move the marker off the object it
    // counts, and the moved set would later be kept as the newest state of the
    // count; refusing keeps the set as it was.
    for (const Place& p : places) {
      if (p.X < 0 || p.Y < 0 || p.X > extent.Width || p.Y > extent.Height) {
        throw Error("The markers cannot be restored: they lie outside " +
                    (imageName.empty() ? std::string("the image area") : "the picture " + imageName) + " as it is now");
      }
    }

    BeforeDiscard();
    const bool otherPicture = opened.has_value();
    if (opened) {
      picture_ = std::move(*opened);
      opened.reset();
      PictureInstalled(PictureEvent::Opened);
      imageName_ = imageName;
    }
    std::vector<Marker> markers;
    markers.reserve(places.size());
    for (const Place& p : places) markers.push_back(PlacedMarker(p.Class, p.X, p.Y, markerSize_, image1_));
    // Like Open image's, the undo puts the markers of the other picture back onto this one.
    undoable_.ReplaceAll(std::move(markers), StepKind::RestoreMarkers, otherPicture);
    fitted_ = false;
    NoteMarkers(1, kToEnd);
  });
}

void Document::ExportMarkers(const std::string& path) const {
  SafeFile file(wait_);
  WriteMarkerTextFile(path, markers_, file);
}

void Document::SaveImage(const std::string& path, ProgressSink* progress) const {
  SaveImageFile(path, picture_, markers_.Markers(), progress, wait_, look_, ShownTable());
}

void Document::SaveMarkerBitmap(const std::string& path, ProgressSink* progress) const {
  SaveMarkerBitmapFile(path, image1_, markers_.Markers(), progress, wait_);
}

void Document::ClearMarkers() {
  RunCommand([&] {
    BeforeDiscard();
    undoable_.ClearMarkers(StepKind::ClearAll);
    NoteMarkers(1, kToEnd);
  });
}

void Document::ResizeMarkers(std::int32_t size) {
  RunCommand([&] {
    const std::int32_t before = markerSize_;
    markerSize_ = size;
    pending_.MarkerSize = pending_.MarkerSize || before != size;
    undoable_.ResizeMarkers(before, size);
    NoteMarkers(1, kToEnd);
  });
}

void Document::AddMarker(MarkerClass cls, std::int32_t x, std::int32_t y) {
  RunCommand([&] {
    const std::int32_t count = markers_.Count();
    if (count >= MarkerTable::kCapacity) return;
    undoable_.AddMarker(cls, x, y);
    NoteMarkers(count + 1, count + 1);
  });
}

void Document::RemoveMarkerAt(std::int32_t position) {
  RunCommand([&] {
    const std::int32_t count = markers_.Count();
    if (position < 1 || position > count) return;
    undoable_.RemoveMarkerAt(position);
    NoteMarkers(position, count);
  });
}

void Document::RemoveLastMarker() { RemoveMarkerAt(markers_.Count()); }

void Document::MoveMarker(std::int32_t position, std::int32_t left, std::int32_t top) {
  RunCommand([&] {
    if (position < 1 || position > markers_.Count()) return;
    undoable_.MoveMarker(position, left, top);
    NoteMarkers(position, position);
  });
}

void Document::EndDrag() {
  RunCommand([&] { undoable_.EndDrag(); });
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
  return RunCommand([&] {
    const std::int32_t count = markers_.Count();
    const UndoStep* step = undoable_.History().CanUndo() ? &undoable_.History().NextUndo() : nullptr;
    const StepEffect effect = undoable_.Undo(HistoryContext());
    NoteEffect(effect, count);
    if (step && step->LimitOnUndo) {
      // Did the limit to the picture open move any marker put back?
      const std::span<const Marker> table = markers_.Markers();
      const auto first = std::min(static_cast<std::size_t>(step->Position - 1), table.size());
      const std::span<const Marker> back = table.subspan(first, std::min(step->Before.size(), table.size() - first));
      for (std::size_t i = 0; i < back.size() && !fitted_; ++i)
        fitted_ = CentreX(back[i]) != CentreX(step->Before[i]) || CentreY(back[i]) != CentreY(step->Before[i]);
    }
    return effect;
  });
}

StepEffect Document::Redo() {
  return RunCommand([&] {
    const std::int32_t count = markers_.Count();
    const bool redoing = undoable_.History().CanRedo();
    const StepEffect effect = undoable_.Redo(HistoryContext());
    NoteEffect(effect, count);
    if (redoing) {
      // Steps that put other markers in place of all of them.
      const StepKind kind = undoable_.History().NextUndo().Kind;
      if (kind == StepKind::OpenImage || kind == StepKind::RestoreMarkers) fitted_ = false;
    }
    return effect;
  });
}

std::optional<std::string> MarkerBitmapNameProblem(const std::string& path) {
  if (IsMaskName(path)) return std::nullopt;
  return "Can not save mask to a " + ExtensionKey(path) + " file";
}

}  // namespace punctara
