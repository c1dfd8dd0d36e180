// Faults while writing, for every writer (Save image as BMP, JPEG, PNG and TIFF, Save
// markers as a bitmap, Export markers to text): a disk with no room, a disk
// with little room, a disk with no inode left, a folder deleted or moved
// away before the save, a save killed mid-write. Each ends in its exact message; the previous file
// stays byte for byte, no temporary file is left and the space is given back.
// Names of the longest length the file system allows save like any other.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <random>

#include "HostileHelpers.h"
#include "common/Error.h"
#include "common/SafeFile.h"
#include "image/ImageFiles.h"
#include "model/MarkerTable.h"
#include "textio/MarkerTextFile.h"

namespace punctara::hostile {
namespace {

const Bytes kPrevious = {'o', 'l', 'd', 0, 1, 2};

// A small tmpfs mounted for one test; unmounted however the test ends.
class SmallDisk {
 public:
  SmallDisk(const std::string& mountPoint, const std::string& options) : path_(mountPoint) {
    ::mkdir(path_.c_str(), 0777);
    mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  bool Mounted() const { return mounted_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  const std::string& Path() const { return path_; }
  unsigned long long FreeBlocks() const {
    struct statvfs s {};
    ::statvfs(path_.c_str(), &s);
    return s.f_bfree;
  }

  // Writes a filler file until the disk is full, then gives back `leave` bytes.
  void FillLeaving(std::size_t leave) {
    const int fd = ::open((*this / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const std::vector<char> block(4096, 'f');
    off_t size = 0;
    for (;;) {
      const ssize_t n = ::write(fd, block.data(), block.size());
      if (n <= 0) break;
      size += n;
    }
    ASSERT_EQ(::ftruncate(fd, size > static_cast<off_t>(leave) ? size - static_cast<off_t>(leave) : 0), 0);
    ::close(fd);
  }
  // Creates empty files until no inode is left.
  void UseUpInodes() {
    for (int i = 0; i < 100000; ++i) {
      const int fd = ::open((*this / ("inode" + std::to_string(i))).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
      if (fd < 0) {
        ASSERT_EQ(errno, ENOSPC);
        return;
      }
      ::close(fd);
    }
    FAIL() << "inodes never ran out";
  }

 private:
  std::string path_;
  bool mounted_ = false;
};

struct Writer {
  const char* name;
  const char* file;
  std::function<void(const std::string&)> save;
};

// A 256 x 256 picture of noise (which JPEG cannot squeeze much), four
// markers, and a table of 20000 markers: every file is over 50 KB.
struct Documents {
  Picture picture;
  std::vector<Marker> markers = {
      {10, 10, 20, 20, 0x0000FF}, {40, 40, 20, 20, 0x008000}, {70, 70, 20, 20, 0xFF0000}, {100, 100, 20, 20, 0x000000}};
  MarkerTable table{[] { return 10; }, [] { return ImageExtent{1000, 1000}; }};

  Documents() {
    Bitmap noise(256, 256, 24);
    std::mt19937 random(11);
    for (std::int32_t y = 0; y < 256; ++y) {
      std::uint8_t* row = noise.MutableRow(y);
      for (int i = 0; i < 256 * 3; ++i) row[i] = static_cast<std::uint8_t>(random());
    }
    picture.Assign(std::move(noise));
    for (int i = 0; i < 20000; ++i) table.AddMarker(static_cast<MarkerClass>(i % 4), i % 1000, i / 20);
  }

  std::vector<Writer> Writers() {
    return {
        {"Save image as BMP", "image.bmp", [this](const std::string& p) { SaveImageFile(p, picture, markers); }},
        {"Save image as JPEG", "image.jpg", [this](const std::string& p) { SaveImageFile(p, picture, markers); }},
        {"Save image as PNG", "image.png", [this](const std::string& p) { SaveImageFile(p, picture, markers); }},
        {"Save image as TIFF", "image.tif", [this](const std::string& p) { SaveImageFile(p, picture, markers); }},
        {"Save markers as a bitmap", "markers.bmp",
         [this](const std::string& p) {
           SaveMarkerBitmapFile(p, {256, 256}, markers);
         }},
        {"Export markers to text", "markers.txt", [this](const std::string& p) { WriteMarkerTextFile(p, table); }},
    };
  }
};

TEST(WriteFaultTest, DiskWithoutRoomKeepsThePreviousFile) {
  ScratchFolder folder;
  Documents docs;
  const struct {
    const char* name;
    std::string options;
    std::function<void(SmallDisk&)> exhaust;
    const char* imageMessage;  // the text file's is given below
    const char* textOutcome;
  } disks[] = {
      {"full disk", "size=512k", [](SmallDisk& d) { d.FillLeaving(0); }, "Stream write error", "code 28: I/O error 28"},
      {"16 KiB left", "size=512k", [](SmallDisk& d) { d.FillLeaving(16 * 1024); }, "Stream write error",
       "code 28: I/O error 28"},
      {"no inode left", "size=512k,nr_inodes=8", [](SmallDisk& d) { d.UseUpInodes(); }, nullptr,
       "code 28: I/O error 28"},
  };
  for (const auto& d : disks) {
    SCOPED_TRACE(d.name);
    SmallDisk disk(folder / d.name, d.options);
    if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here (needs root with mount rights)";
    for (const Writer& w : docs.Writers()) WriteBytes(disk / w.file, kPrevious);
    d.exhaust(disk);
    const std::vector<std::string> names = EntryNames(disk.Path());
    const unsigned long long freeBlocks = disk.FreeBlocks();
    for (const Writer& w : docs.Writers()) {
      SCOPED_TRACE(w.name);
      const std::string path = disk / w.file;
      const std::string expected = std::string(w.file).ends_with(".txt") ? d.textOutcome
                                   : d.imageMessage != nullptr           ? d.imageMessage
                                                                         : "Cannot create file " + path;
      EXPECT_EQ(OutcomeOf([&] { w.save(path); }), expected);
      EXPECT_EQ(ReadBytes(path), kPrevious);
      EXPECT_EQ(EntryNames(disk.Path()), names);
      EXPECT_EQ(disk.FreeBlocks(), freeBlocks) << "space of a temporary file not given back";
    }
  }
}

TEST(WriteFaultTest, FolderGoneBeforeTheSaveLeavesNothingBehind) {
  ScratchFolder folder;
  Documents docs;
  const struct {
    const char* name;
    std::function<void(const std::string& from, const std::string& to)> remove;
  } ways[] = {
      {"deleted", [](const std::string& from, const std::string&) { std::filesystem::remove_all(from); }},
      {"moved away", [](const std::string& from, const std::string& to) { std::filesystem::rename(from, to); }},
  };
  for (const auto& way : ways) {
    for (const Writer& w : docs.Writers()) {
      SCOPED_TRACE(std::string(way.name) + ", " + w.name);
      const std::string chosen = folder / "chosen", elsewhere = folder / "elsewhere";
      std::filesystem::create_directory(chosen);
      const std::string path = chosen + "/" + w.file;
      WriteBytes(path, kPrevious);
      way.remove(chosen, elsewhere);
      const std::string expected =
          std::string(w.file).ends_with(".txt") ? "code 3: Invalid filename" : "Cannot create file " + path;
      EXPECT_EQ(OutcomeOf([&] { w.save(path); }), expected);
      EXPECT_FALSE(std::filesystem::exists(chosen));
      if (std::filesystem::exists(elsewhere)) {
        EXPECT_EQ(ReadBytes(elsewhere + "/" + w.file), kPrevious);
        EXPECT_EQ(EntryNames(elsewhere), std::vector<std::string>{w.file});
      }
      std::filesystem::remove_all(elsewhere);
    }
  }
}

// The temporary file beside the target must find room for its name even when
// the target's name is as long as the file system allows (255 bytes).
TEST(WriteFaultTest, LongestFileNamesCanBeSaved) {
  ScratchFolder folder;
  Documents docs;
  for (const Writer& w : docs.Writers()) {
    const std::string file = w.file;
    const std::string name = std::string(255 - file.size(), 'n') + file;  // 255 bytes
    SCOPED_TRACE(w.name);
    EXPECT_EQ(OutcomeOf([&] { w.save(folder / name); }), "no error");
    EXPECT_GT(ReadBytes(folder / name).size(), 50000u);
    std::filesystem::remove(folder / name);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{});
  }
}

// Starts a save of `target` in a child process, lets it write a few
// megabytes and kills it (kill -9) before it can finish.
void KillMidWrite(const std::string& target, bool namedTemporary) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[0]);
    SafeFile file;
    if (namedTemporary) file.UseNamedTemporary();
    if (file.Open(target) != 0) ::_exit(1);
    const std::vector<char> block(1 << 20, 'b');
    for (int i = 0; i < 64; ++i) {
      if (file.Write(block.data(), block.size()) != 0) ::_exit(1);
      if (i == 0 && ::write(ready[1], "w", 1) != 1) ::_exit(1);
    }
    ::pause();  // still mid-save when the signal comes
    ::_exit(0);
  }
  ::close(ready[1]);
  char written = 0;
  const bool started = ::read(ready[0], &written, 1) == 1;
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(ready[0]);
  ASSERT_TRUE(started) << "the save never began writing";
  ASSERT_TRUE(WIFSIGNALED(status));
}

void MakeOld(const std::string& path) {
  const timespec old[2] = {{std::time(nullptr) - 600, 0}, {std::time(nullptr) - 600, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), old, AT_SYMLINK_NOFOLLOW), 0);
}

// The new file has no name until it is complete, so killed saves leave
// nothing, and the file they were to replace stays as it was.
TEST(WriteFaultTest, KilledSavesLeaveNoTemporaryFile) {
  ScratchFolder folder;
  const std::string target = folder / "big.bmp";
  WriteBytes(target, kPrevious);
  for (int i = 0; i < 20; ++i) KillMidWrite(target, false);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"big.bmp"});
  EXPECT_EQ(ReadBytes(target), kPrevious);
}

