// Shared tools of the hostile-input tests: snapshots of the picture, child
// processes with a limited address space, and the process's memory and
// descriptor use; scratch folders and file contents come from the helpers
// every test program shares.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "image/Picture.h"
#include "support/TestFiles.h"

namespace punctara::hostile {

using test::Bytes;
using test::EntryNames;
using test::MessageOf;
using test::ReadBytes;
using test::ScratchFolder;
using test::WriteBytes;
using test::WriteText;

// What can be seen of a picture: its state, size, depth, palette, header
// style and a digest of every pixel byte.
struct PictureState {
  bool Empty = true;
  std::int32_t Width = 0, Height = 0;
  int BitsPerPixel = 0;
  std::size_t PaletteSize = 0;
  int Style = 0;
  std::uint64_t PixelDigest = 0;
  bool operator==(const PictureState&) const = default;
};
PictureState StateOf(const Picture& picture);
void PrintTo(const PictureState& state, std::ostream* os);

// A picture as after an earlier Open image and a mask: 7 x 5 pixels of a
// pattern, with an 8-entry palette of the Windows header style.
Picture OpenedPicture();

// True when the program runs under AddressSanitizer or Valgrind, whose own
// bookkeeping makes address-space limits and resident-size figures meaningless.
bool UnderAddressSanitizer();
bool UnderValgrind();

// Current virtual size and resident size of this process, in bytes.
std::size_t VirtualBytes();
std::size_t ResidentBytes();
// Number of open file descriptors of this process.
std::size_t OpenDescriptors();

// Runs `action` in a child process (forked, so it sees everything made so
// far). Returns the string the action returns, or a description of how the
// child died.
std::string InChild(const std::function<std::string()>& action);

// What a save ends in: the message, and for the marker text file its code too.
std::string OutcomeOf(const std::function<void()>& save);

// Runs `action` in a child process whose address space may grow by at most
// `headroom` bytes beyond its size when `prepare` has run (prepare allocates
// what must exist before the limit). Returns the string the action returns,
// or a description of how the child died.
std::string InChildWithHeadroom(std::size_t headroom, const std::function<void()>& prepare,
                                const std::function<std::string()>& action);

// How far the resident size of this process rose above its size when the
// probe was made; the kernel's high-water mark is reset for it.
class PeakResidentProbe {
 public:
  PeakResidentProbe();
  // False when the high-water mark cannot be reset here.
  bool Available() const { return available_; }
  std::size_t Growth() const;

 private:
  bool available_ = false;
  std::size_t start_ = 0;
};

}  // namespace punctara::hostile
