// One picture decoded ahead on the background scheduler.
#include "session/PictureAhead.h"

#include <exception>

#include "image/ImageFiles.h"

namespace punctara {

PictureAhead::~PictureAhead() { Drop(); }

void PictureAhead::Prefetch(const std::string& path) {
  // A slot whose decode failed matches too, so the same path is not tried again until Take or Drop
  // clears it.
  if (slot_ && slot_->Path == path) return;
  Drop();
  auto slot = std::make_shared<Slot>();
  slot->Path = path;
  slot_ = slot;
  slot->Ticket = work_.Post(WorkPriority::Ahead, [slot](const WorkTicket& ticket) {
    {
      // Started changes under the mutex that Take holds while checking it: either Take sees it set
      // and waits for Done, or Take cancels first and the job returns here.
      std::lock_guard guard(slot->Mutex);
      if (ticket.Cancelled()) return;
      slot->Started = true;
    }
    std::optional<Picture> picture;
    try {
      picture.emplace();
      OpenImageInto(*picture, slot->Path);
    } catch (const std::exception&) {
      picture.reset();  // the window opens it itself and shows why it fails
    }
    std::lock_guard guard(slot->Mutex);
    // Drop cancels before it locks, so a late result is either refused here or already stored and
    // then reset by Drop.
    if (!ticket.Cancelled()) slot->Result = std::move(picture);
    // Set after a failed decode as well, or Take would wait for ever.
    slot->Done = true;
    slot->Finished.notify_all();
  });
}

std::optional<Picture> PictureAhead::Take(const std::string& path) {
  if (!slot_ || slot_->Path != path) return std::nullopt;
  const std::shared_ptr<Slot> slot = std::move(slot_);
  slot_.reset();
  std::unique_lock lock(slot->Mutex);
  if (!slot->Started) {
    slot->Ticket->Cancel();
    return std::nullopt;
  }
  slot->Finished.wait(lock, [&] { return slot->Done; });
  return std::move(slot->Result);
}

void PictureAhead::Drop() {
  const std::shared_ptr<Slot> slot = std::move(slot_);
  slot_.reset();
  if (!slot) return;
  slot->Ticket->Cancel();
  std::lock_guard lock(slot->Mutex);
  slot->Result.reset();
}

}  // namespace punctara
