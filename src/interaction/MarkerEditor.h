// The marker edits a pointer makes (place, remove, drag), carried out by
// whoever owns the table: the document, so each edit becomes one of its
// commands and is reported to every observer.
#pragma once

#include <cstdint>

#include "model/MarkerClass.h"

namespace punctara {

class MarkerEditor {
 public:
  virtual ~MarkerEditor() = default;
  virtual void AddMarker(MarkerClass cls, std::int32_t x, std::int32_t y) = 0;
  virtual void RemoveMarkerAt(std::int32_t position) = 0;
  virtual void RemoveLastMarker() = 0;
  virtual void MoveMarker(std::int32_t position, std::int32_t left, std::int32_t top) = 0;
  // The left button that dragged a marker came up: the drag is over.
  virtual void EndDrag() {}
};

}  // namespace punctara
