// The marker text reader's rules: blanks, line ends, the Ctrl-Z end, marker
// lines and the reading of numbers.
#include "textio/MarkerTextReader.h"

#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "common/WholeNumber.h"
#include "textio/IoErrorCodes.h"

namespace punctara {

namespace {

constexpr std::size_t kBufferSize = std::size_t{64} * 1024;
constexpr std::size_t kMaxTokenLength = 32;
constexpr int kEnd = -1;
constexpr char kCtrlZ = 26;

bool IsBlank(int c) { return c >= 0 && c <= 32; }

std::optional<MarkerClass> ClassOfLetter(int c) {
  switch (c) {
    case 'R':
    case 'r': return MarkerClass::R;
    case 'G':
    case 'g': return MarkerClass::G;
    case 'B':
    case 'b': return MarkerClass::B;
    case 'K':
    case 'k': return MarkerClass::K;
    default: return std::nullopt;
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decimal with an optional sign within 32 bits, or hexadecimal after "$",
// "x", "X", "0x" or "0X" up to FFFFFFFF taken as signed 32 bits.
std::optional<std::int32_t> ParseNumber(std::string_view token) {
  std::string_view hex;
  bool isHex = false;
  if (!token.empty() && (token[0] == '$' || token[0] == 'x' || token[0] == 'X')) {
    hex = token.substr(1);
    isHex = true;
  } else if (token.size() >= 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X')) {
    hex = token.substr(2);
    isHex = true;
  }
  if (isHex) {
    if (hex.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : hex) {
      const int d = HexDigit(c);
      if (d < 0) return std::nullopt;
      value = value * 16 + static_cast<std::uint64_t>(d);
      if (value > 0xFFFFFFFFu) return std::nullopt;
    }
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
  }
  return ParseWholeNumber(token);
}

// Buffered bytes of the source. The end is sticky: the physical end, the
// first Ctrl-Z or a failed read, after which nothing more is read.
class ByteStream {
 public:
  explicit ByteStream(const ByteSource& source) : source_(source), buffer_(kBufferSize) {}

  // The next byte without consuming it, or kEnd.
  int Peek() {
    if (pos_ == size_ && !Fill()) return kEnd;
    const char c = buffer_[pos_];
    if (c == kCtrlZ) {
      ended_ = true;
      return kEnd;
    }
    return static_cast<unsigned char>(c);
  }

  int Get() {
    const int c = Peek();
    if (c != kEnd) ++pos_;
    return c;
  }

  // Discards bytes up to and including the next LF, or up to the end.
  void DiscardLine() {
    while (!ended_) {
      if (pos_ == size_ && !Fill()) return;
      const char* start = buffer_.data() + pos_;
      const std::size_t available = size_ - pos_;
      const auto* lf = static_cast<const char*>(std::memchr(start, '\n', available));
      const std::size_t span = lf ? static_cast<std::size_t>(lf - start) + 1 : available;
      if (const auto* z = static_cast<const char*>(std::memchr(start, kCtrlZ, span))) {
        pos_ += static_cast<std::size_t>(z - start);
        ended_ = true;
        return;
      }
      pos_ += span;
      if (lf) return;
    }
  }

  // errno of a failed read, or 0.
  int Failure() const { return failure_; }

 private:
  bool Fill() {
    if (ended_) return false;
    pos_ = 0;
    size_ = 0;
    std::ptrdiff_t n = source_(buffer_.data(), buffer_.size());
    if (n <= 0) {
      ended_ = true;
      if (n < 0) failure_ = static_cast<int>(-n);
      return false;
    }
    size_ = static_cast<std::size_t>(n);
    return true;
  }

  const ByteSource& source_;
  std::vector<char> buffer_;
  std::size_t pos_ = 0;
  std::size_t size_ = 0;
  bool ended_ = false;
  int failure_ = 0;
};

// Reads one number: blanks are skipped across lines, the end gives 0, and a
// token is at most 32 characters; what lies beyond stays for the next read.
// Returns nothing for a malformed token.
std::optional<std::int32_t> ReadNumber(ByteStream& in) {
  int c = in.Peek();
  while (IsBlank(c)) {
    in.Get();
    c = in.Peek();
  }
  if (c == kEnd) return 0;
  char token[kMaxTokenLength];
  std::size_t length = 0;
  while (length < kMaxTokenLength && c != kEnd && !IsBlank(c)) {
    token[length++] = static_cast<char>(in.Get());
    c = in.Peek();
  }
  return ParseNumber(std::string_view(token, length));
}

}  // namespace

void ReadMarkerText(const ByteSource& source, const MarkerSink& sink) {
  ByteStream in(source);
  const auto check = [&in] {
    if (in.Failure() != 0) throw IoErrorFromErrno(in.Failure());
  };
  for (;;) {
    const int first = in.Peek();
    check();
    if (first == kEnd) break;
    in.Get();
    // An empty line is a line of its own: its LF must not start a discard
    // that would swallow the line after it.
    if (first == '\n') continue;
    const auto cls = ClassOfLetter(first);
    if (!cls) {
      in.DiscardLine();
      check();
      continue;
    }
    // The whole line is read even when X is malformed; the check follows.
    const auto x = ReadNumber(in);
    const auto y = ReadNumber(in);
    in.DiscardLine();
    check();
    if (!x || !y) throw IoErrorFromCode(kIoInvalidNumber);
    sink(*cls, *x, *y);
  }
}

}  // namespace punctara
