// The undo histories of the pictures not shown, kept for the run so that
// coming back to a picture brings back its undo steps. The shelf and the
// history of the picture shown share one memory budget: the pictures left
// longest ago lose theirs first.
#pragma once

#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>

#include "history/UndoHistory.h"

namespace punctara {

class HistoryShelf {
 public:
  explicit HistoryShelf(std::size_t byteBudget = UndoHistory::kDefaultBudget) : budget_(byteBudget) {}

  // Keeps the history of the picture `key` being left, as the one left last
  // (replacing one kept for it before). An empty history is not kept.
  // Histories left longer ago go until the shelf fits the budget.
  void Put(const std::string& key, UndoHistory history);
  // The history kept for `key`, taken off the shelf; an empty one when none
  // is kept (never kept, or dropped for the budget).
  UndoHistory Take(const std::string& key);
  // Drops the histories left longest ago until they and a history of
  // `liveBytes` (the picture shown) fit the budget together.
  void Fit(std::size_t liveBytes);
  void Clear();

  bool Holds(const std::string& key) const { return index_.contains(key); }
  std::size_t Bytes() const { return bytes_; }
  std::size_t Budget() const { return budget_; }

 private:
  struct Entry {
    std::string Key;
    UndoHistory History;
  };
  std::size_t budget_;
  std::size_t bytes_ = 0;
  std::list<Entry> entries_;  // the one left longest ago first
  std::unordered_map<std::string, std::list<Entry>::iterator> index_;
};

}  // namespace punctara
