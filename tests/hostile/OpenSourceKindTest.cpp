// Every reader (Open image as BMP, JPEG, PNG and TIFF, Open mask bitmap,
// Import markers from text) against names that are no regular file: a FIFO
// with no writer, a FIFO whose writer holds it open, private copies of the
// zero and null devices (root only, made with mknod). Nothing waits on them:
// a picture is refused with its open message, and an import that may not
// wait (the window's) is refused with its I/O error, while one that may (the
// batch tool's `--markers <(...)`) reads a FIFO to its end.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <iostream>
#include <thread>

#include "HostileHelpers.h"
#include "common/Error.h"
#include "image/ImageFiles.h"
#include "model/MarkerTable.h"
#include "textio/MarkerTextFile.h"

namespace punctara::hostile {
namespace {

struct Source {
  const char* name;
  bool rootOnly;
  // Makes the thing under `path`; returns a descriptor to close afterwards, or -1.
  std::function<int(const std::string& path)> make;
};

std::vector<Source> Sources() {
  return {
      {"FIFO without a writer", false,
       [](const std::string& p) {
         EXPECT_EQ(::mkfifo(p.c_str(), 0600), 0);
         return -1;
       }},
      {"FIFO whose writer holds it open", false,
       [](const std::string& p) {
         EXPECT_EQ(::mkfifo(p.c_str(), 0600), 0);
         const int readEnd = ::open(p.c_str(), O_RDONLY | O_NONBLOCK);  // lets the writer open
         const int writeEnd = ::open(p.c_str(), O_WRONLY | O_NONBLOCK);
         EXPECT_EQ(::write(writeEnd, "R 1 2\r\n", 7), 7);
         ::close(readEnd);
         return writeEnd;
       }},
      {"private copy of the zero device", true,
       [](const std::string& p) {
         EXPECT_EQ(::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 5)), 0) << std::strerror(errno);
         return -1;
       }},
      {"private copy of the null device", true,
       [](const std::string& p) {
         EXPECT_EQ(::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0) << std::strerror(errno);
         return -1;
       }},
  };
}

TEST(OpenSourceKindTest, NoReaderWaitsOnAFileThatIsNotRegular) {
  MarkerTable table{[] { return 10; }, [] { return ImageExtent{64, 48}; }};
  Picture picture;
  const struct {
    const char* name;
    const char* file;
    std::function<void(const std::string&)> read;
    bool text;
  } readers[] = {
      {"Open image as BMP", "in.bmp", [&](const std::string& p) { OpenImageInto(picture, p); }, false},
      {"Open image as JPEG", "in.jpg", [&](const std::string& p) { OpenImageInto(picture, p); }, false},
      {"Open image as PNG", "in.png", [&](const std::string& p) { OpenImageInto(picture, p); }, false},
      {"Open image as TIFF", "in.tif", [&](const std::string& p) { OpenImageInto(picture, p); }, false},
      {"Open mask bitmap", "mask.bmp",
       [&](const std::string& p) {
         OpenMaskInto(picture, {64, 48}, p);
       },
       false},
      {"Import markers without waiting", "in.txt",
       [&](const std::string& p) { ReadMarkerTextFile(p, table, nullptr, FileWait::Refused); }, true},
  };
  for (const Source& source : Sources()) {
    if (source.rootOnly && ::geteuid() != 0) {
      std::cout << "[ SKIPPED  ] " << source.name << ": private device nodes need root (mknod)\n";
      continue;
    }
    for (const auto& reader : readers) {
      SCOPED_TRACE(std::string(source.name) + ", " + reader.name);
      ScratchFolder folder;
      const std::string path = folder / reader.file;
      const int hold = source.make(path);
      EXPECT_EQ(OutcomeOf([&] { reader.read(path); }),
                reader.text ? "code 6: I/O error 6" : "Cannot open file " + path);
      EXPECT_EQ(table.Count(), 0);
      EXPECT_TRUE(picture.IsEmpty());
      if (hold >= 0) ::close(hold);
    }
  }
}

// The batch tool reads `--markers <(...)` as any Unix tool does: a FIFO whose
// writer comes later is waited for and read to its end.
TEST(OpenSourceKindTest, ImportThatMayWaitReadsAFifo) {
  ScratchFolder folder;
  const std::string fifo = folder / "markers.txt";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::thread writer([&] {
    const int fd = ::open(fifo.c_str(), O_WRONLY);
    EXPECT_EQ(::write(fd, "R 1 2\r\nG 3 4\r\n", 14), 14);
    ::close(fd);
  });
  MarkerTable table{[] { return 10; }, [] { return ImageExtent{64, 48}; }};
  EXPECT_EQ(OutcomeOf([&] { ReadMarkerTextFile(fifo, table); }), "no error");
  writer.join();
  EXPECT_EQ(table.Count(), 2);
}

}  // namespace
}  // namespace punctara::hostile
