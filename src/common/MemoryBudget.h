// Whether the memory a picture needs can be had now: the one rule the
// readers apply to a declared size before they allocate for it.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>

namespace punctara {

// Bytes this process can still obtain: the lower of what the kernel reports
// available now (MemAvailable) and what the address-space and data-size
// limits leave above the present use. A build may set a lower ceiling of
// its own (PUNCTARA_MEMORY_CEILING_MB; the fuzz build does).
std::uint64_t ObtainableMemory();

// True when `bytes` more can be had.
bool MemoryCanHold(std::uint64_t bytes);

// Bytes this process holds only as a spare that it gives back as soon as an
// allocation needs the room (the image layer's spare pixel store). They count
// as obtainable: the limits are measured as if they were not held.
void SetSpareMemory(std::uint64_t bytes);

struct FreeMemory {
  void operator()(void* p) const { std::free(p); }
};
template <typename T>
using ZeroedArray = std::unique_ptr<T[], FreeMemory>;

// `count` zero values of T. A large array comes as fresh pages from the
// system, which are zero already and taken only where they are written, so
// a decoder's buffer for a declared size costs what the data fill. Throws
// std::bad_alloc.
template <typename T>
ZeroedArray<T> MakeZeroed(std::size_t count) {
  static_assert(std::is_trivial_v<T>);
  void* p = std::calloc(count == 0 ? 1 : count, sizeof(T));
  if (p == nullptr) throw std::bad_alloc();
  return ZeroedArray<T>(static_cast<T*>(p));
}

}  // namespace punctara
