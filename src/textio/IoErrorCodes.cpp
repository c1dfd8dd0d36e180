// Maps error numbers onto the user's failure messages.
#include "textio/IoErrorCodes.h"

#include <sys/stat.h>
#include <cerrno>

#include "common/FolderOf.h"

namespace punctara {

namespace {

std::string OwnNumberMessage(int code) { return "I/O error " + std::to_string(code); }

// True when the folder that would hold `path` exists.
bool FolderExists(const std::string& path) {
  struct stat st {};
  return ::stat(FolderOf(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string IoErrorMessage(int code) {
  switch (code) {
    case kIoFileNotFound: return "File not found";
    case kIoPathNotFound: return "Invalid filename";
    case kIoTooManyOpenFiles: return "Too many open files";
    case kIoAccessDenied: return "File access denied";
    case kIoReadBeyondEnd: return "Read beyond end of file";
    case kIoDiskFull: return "Disk full";
    case kIoInvalidNumber: return "Invalid numeric input";
    default: return OwnNumberMessage(code);
  }
}

IoError IoErrorFromCode(int code) { return IoError(code, IoErrorMessage(code)); }

IoError IoErrorFromErrno(int errnoValue, const std::string& path) {
  // An empty name has no folder to look in; it is no valid file name.
  if (errnoValue == ENOENT && (path.empty() || !FolderExists(path))) return IoErrorFromCode(kIoPathNotFound);
  return IoErrorFromErrno(errnoValue);
}

IoError IoErrorFromErrno(int errnoValue) {
  switch (errnoValue) {
    case ENOENT: return IoErrorFromCode(kIoFileNotFound);
    case ENOTDIR: return IoErrorFromCode(kIoPathNotFound);
    case EMFILE:
    case ENFILE: return IoErrorFromCode(kIoTooManyOpenFiles);
    case EACCES:
    case EPERM:
    case EROFS: return IoErrorFromCode(kIoAccessDenied);
    default: return IoError(errnoValue, OwnNumberMessage(errnoValue));
  }
}

}  // namespace punctara
