// An observer of a Document that keeps every change it is told of, in order,
// for tests of what a command reports.
#pragma once

#include <vector>

#include "document/Document.h"

namespace punctara::test {

struct ChangeRecorder : DocumentObserver {
  std::vector<DocumentChange> changes;
  void DocumentChanged(const DocumentChange& change) override { changes.push_back(change); }
};

}  // namespace punctara::test
