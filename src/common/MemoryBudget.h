// Whether the memory a picture needs can be had now: the one rule the
// readers apply to a declared size before they allocate for it.
#pragma once

#include <cstdint>

namespace punctara {

// Bytes this process can still obtain: the lower of what the kernel reports
// available now (MemAvailable) and what the address-space and data-size
// limits leave above the present use. A build may set a lower ceiling of
// its own (PUNCTARA_MEMORY_CEILING_MB; the fuzz build does).
std::uint64_t ObtainableMemory();

// True when `bytes` more can be had.
bool MemoryCanHold(std::uint64_t bytes);

}  // namespace punctara
