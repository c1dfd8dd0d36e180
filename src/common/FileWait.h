// Whether a file command may wait for another process: a FIFO with no one at
// the other end, a device, a file under another process's lease. A
// command-line tool waits, as Unix tools do (`--markers <(...)`); the window
// must never hang on a name the user picked, so it refuses such a file with a
// message instead.
#pragma once

namespace punctara {

enum class FileWait {
  Allowed,  // open and read or write as a plain open(2) does
  Refused,  // never wait: refuse what would block, and read regular files only
};

// The error a refused file reports: "no such device or address", what the
// kernel itself answers for a FIFO opened without waiting when no reader is there.
inline constexpr int kWouldWait = 6;  // ENXIO

}  // namespace punctara
