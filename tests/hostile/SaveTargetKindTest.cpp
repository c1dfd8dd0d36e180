// Every writer (Save image as BMP, JPEG, PNG and TIFF, Save markers as a bitmap,
// Export markers to text) against every kind of thing a name can be: the
// bytes reach the file the name leads to, and that file keeps its identity:
// a link stays a link, a device node or FIFO stays what it was with its
// inode, a hard-linked file changes under both names, modes and owners stay.
// Device nodes are private copies made with mknod (root only); the system's
// /dev is never touched. Cases that need another user run as nobody in a
// forked child when the tests run as root.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <thread>

#include "HostileHelpers.h"
#include "common/Error.h"
#include "common/SafeFile.h"
#include "image/ImageFiles.h"
#include "model/MarkerTable.h"
#include "textio/MarkerTextFile.h"

namespace punctara::hostile {
namespace {

const Bytes kPrevious = {'o', 'l', 'd', 0, 1, 2};
constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

bool IsRoot() { return ::geteuid() == 0; }

struct Writer {
  const char* name;
  const char* file;  // its name ends in the extension that picks the format
  std::function<void(const std::string&)> save;
  bool Text() const { return std::string(file).ends_with(".txt"); }
};

struct Documents {
  FileWait wait = FileWait::Allowed;  // the window's FileWait::Refused where a test sets it
  Picture picture;
  std::vector<Marker> markers = {{10, 10, 20, 20, 0x0000FF}, {30, 20, 12, 12, 0xFF0000}};
  MarkerTable table{[] { return 10; }, [] { return ImageExtent{64, 48}; }};

