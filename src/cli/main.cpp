// punctara-batch: Punctara's file commands for scripts, without a window.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "BatchRunner.h"

namespace {

// Output that never reached standard output (a full disk, /dev/full) is a
// failure like any other: it must not end in status 0. Returns the errno of
// the failure, -1 when the stream failed without saying why, or 0.
int FinishStandardOutput() {
  std::cout.flush();
  int error = std::cout ? 0 : -1;
  errno = 0;
  if (std::fflush(stdout) != 0 && error == 0) error = errno != 0 ? errno : -1;
  errno = 0;
  if (std::fclose(stdout) != 0 && error == 0) error = errno != 0 ? errno : -1;
  return error;
}

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  int status = punctara::BatchMain(args, std::cout, std::cerr);
  if (const int error = FinishStandardOutput()) {
    std::cerr << "punctara-batch: cannot write to standard output";
    if (error > 0) std::cerr << ": " << std::strerror(error);
    std::cerr << '\n';
    status = 1;
  }
  return status;
}
