// Writes and reads the marker text file on disk.
#include "textio/MarkerTextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <vector>

#include "common/FileDescriptor.h"
#include "common/FileIo.h"
#include "common/SafeFile.h"
#include "textio/IoErrorCodes.h"

namespace punctara {

namespace {

// Reading passes over this line: ';' is no class letter, so ReadMarkerText discards it.
constexpr char kHeader[] = "; Color   X   Y\r\n";
// Must exceed the largest single piece, because the appending methods check for room once, flush,
// and then write without checking again.
constexpr std::size_t kOutputBufferSize = std::size_t{64} * 1024;
// The longest marker line: letter, two spaces, two 11-character numbers, CR LF.
constexpr std::size_t kLongestLine = 1 + 1 + 11 + 1 + 11 + 2;

// Collects output and hands it to its destination in large pieces.
class LineWriter {
 public:
  explicit LineWriter(const MarkerTextOutput& output) : output_(output), buffer_(kOutputBufferSize) {}

  void Append(const char* text, std::size_t size) {
    if (used_ + size > buffer_.size()) Flush();
    std::memcpy(buffer_.data() + used_, text, size);
    used_ += size;
  }

  // Room for the longest line is made first, so to_chars cannot run out of space and its error
  // code needs no check. Class K at 12, 7 becomes "K 12 7" with CR LF, 8 bytes; the longest
  // number, -2147483648, takes 11.
  void AppendMarker(char letter, std::int32_t x, std::int32_t y) {
    if (used_ + kLongestLine > buffer_.size()) Flush();
    char* p = buffer_.data() + used_;
    char* const end = buffer_.data() + buffer_.size();
    *p++ = letter;
    *p++ = ' ';
    p = std::to_chars(p, end, x).ptr;
    *p++ = ' ';
    p = std::to_chars(p, end, y).ptr;
    *p++ = '\r';
    *p++ = '\n';
    used_ = static_cast<std::size_t>(p - buffer_.data());
  }

  // An empty buffer is never handed on. The writer has no destructor that flushes, so its user
  // must call this after the last line.
  void Flush() {
    if (used_ == 0) return;
    if (const int err = output_(buffer_.data(), used_)) throw IoErrorFromErrno(err);
    used_ = 0;
  }

 private:
  // Held by reference, so the function given to the constructor must outlive the writer.
  const MarkerTextOutput& output_;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
};

}  // namespace

void WriteMarkerTextFile(const std::string& path, const MarkerTable& table) {
  SafeFile file;
  WriteMarkerTextFile(path, table, file);
}

void WriteMarkerTextFile(const std::string& path, const MarkerTable& table, SafeFile& file) {
  WriteMarkerTextFile(path, table.Markers(), file);
}

void WriteMarkerText(std::span<const Marker> markers, const MarkerTextOutput& output) {
  LineWriter writer(output);
  // The size leaves out the terminating NUL. The header is written even without markers, so an
  // empty list still gives a file of one line.
  writer.Append(kHeader, sizeof kHeader - 1);
  for (const Marker& m : markers) {
    // The table only ever holds the four class colours.
    const MarkerClass cls = ClassOfColour(m.FillColour).value_or(MarkerClass::K);
    writer.AppendMarker(ClassLetter(cls), CentreX(m), CentreY(m));
  }
  // Sends the last, partly filled buffer; a short list reaches the output only here.
  writer.Flush();
}

// The new content counts only once Commit succeeds. Failures of Open and Commit are mapped with
// the path, so ENOENT can tell a missing folder from a missing file; a failed write is mapped
// without it, inside LineWriter.
void WriteMarkerTextFile(const std::string& path, std::span<const Marker> markers, SafeFile& file) {
  if (const int err = file.Open(path)) throw IoErrorFromErrno(err, path);
  try {
    WriteMarkerText(markers, [&file](const char* data, std::size_t size) { return file.Write(data, size); });
  } catch (...) {
    // Drop the partial temporary file: the previous file stays as it was.
    file.Abort();
    throw;
  }
  if (const int err = file.Commit()) throw IoErrorFromErrno(err, path);
}

void ReadMarkerTextFile(const std::string& path, const MarkerSink& sink, ProgressSink* progress, FileWait wait) {
  const int fd = OpenToRead(path, wait);
  if (fd < 0) throw IoErrorFromErrno(errno, path);
  FileDescriptor file(fd);
  struct stat info {};
  const bool sized = progress != nullptr && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
  ProgressMeter meter(progress, sized ? static_cast<std::uint64_t>(info.st_size) : 0);
  std::uint64_t done = 0;
  ReadMarkerText(
      [&file, &meter, &done](char* buffer, std::size_t capacity) -> std::ptrdiff_t {
        for (;;) {
          const ssize_t n = ::read(file.Fd(), buffer, capacity);
          if (n >= 0) {
            // Reported as the next piece is asked for: the bytes before it
            // have been turned into markers.
            meter.Advance(done);
            // For 100000 bytes read as 65536 and 34464, the calls report 0, then 65536, and the
            // read that finds the end reports 100000.
            done += static_cast<std::uint64_t>(n);
            return n;
          }
          // A negative count tells the reader's stream of the failure; it stops there and
          // ReadMarkerText throws the matching IoError. An interrupted read is simply repeated.
          if (errno != EINTR) return -errno;
        }
      },
      sink);
  meter.Finish();
  if (const int err = file.Close()) throw IoErrorFromErrno(err, path);
}

void ReadOwnMarkerTextFile(const std::string& path, const MarkerSink& sink) {
  // O_NONBLOCK matters for the open itself: opening a FIFO without a writer would otherwise wait
  // before its type could be checked. O_NOFOLLOW concerns the last part of the path only.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 && errno == ELOOP)
    throw IoError(ELOOP, path + " is a symbolic link: a marker file the program keeps is never read through one");
  if (fd < 0) throw IoErrorFromErrno(errno, path);
  FileDescriptor file(fd);
  struct stat info {};
  // Asked of the open descriptor, not the path, so the answer is about the very file that is read
  // below.
  if (::fstat(fd, &info) != 0) throw IoErrorFromErrno(errno, path);
  // A FIFO or device in a marker file's place could make the read wait for ever.
  if (!S_ISREG(info.st_mode)) throw IoErrorFromErrno(EINVAL, path);
  ReadMarkerText(
      [&file](char* buffer, std::size_t capacity) -> std::ptrdiff_t {
        for (;;) {
          const ssize_t n = ::read(file.Fd(), buffer, capacity);
          if (n >= 0) return n;
          if (errno != EINTR) return -errno;
        }
      },
      sink);
  if (const int err = file.Close()) throw IoErrorFromErrno(err, path);
}

// The table is not emptied first, and a failure does not undo what was added: when the third
// marker line is malformed, the first two markers stay.
void ReadMarkerTextFile(const std::string& path, MarkerTable& table, ProgressSink* progress, FileWait wait) {
  ReadMarkerTextFile(
      path, [&table](MarkerClass cls, std::int32_t x, std::int32_t y) { table.AddMarker(cls, x, y); }, progress, wait);
}

}  // namespace punctara
