// A MarkerEditor that edits the table itself, for driving a PointerController
// without a document (the controller's tests and benchmarks).
#pragma once

#include "interaction/MarkerEditor.h"
#include "model/MarkerTable.h"

namespace punctara::test {

class TableEditor : public MarkerEditor {
 public:
  explicit TableEditor(MarkerTable& table) : table_(table) {}
  void AddMarker(MarkerClass cls, std::int32_t x, std::int32_t y) override { table_.AddMarker(cls, x, y); }
  void RemoveMarkerAt(std::int32_t position) override { table_.RemoveMarkerAt(position); }
  void RemoveLastMarker() override { table_.RemoveLastMarker(); }
  void MoveMarker(std::int32_t position, std::int32_t left, std::int32_t top) override {
    table_.MoveMarker(position, left, top);
  }

 private:
  MarkerTable& table_;
};

}  // namespace punctara::test
