// The shelf of undo histories: least recently left first out.
#include "history/HistoryShelf.h"

namespace punctara {

// Shelves undo histories by key in a list from oldest put to newest, with an index and a byte
// total that must change together with it.
void HistoryShelf::Put(const std::string& key, UndoHistory history) {
  if (const auto found = index_.find(key); found != index_.end()) {
    bytes_ -= found->second->History.Bytes();
    entries_.erase(found->second);
    index_.erase(found);
  }
  if (history.StepCount() == 0) return;
  bytes_ += history.Bytes();
  entries_.push_back({key, std::move(history)});
  index_[key] = std::prev(entries_.end());
  Fit(0);
}

UndoHistory HistoryShelf::Take(const std::string& key) {
  const auto found = index_.find(key);
  if (found == index_.end()) return UndoHistory(budget_);
  UndoHistory history = std::move(found->second->History);
  // The size is read from the moved-to history, because the entry has given its contents up.
  bytes_ -= history.Bytes();
  entries_.erase(found->second);
  index_.erase(found);
  return history;
}

// With a budget of 100, entries of 40 and 50 and 30 live bytes make 120, so the 40 goes.
void HistoryShelf::Fit(std::size_t liveBytes) {
  while (!entries_.empty() && bytes_ + liveBytes > budget_) {
    bytes_ -= entries_.front().History.Bytes();
    index_.erase(entries_.front().Key);
    entries_.pop_front();
  }
}

void HistoryShelf::Clear() {
  entries_.clear();
  index_.clear();
  bytes_ = 0;
}

}  // namespace punctara
