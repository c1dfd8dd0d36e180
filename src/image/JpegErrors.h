// libjpeg's fatal errors: the error manager every JPEG entry point installs,
// and the one table from libjpeg-turbo's message codes to the numbers users
// see in "JPEG error #%d".
#pragma once

#include <csetjmp>
#include <cstdio>
#include <string>
#include <type_traits>

#include <jpeglib.h>

namespace punctara {

// An error manager of our own: libjpeg's fatal errors jump back to the entry
// point that set Jump (never an exception through libjpeg's C frames);
// warnings and trace messages are dropped.
struct JpegErrorManager {
  jpeg_error_mgr Manager;  // first, so libjpeg's pointer to it is ours too
  std::jmp_buf Jump;
  int Code = 0;  // libjpeg-turbo's message code of the fatal error
};
// libjpeg hands back a pointer to Manager, which is turned into one to the
// whole: that is defined only for a standard-layout struct whose first member it is.
static_assert(std::is_standard_layout_v<JpegErrorManager>);

// Prepares the manager and returns the pointer to store in cinfo.err.
jpeg_error_mgr* UseJpegErrorManager(JpegErrorManager& errors);

// The number users see for a libjpeg-turbo message code: the number the same
// message has in libjpeg release 6a.
int JpegErrorNumber(int libjpegCode);

// "JPEG error #<number>" for a libjpeg-turbo message code.
std::string JpegErrorText(int libjpegCode);

}  // namespace punctara