  Documents() {
    picture.Assign(Bitmap::Filled(64, 48, 24, 0x336699));
    table.AddMarker(MarkerClass::R, 5, 6);
    table.AddMarker(MarkerClass::K, 40, 30);
  }
  std::vector<Writer> Writers() {
    return {
        {"Save image as BMP", "image.bmp", [this](const std::string& p) { SaveImage(p); }},
        {"Save image as JPEG", "image.jpg", [this](const std::string& p) { SaveImage(p); }},
        {"Save image as PNG", "image.png", [this](const std::string& p) { SaveImage(p); }},
        {"Save image as TIFF", "image.tif", [this](const std::string& p) { SaveImage(p); }},
        {"Save markers as a bitmap", "markers.bmp",
         [this](const std::string& p) {
           SaveMarkerBitmapFile(p, {64, 48}, markers, nullptr, wait);
         }},
        {"Export markers to text", "markers.txt",
         [this](const std::string& p) {
           SafeFile file(wait);
           WriteMarkerTextFile(p, table, file);
         }},
    };
  }
  void SaveImage(const std::string& path) const { SaveImageFile(path, picture, markers, nullptr, wait); }
};

struct Identity {
  mode_t Type = 0;  // S_IFREG, S_IFLNK, ...
  ino_t Inode = 0;
  mode_t Mode = 0;  // permission bits
  uid_t Owner = 0;
  gid_t Group = 0;
  dev_t Device = 0;
  nlink_t Links = 0;
};

std::optional<Identity> IdentityOf(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
  return Identity{static_cast<mode_t>(st.st_mode & S_IFMT),
                  st.st_ino,
                  static_cast<mode_t>(st.st_mode & 07777),
                  st.st_uid,
                  st.st_gid,
                  st.st_rdev,
                  st.st_nlink};
}

std::string LinkText(const std::string& path) {
  std::error_code ec;
  return std::filesystem::read_symlink(path, ec).string();
}

mode_t Umask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// One kind of target: `make` builds it in the folder and returns the name
// to save to; `check` looks at it after the save, given the outcome, the
// bytes the writer produces for a plain new file, and what lstat saw of the
// name before the save.
struct Kind {
  const char* name;
  bool rootOnly;
  bool asNobody;  // the save runs as another user (nobody when root; ourselves otherwise)
  std::function<std::string(const std::string& folder, const Writer&)> make;
  std::function<void(const std::string& folder, const Writer&, const std::string& outcome, const Bytes& expected,
                     const Identity& before)>
      check;
};

std::string Name(const std::string& folder, const char* stem, const Writer& w) {
  return folder + "/" + stem + "-" + w.file;
}

void ExpectRegular(const std::string& path, const Bytes& content, mode_t mode) {
  const auto id = IdentityOf(path);
  ASSERT_TRUE(id) << path;
  EXPECT_EQ(id->Type, S_IFREG) << path;
  EXPECT_EQ(id->Mode, mode) << path;
  EXPECT_EQ(ReadBytes(path), content) << path;
}

void MakeFile(const std::string& path, mode_t mode) {
  WriteBytes(path, kPrevious);
  ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

// The access ACL "u::rw- u:<user>:rw- g::r-- m::rw- o::---" in the kernel's
// attribute form, as setfacl -m u:<user>:rw would leave it on a 0640 file.
Bytes AccessAcl(uid_t user) {
  const struct {
    std::uint16_t tag, permissions;
    std::uint32_t id;
  } entries[] = {{0x01, 6, ~0u}, {0x02, 6, user}, {0x04, 4, ~0u}, {0x10, 6, ~0u}, {0x20, 0, ~0u}};
  Bytes out;
  const auto put = [&out](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  };
  put(2, 4);  // version
  for (const auto& e : entries) {
    put(e.tag, 2);
    put(e.permissions, 2);
    put(e.id, 4);
  }
  return out;
}

constexpr char kAclName[] = "system.posix_acl_access";
constexpr char kNoteName[] = "user.note";

// The value of an extended attribute, or nothing when the file has none.
std::optional<Bytes> Attribute(const std::string& path, const char* name) {
  Bytes value(4096);
  const ssize_t n = ::getxattr(path.c_str(), name, value.data(), value.size());
  if (n < 0) return std::nullopt;
  value.resize(static_cast<std::size_t>(n));
  return value;
}

std::vector<Kind> Kinds() {
  return {
      {"regular file: replaced, mode and (as root) owner kept", false, false,
       [](const std::string& f, const Writer& w) {
         const std::string p = Name(f, "plain", w);
         MakeFile(p, 0640);
         if (IsRoot()) {
           EXPECT_EQ(::chown(p.c_str(), kNobody, kNogroup), 0);
         }
         return p;
       },
       [](const std::string& f, const Writer& w, const std::string& outcome, const Bytes& expected, const Identity&) {
         EXPECT_EQ(outcome, "no error");
         const std::string p = Name(f, "plain", w);
         ExpectRegular(p, expected, 0640);
         if (IsRoot()) {
           EXPECT_EQ(IdentityOf(p)->Owner, kNobody);
           EXPECT_EQ(IdentityOf(p)->Group, kNogroup);
         }
         EXPECT_EQ(EntryNames(f).size(), 1u) << "a temporary file was left";
       }},
      {"symbolic link: the file it points to is replaced, the link stays", false, false,
       [](const std::string& f, const Writer& w) {
         MakeFile(Name(f, "real", w), 0604);
         const std::string link = Name(f, "link", w);
         EXPECT_EQ(::symlink(("real-" + std::string(w.file)).c_str(), link.c_str()), 0);
         return link;
       },
       [](const std::string& f, const Writer& w, const std::string& outcome, const Bytes& expected, const Identity&) {
         EXPECT_EQ(outcome, "no error");
         EXPECT_EQ(LinkText(Name(f, "link", w)), "real-" + std::string(w.file));
         ExpectRegular(Name(f, "real", w), expected, 0604);
         EXPECT_EQ(EntryNames(f).size(), 2u);
       }},
      {"dangling symbolic link: the file it names is made, the link stays", false, false,
       [](const std::string& f, const Writer& w) {
         const std::string link = Name(f, "link", w);
         EXPECT_EQ(::symlink(("absent-" + std::string(w.file)).c_str(), link.c_str()), 0);
         return link;
       },
       [](const std::string& f, const Writer& w, const std::string& outcome, const Bytes& expected, const Identity&) {
         EXPECT_EQ(outcome, "no error");
         EXPECT_EQ(LinkText(Name(f, "link", w)), "absent-" + std::string(w.file));
         ExpectRegular(Name(f, "absent", w), expected, 0666 & ~Umask());
       }},
      {"chain of links into another folder: every link stays", false, false,
       [](const std::string& f, const Writer& w) {
         std::filesystem::create_directory(f + "/sub");
         MakeFile(f + "/sub/" + w.file, 0600);
         const std::string first = Name(f, "first", w), second = Name(f, "second", w);
         EXPECT_EQ(::symlink((f + "/sub/" + w.file).c_str(), second.c_str()), 0);            // absolute
         EXPECT_EQ(::symlink(("second-" + std::string(w.file)).c_str(), first.c_str()), 0);  // relative
         return first;
       },
       [](const std::string& f, const Writer& w, const std::string& outcome, const Bytes& expected, const Identity&) {
         EXPECT_EQ(outcome, "no error");
         EXPECT_EQ(LinkText(Name(f, "first", w)), "second-" + std::string(w.file));
         EXPECT_EQ(LinkText(Name(f, "second", w)), f + "/sub/" + w.file);
         ExpectRegular(f + "/sub/" + w.file, expected, 0600);
         EXPECT_EQ(EntryNames(f + "/sub").size(), 1u) << "a temporary file was left";
       }},
      {"hard link: written in place, both names see the new bytes", false, false,
       [](const std::string& f, const Writer& w) {
         const std::string one = Name(f, "one", w), two = Name(f, "two", w);
         MakeFile(one, 0620);
         EXPECT_EQ(::link(one.c_str(), two.c_str()), 0);
         return one;
       },
       [](const std::string& f, const Writer& w, const std::string& outcome, const Bytes& expected,
          const Identity& before) {
         EXPECT_EQ(outcome, "no error");
         const std::string one = Name(f, "one", w), two = Name(f, "two", w);
         ExpectRegular(one, expected, 0620);
         ExpectRegular(two, expected, 0620);
         EXPECT_EQ(IdentityOf(one)->Inode, before.Inode);
         EXPECT_EQ(IdentityOf(one)->Links, 2u);
       }},
      {"file with an ACL and extended attributes: the replacement carries both, the group gains nothing", false, false,
       [](const std::string& f, const Writer& w) {
         const std::string p = Name(f, "acl", w);
         MakeFile(p, 0640);
         const Bytes acl = AccessAcl(kNobody), note = {'k', 'e', 'e', 'p'};
         EXPECT_EQ(::setxattr(p.c_str(), kAclName, acl.data(), acl.size(), 0), 0) << std::strerror(errno);
         EXPECT_EQ(::setxattr(p.c_str(), kNoteName, note.data(), note.size(), 0), 0) << std::strerror(errno);
         return p;
       },
       [](const std::string& f, const Writer& w, const std::string& outcome, const Bytes& expected, const Identity&) {
         EXPECT_EQ(outcome, "no error");
         const std::string p = Name(f, "acl", w);
         ExpectRegular(p, expected, 0660);  // the group bits show the ACL's mask, as before
         const auto acl = Attribute(p, kAclName);
         ASSERT_TRUE(acl) << "the ACL was dropped";
         EXPECT_EQ(*acl, AccessAcl(kNobody));
         EXPECT_EQ(Attribute(p, kNoteName), (Bytes{'k', 'e', 'e', 'p'}));
         EXPECT_EQ(EntryNames(f).size(), 1u) << "a temporary file was left";
       }},
      {"another user's link in a sticky folder anyone may write: refused, its target untouched", true, false,
       [](const std::string& f, const Writer& w) {
         const std::string folder = f + "/public";
         std::filesystem::create_directory(folder);
         EXPECT_EQ(::chmod(folder.c_str(), 01777), 0);
         MakeFile(Name(f, "secret", w), 0600);
         const std::string link = Name(folder, "trap", w);
         EXPECT_EQ(::symlink(Name(f, "secret", w).c_str(), link.c_str()), 0);
         EXPECT_EQ(::lchown(link.c_str(), kNobody, kNogroup), 0);
         return link;
       },
       [](const std::string& f, const Writer& w, const std::string& outcome, const Bytes&, const Identity& before) {
         const std::string link = Name(f + "/public", "trap", w);
         EXPECT_EQ(outcome, w.Text() ? "code 5: File access denied" : "Cannot create file " + link);
         ExpectRegular(Name(f, "secret", w), kPrevious, 0600);
         EXPECT_EQ(IdentityOf(link)->Inode, before.Inode);
         EXPECT_EQ(EntryNames(f + "/public").size(), 1u);
       }},
      {"the folder owner's link in a sticky folder anyone may write: followed", true, false,
       [](const std::string& f, const Writer& w) {
         const std::string folder = f + "/shared";
         std::filesystem::create_directory(folder);
         EXPECT_EQ(::chmod(folder.c_str(), 01777), 0);
         EXPECT_EQ(::chown(folder.c_str(), kNobody, kNogroup), 0);
         MakeFile(Name(f, "real", w), 0644);
         const std::string link = Name(folder, "link", w);
         EXPECT_EQ(::symlink(Name(f, "real", w).c_str(), link.c_str()), 0);
         EXPECT_EQ(::lchown(link.c_str(), kNobody, kNogroup), 0);
         return link;
       },
       [](const std::string& f, const Writer& w, const std::string& outcome, const Bytes& expected, const Identity&) {
         EXPECT_EQ(outcome, "no error");
         ExpectRegular(Name(f, "real", w), expected, 0644);
         EXPECT_EQ(LinkText(Name(f + "/shared", "link", w)), Name(f, "real", w));
       }},
      {"private copy of the null device: stays that device", true, false,
       [](const std::string& f, const Writer& w) {
         const std::string p = Name(f, "null", w);
         EXPECT_EQ(::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0) << std::strerror(errno);
         return p;
       },
       [](const std::string& f, const Writer& w, const std::string& outcome, const Bytes&, const Identity& before) {
         EXPECT_EQ(outcome, "no error");
         const auto id = IdentityOf(Name(f, "null", w));
         ASSERT_TRUE(id);
         EXPECT_EQ(id->Type, S_IFCHR);
         EXPECT_EQ(id->Inode, before.Inode);
         EXPECT_EQ(id->Device, makedev(1, 3));
         EXPECT_EQ(id->Mode, before.Mode);
       }},
      {"private copy of the full device: the failed write is reported, the node stays", true, false,
       [](const std::string& f, const Writer& w) {
         const std::string p = Name(f, "full", w);
         EXPECT_EQ(::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 7)), 0) << std::strerror(errno);
         return p;
       },
       [](const std::string& f, const Writer& w, const std::string& outcome, const Bytes&, const Identity& before) {
         EXPECT_EQ(outcome, w.Text() ? "code 28: I/O error 28" : "Stream write error");
         const auto id = IdentityOf(Name(f, "full", w));
         ASSERT_TRUE(id);
         EXPECT_EQ(id->Type, S_IFCHR);
         EXPECT_EQ(id->Inode, before.Inode);
         EXPECT_EQ(id->Device, makedev(1, 7));
       }},
      {"writable file in a folder that cannot be written: written in place", false, true,
       [](const std::string& f, const Writer& w) {
         const std::string folder = f + "/locked";
         std::filesystem::create_directory(folder);
         const std::string p = Name(folder, "file", w);
         MakeFile(p, 0666);
         if (IsRoot()) {
           EXPECT_EQ(::chown(p.c_str(), kNobody, kNogroup), 0);
         }
         EXPECT_EQ(::chmod(folder.c_str(), 0555), 0);
         return p;
       },
       [](const std::string& f, const Writer& w, const std::string& outcome, const Bytes& expected,
          const Identity& before) {
         EXPECT_EQ(outcome, "no error");
         const std::string p = Name(f + "/locked", "file", w);
         ExpectRegular(p, expected, 0666);
         EXPECT_EQ(IdentityOf(p)->Inode, before.Inode);
         ::chmod((f + "/locked").c_str(), 0755);
       }},
      {"another user's writable file in a sticky folder: written in place", true, true,
       [](const std::string& f, const Writer& w) {
         const std::string folder = f + "/sticky";
         std::filesystem::create_directory(folder);
         EXPECT_EQ(::chmod(folder.c_str(), 01777), 0);
         const std::string p = Name(folder, "file", w);
         MakeFile(p, 0666);
         EXPECT_EQ(::chown(p.c_str(), kNobody + 1000, kNogroup), 0);  // neither ours nor nobody's
         return p;
       },
       [](const std::string& f, const Writer& w, const std::string& outcome, const Bytes& expected,
          const Identity& before) {
         EXPECT_EQ(outcome, "no error");
         const std::string p = Name(f + "/sticky", "file", w);
         ExpectRegular(p, expected, 0666);
         EXPECT_EQ(IdentityOf(p)->Inode, before.Inode);
         EXPECT_EQ(IdentityOf(p)->Owner, kNobody + 1000);
       }},
      {"read-only file: refused with the create message, left as it was", false, true,
       [](const std::string& f, const Writer& w) {
         const std::string folder = f + "/open";
         std::filesystem::create_directory(folder);
         ::chmod(folder.c_str(), 0777);
         const std::string p = Name(folder, "file", w);
         MakeFile(p, 0444);
         if (IsRoot()) {
           EXPECT_EQ(::chown(p.c_str(), kNobody, kNogroup), 0);
         }
         return p;
       },
       [](const std::string& f, const Writer& w, const std::string& outcome, const Bytes&, const Identity& before) {
         const std::string p = Name(f + "/open", "file", w);
         EXPECT_EQ(outcome, w.Text() ? "code 5: File access denied" : "Cannot create file " + p);
         ExpectRegular(p, kPrevious, 0444);
         EXPECT_EQ(IdentityOf(p)->Inode, before.Inode);
         EXPECT_EQ(EntryNames(f + "/open").size(), 1u);
       }},
  };
}

// Saves as nobody when root (whom permissions do not stop), as ourselves otherwise.
std::string SaveAsAnotherUser(const Writer& w, const std::string& path) {
  if (!IsRoot()) return OutcomeOf([&] { w.save(path); });
  return InChild([&]() -> std::string {
    if (::setgid(kNogroup) != 0 || ::setuid(kNobody) != 0) return "cannot become nobody";
    return OutcomeOf([&] { w.save(path); });
  });
}

TEST(SaveTargetKindTest, EveryWriterKeepsWhatTheNameIs) {
  Documents docs;
  ScratchFolder reference;
  for (const Kind& kind : Kinds()) {
    if (kind.rootOnly && !IsRoot()) {
      std::cout << "[ SKIPPED  ] " << kind.name << ": private device nodes need root (mknod)\n";
      continue;
    }
    for (const Writer& w : docs.Writers()) {
      SCOPED_TRACE(std::string(kind.name) + ", " + w.name);
      w.save(reference / w.file);
      const Bytes expected = ReadBytes(reference / w.file);
      ScratchFolder folder;
      ::chmod(folder.Path().c_str(), 0755);  // nobody must reach the files
      const std::string path = kind.make(folder.Path(), w);
      const std::optional<Identity> before = IdentityOf(path);
      ASSERT_TRUE(before);
      const std::string outcome = kind.asNobody ? SaveAsAnotherUser(w, path) : OutcomeOf([&] { w.save(path); });
      kind.check(folder.Path(), w, outcome, expected, *before);
    }
  }
}

// A FIFO receives the bytes through the name and stays a FIFO: a reader on
// the other end sees exactly what the writer writes into a plain file,
// whether the writer may wait for the reader or not.
TEST(SaveTargetKindTest, FifoReceivesTheBytesAndStaysAFifo) {
  for (const FileWait wait : {FileWait::Allowed, FileWait::Refused}) {
    Documents docs;
    ScratchFolder folder;
    for (const Writer& w : docs.Writers()) {
      SCOPED_TRACE(std::string(w.name) + (wait == FileWait::Refused ? ", without waiting" : ""));
      w.save(folder / w.file);
      const Bytes expected = ReadBytes(folder / w.file);
      const std::string fifo = folder / ("fifo-" + std::string(w.file));
      ASSERT_EQ(::mkfifo(fifo.c_str(), 0640), 0);
      const auto before = IdentityOf(fifo);
      Bytes received;
      // The reader is there before a writer that will not wait opens the
      // FIFO; a write end held meanwhile keeps it from reading an end of file
      // before the save has begun.
      const int readEnd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
      ASSERT_GE(readEnd, 0);
      const int holdOpen = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      ASSERT_GE(holdOpen, 0);
      ::fcntl(readEnd, F_SETFL, 0);
      std::thread reader([&] {
        char buffer[4096];
        for (;;) {
          const ssize_t n = ::read(readEnd, buffer, sizeof buffer);
          if (n > 0) {
            received.insert(received.end(), buffer, buffer + n);
          } else if (n == 0 || errno != EINTR) {
            break;
          }
        }
        ::close(readEnd);
      });
      docs.wait = wait;
      const std::string outcome = OutcomeOf([&] { w.save(fifo); });
      docs.wait = FileWait::Allowed;
      ::close(holdOpen);
      reader.join();
      EXPECT_EQ(outcome, "no error");
      EXPECT_EQ(received, expected);
      const auto after = IdentityOf(fifo);
      ASSERT_TRUE(after);
      EXPECT_EQ(after->Type, S_IFIFO);
      EXPECT_EQ(after->Inode, before->Inode);
      EXPECT_EQ(after->Mode, 0640u);
    }
  }
}

// The window never waits: a FIFO with no reader is refused at once, with the
// create failure's message, and stays a FIFO.
TEST(SaveTargetKindTest, WithoutWaitingAFifoWithoutAReaderIsRefused) {
  Documents docs;
  docs.wait = FileWait::Refused;
  ScratchFolder folder;
  for (const Writer& w : docs.Writers()) {
    SCOPED_TRACE(w.name);
    const std::string fifo = folder / ("fifo-" + std::string(w.file));
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(OutcomeOf([&] { w.save(fifo); }), w.Text() ? "code 6: I/O error 6" : "Cannot create file " + fifo);
    EXPECT_EQ(IdentityOf(fifo)->Type, S_IFIFO);
  }
}

// A reader that holds the FIFO open and takes nothing: a writer that may not
// wait gives up once the pipe stays full, with the write failure's message.
TEST(SaveTargetKindTest, WithoutWaitingAReaderThatTakesNothingEndsTheSave) {
  ScratchFolder folder;
  Picture picture;
  picture.Assign(Bitmap::Filled(1024, 1024, 24, 0x102030));  // 3 MB: far more than a pipe holds
  const std::string fifo = folder / "stuck.bmp";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int readEnd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(readEnd, 0);
  EXPECT_EQ(OutcomeOf([&] { SaveImageFile(fifo, picture, {}, nullptr, FileWait::Refused); }), "Stream write error");
  ::close(readEnd);
}

// A FIFO whose reader goes away mid-write: the save fails with its message
// instead of the process ending on SIGPIPE.
TEST(SaveTargetKindTest, FifoWhoseReaderLeavesEndsInAMessage) {
  ScratchFolder folder;
  Picture picture;
  picture.Assign(Bitmap::Filled(1024, 1024, 24, 0x102030));  // 3 MB: far more than a pipe holds
  const std::string fifo = folder / "gone.bmp";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::thread reader([&] {
    const int fd = ::open(fifo.c_str(), O_RDONLY);
    char few[16];
    EXPECT_GT(::read(fd, few, sizeof few), 0);
    ::close(fd);
  });
  const std::string outcome = OutcomeOf([&] { SaveImageFile(fifo, picture, {}); });
  reader.join();
  EXPECT_EQ(outcome, "Stream write error");
}

}  // namespace
}  // namespace punctara::hostile
