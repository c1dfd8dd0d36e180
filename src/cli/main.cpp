// punctara-batch: Punctara's file commands for scripts, without a window.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <streambuf>
#include <string>
#include <vector>

#include "BatchRunner.h"

namespace {

// Standard output written straight to descriptor 1, keeping the errno of the
// first write that failed: a stream only says that it failed, and a script
// that loses its output to a full disk is to be told why.
class StandardOutput : public std::streambuf {
 public:
  StandardOutput() { setp(buffer_, buffer_ + sizeof buffer_); }
  // Writes what is left and closes the descriptor. Returns 0 or the errno of
  // the first failure.
  int Finish() {
    Drain();
    if (::close(STDOUT_FILENO) != 0 && errno != EINTR && error_ == 0) error_ = errno;
    return error_;
  }

 protected:
  int_type overflow(int_type c) override {
    if (!Drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  int sync() override { return Drain() ? 0 : -1; }

 private:
  // Output after a failure is dropped: the run already ends in status 1.
  bool Drain() {
    for (const char* p = pbase(); error_ == 0 && p < pptr();) {
      const ssize_t n = ::write(STDOUT_FILENO, p, static_cast<std::size_t>(pptr() - p));
      if (n > 0) {
        p += n;
      } else if (n == 0) {
        error_ = EIO;  // no progress and no error: never spin
      } else if (errno != EINTR) {
        error_ = errno;
      }
    }
    setp(buffer_, buffer_ + sizeof buffer_);
    return error_ == 0;
  }

  char buffer_[64 * 1024];
  int error_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  StandardOutput output;
  std::ostream out(&output);
  int status = punctara::BatchMain(args, out, std::cerr);
  out.flush();
  if (const int error = output.Finish()) {
    std::cerr << "punctara-batch: cannot write to standard output: " << std::strerror(error) << '\n';
    status = 1;
  }
  return status;
}