// Where the new file must have a name from the start, the next save into the
// folder removes what killed saves of ours left once it is old enough to
// belong to no running save, and nothing else.
TEST(WriteFaultTest, NextSaveRemovesTemporaryFilesThatKilledSavesLeft) {
  ScratchFolder folder;
  const std::string target = folder / "big.bmp";
  WriteBytes(target, kPrevious);
  for (int i = 0; i < 3; ++i) KillMidWrite(target, true);
  std::vector<std::string> left = folder.Names();
  std::erase(left, "big.bmp");
  ASSERT_EQ(left.size(), 3u) << "each killed save leaves its hidden file";
  MakeOld(folder / left[0]);
  MakeOld(folder / left[1]);  // left[2] stands for a save still running elsewhere
  std::vector<std::string> kept = {left[2], "big.bmp", ".big.bmp.punctara-notmine"};
  WriteBytes(folder / kept.back(), kPrevious);  // not of our pattern
  MakeOld(folder / kept.back());
  if (::geteuid() == 0) {
    kept.push_back(".big.bmp.punctara-Other123");  // our pattern, another user's
    WriteBytes(folder / kept.back(), kPrevious);
    ASSERT_EQ(::chown((folder / kept.back()).c_str(), 65534, 65534), 0);
    MakeOld(folder / kept.back());
  }

  SafeFile save;
  save.UseNamedTemporary();
  ASSERT_EQ(save.Open(target), 0);
  ASSERT_EQ(save.Write("new", 3), 0);
  ASSERT_EQ(save.Commit(), 0);
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(folder.Names(), kept);
  EXPECT_EQ(ReadBytes(target), (Bytes{'n', 'e', 'w'}));
}

}  // namespace
}  // namespace punctara::hostile
