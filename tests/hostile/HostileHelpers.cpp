// Snapshots, child processes under an address-space limit and memory
// figures from /proc for the hostile tests.
#include "HostileHelpers.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <exception>
#include <filesystem>
#include <fstream>

#include "common/Error.h"

#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#endif

namespace punctara::hostile {

// The depth, palette size and style are read even for an empty picture. Palette entries enter only
// by their count, so a change of colour inside the palette does not show.
PictureState StateOf(const Picture& picture) {
  const Bitmap& b = picture.Peek();
  PictureState s;
  s.Empty = picture.IsEmpty();
  s.Width = b.Width();
  s.Height = b.Height();
  s.BitsPerPixel = b.BitsPerPixel();
  s.PaletteSize = b.Palette.size();
  s.Style = static_cast<int>(b.Style);
  // FNV-1a over every row's bytes, padding included.
  std::uint64_t h = 1469598103934665603ull;
  // An empty bitmap has no rows to walk, so its digest stays at the starting value and two empty
  // pictures compare equal here.
  if (!b.IsEmpty()) {
    for (std::int32_t y = 0; y < b.Height(); ++y) {
      const std::uint8_t* row = b.Row(y);
      for (std::size_t i = 0; i < b.Stride(); ++i) h = (h ^ row[i]) * 1099511628211ull;
    }
  }
  s.PixelDigest = h;
  return s;
}

// GoogleTest finds this by argument-dependent lookup and prints both states in words when a
// comparison fails.
void PrintTo(const PictureState& s, std::ostream* os) {
  *os << (s.Empty ? "empty picture, " : "") << s.Width << " x " << s.Height << " at " << s.BitsPerPixel
      << " bpp, palette " << s.PaletteSize << ", style " << s.Style << ", digest " << s.PixelDigest;
}

Picture OpenedPicture() {
  Bitmap b(7, 5, 24);
  for (std::int32_t y = 0; y < 5; ++y) {
    std::uint8_t* row = b.MutableRow(y);
    // The cast wraps large sums: the last byte of the last row is 4 * 31 + 20 * 7 = 264, stored as
    // 8.
    for (int i = 0; i < 7 * 3; ++i) row[i] = static_cast<std::uint8_t>(y * 31 + i * 7);
  }
  b.Palette.resize(8, PaletteEntry{1, 2, 3, 0});
  Picture picture;
  picture.Assign(std::move(b));
  return picture;
}

// GCC defines the macro, Clang answers through __has_feature. That test is nested because a
// preprocessor without __has_feature could not parse the call.
bool UnderAddressSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#else
  return false;
#endif
#else
  return false;
#endif
}

bool UnderValgrind() {
#ifdef RUNNING_ON_VALGRIND
  return RUNNING_ON_VALGRIND != 0;
#else
  return false;
#endif
}

namespace {

// The first two fields of /proc/self/statm: total and resident pages.
std::pair<std::size_t, std::size_t> Statm() {
  std::ifstream in("/proc/self/statm");
  std::size_t total = 0, resident = 0;
  in >> total >> resident;
  // The kernel counts in pages: 1000 pages of 4096 bytes become 4,096,000 bytes.
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  return {total * page, resident * page};
}

}  // namespace

std::size_t VirtualBytes() { return Statm().first; }
std::size_t ResidentBytes() { return Statm().second; }

std::size_t OpenDescriptors() {
  std::size_t n = 0;
  // The iterator holds a descriptor of its own while it lists, and that one is counted too, so
  // compare two counts rather than read one alone.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

std::string InChild(const std::function<std::string()>& action) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child < 0) return "no child";
  if (child == 0) {
    ::close(pipeFds[0]);
    std::string outcome;
    try {
      outcome = action();
    } catch (const std::exception& e) {
      outcome = std::string("escaped: ") + e.what();
    }
    const char* p = outcome.data();
    std::size_t left = outcome.size();
    // A pipe may take only part of the text at once, so the rest is offered again from where the
    // last write stopped.
    while (left > 0) {
      const ssize_t n = ::write(pipeFds[1], p, left);
      if (n <= 0) break;
      p += n;
      left -= static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  std::string outcome;
  char buffer[512];
  // Reading ends when no write end is left open, which is why the parent closes its own first.
  // Draining before waitpid matters: a child with more text than the pipe holds would otherwise
  // block while the parent waits for it.
  for (;;) {
    const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    outcome.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(pipeFds[0]);
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return "lost the child";
  if (WIFSIGNALED(status)) return "child killed by signal " + std::to_string(WTERMSIG(status)) + " after: " + outcome;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child exited with " + std::to_string(WEXITSTATUS(status));
  return outcome;
}

std::string OutcomeOf(const std::function<void()>& save) {
  try {
    save();
  } catch (const IoError& e) {
    // The code is put in front of the text, so a test can tell two IoErrors with equal messages
    // apart.
    return "code " + std::to_string(e.Code()) + ": " + e.what();
  } catch (const Error& e) {
    return e.what();
  }
  return "no error";
}

std::string InChildWithHeadroom(std::size_t headroom, const std::function<void()>& prepare,
                                const std::function<std::string()>& action) {
  return InChild([&]() -> std::string {
    prepare();
    // A large store kept from an earlier test would count as room the cap
    // then leaves to the picture.
    Bitmap::ReleaseSpareStore();
    rlimit limit{};
    // RLIMIT_AS caps the whole address space, so the current size is added: 300 MB in use and 100
    // MB of headroom give a 400 MB cap. It is measured last, after prepare and the release, and
    // ends with the child.
    limit.rlim_cur = limit.rlim_max = VirtualBytes() + headroom;
    if (::setrlimit(RLIMIT_AS, &limit) != 0) return "setrlimit refused";
    return action();
  });
}

namespace {

// VmHWM of /proc/self/status, in bytes, or 0.
std::size_t HighWaterMark() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    // The label is 6 characters long; stoull skips the blanks and stops before the unit, so "2048
    // kB" gives 2,097,152.
    if (line.rfind("VmHWM:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
  }
  return 0;
}

}  // namespace

PeakResidentProbe::PeakResidentProbe() {
  std::ofstream reset("/proc/self/clear_refs");
  // Writing 5 sets the peak back to the current resident size. The flush sends it at once, so that
  // good() reports whether the kernel accepted it.
  reset << "5";
  reset.flush();
  available_ = reset.good() && HighWaterMark() != 0;
  start_ = ResidentBytes();
}

std::size_t PeakResidentProbe::Growth() const {
  const std::size_t peak = HighWaterMark();
  // The sizes are unsigned, so a peak below the start would wrap to a huge growth; it counts as 0.
  return peak > start_ ? peak - start_ : 0;
}

}  // namespace punctara::hostile
