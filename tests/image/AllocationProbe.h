// Records the largest single allocation the test program makes while a probe
// is active, so tests can show that hostile headers allocate nothing large.
#pragma once

#include <cstddef>

namespace punctara::test {

class AllocationProbe {
 public:
  AllocationProbe();
  ~AllocationProbe();
  std::size_t Largest() const;
};

}  // namespace punctara::test
