// Decides whether a picture's declared size can be held now, from the memory
// the system has free and the limits this process runs under.
#include "common/MemoryBudget.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <limits>

namespace punctara {

namespace {

constexpr std::uint64_t kUnlimited = std::numeric_limits<std::uint64_t>::max();

std::atomic<std::uint64_t> spareBytes{0};

// MemAvailable of /proc/meminfo in bytes; unlimited where it cannot be read.
std::uint64_t KernelAvailable() {
  std::FILE* file = std::fopen("/proc/meminfo", "re");
  if (file == nullptr) return kUnlimited;
  std::uint64_t result = kUnlimited;
  char line[256];
  while (std::fgets(line, sizeof line, file) != nullptr) {
    unsigned long long kib = 0;
    if (std::sscanf(line, "MemAvailable: %llu kB", &kib) == 1) {
      result = static_cast<std::uint64_t>(kib) * 1024;
      break;
    }
  }
  std::fclose(file);
  return result;
}

// The present address-space size and data size of this process, in bytes.
bool PresentUse(std::uint64_t& virtualBytes, std::uint64_t& dataBytes) {
  std::FILE* file = std::fopen("/proc/self/statm", "re");
  if (file == nullptr) return false;
  unsigned long long size = 0, resident = 0, shared = 0, text = 0, lib = 0, data = 0;
  const bool read =
      std::fscanf(file, "%llu %llu %llu %llu %llu %llu", &size, &resident, &shared, &text, &lib, &data) == 6;
  std::fclose(file);
  if (!read) return false;
  const auto page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
  virtualBytes = size * page;
  dataBytes = data * page;
  return true;
}

// What a resource limit leaves above `used`.
std::uint64_t LeftUnder(int resource, std::uint64_t used) {
  struct rlimit limit {};
  if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kUnlimited;
  const auto cap = static_cast<std::uint64_t>(limit.rlim_cur);
  return cap > used ? cap - used : 0;
}

}  // namespace

std::uint64_t ObtainableMemory() {
  std::uint64_t result = KernelAvailable();
  std::uint64_t virtualBytes = 0, dataBytes = 0;
  if (PresentUse(virtualBytes, dataBytes)) {
    const std::uint64_t spare = spareBytes.load(std::memory_order_relaxed);
    virtualBytes -= std::min(spare, virtualBytes);
    dataBytes -= std::min(spare, dataBytes);
    result = std::min({result, LeftUnder(RLIMIT_AS, virtualBytes), LeftUnder(RLIMIT_DATA, dataBytes)});
  }
#ifdef PUNCTARA_MEMORY_CEILING_MB
  result = std::min<std::uint64_t>(result, std::uint64_t{PUNCTARA_MEMORY_CEILING_MB} << 20);
#endif
  return result;
}

bool MemoryCanHold(std::uint64_t bytes) { return bytes <= ObtainableMemory(); }

void SetSpareMemory(std::uint64_t bytes) { spareBytes.store(bytes, std::memory_order_relaxed); }

}  // namespace punctara
