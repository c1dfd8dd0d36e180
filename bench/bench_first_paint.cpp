// Open image to the first paint that holds picture pixels, through the real
// window on Qt's offscreen platform: the clock starts at the open handler
// (what Return in the dialog or the command line calls) and stops when the
// view's first paint event with decoded rows arrives; beside it, the first
// paint whose rows fill the view, and the whole decode to the end of the
// background open. Pictures are made in a scratch
// folder with cjpeg (sequential and progressive) and removed afterwards.
// Each figure is the median of nine opens. Targets: 24 MP < 80 ms; 100 MP
// < 120 ms and within 1.5 x a 1 MP JPEG's (the median ratio of 15 pairs of
// opens made in turns);
// 500 MP < 150 ms (only with PUNCTARA_BENCH_HUGE=1: 1.5 GB of memory and a
// large scratch file). Each line prints its target and met or missed.
#include <sys/resource.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../tests/support/ScratchState.h"
#include "../tests/support/TestFiles.h"
#include "ArrivingPicture.h"
#include "FileDialog.h"
#include "MessageSink.h"
#include "ScrollBox.h"
#include "Unit1.h"
#include "common/FileDescriptor.h"
#include "common/FileIo.h"
#include "image/JpegReader.h"

namespace punctara {
namespace {

struct NoDialogs : DialogRunner {
  std::optional<DialogChoice> Run(const FileDialogSettings&) override { return std::nullopt; }
};
struct Messages : MessageSink {
  QString last;
  void ShowError(const QString&, const QString& text) override { last = text; }
  void ShowMessage(const QString&, const QString& text) override { last = text; }
};

// A textured picture as a binary PPM piped into `encoder` (cjpeg, or
// ImageMagick for an interlaced PNG), so no large scratch file is written
// beside the picture.
std::string MakePicture(const std::filesystem::path& folder, int width, int height, const std::string& kind) {
  const std::string name = std::to_string(width) + "x" + std::to_string(height) + kind;
  const std::string out = (folder / (name + (kind == "i" ? ".png" : ".jpg"))).string();
  const std::string command = kind == "i"   ? "convert ppm:- -interlace PNG 'png24:" + out + "'"
                              : kind == "p" ? "cjpeg -quality 90 -progressive -outfile '" + out + "'"
                                            : "cjpeg -quality 90 -outfile '" + out + "'";
  FILE* pipe = ::popen(command.c_str(), "w");
  if (pipe == nullptr) return out;
  std::fprintf(pipe, "P6\n%d %d\n255\n", width, height);
  std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
  unsigned seed = 12345;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      seed = seed * 1103515245u + 12345u;
      const unsigned noise = (seed >> 24) & 0x1F;
      row[x * 3 + 0] = static_cast<unsigned char>(((x >> 3) + noise) & 0xFF);
      row[x * 3 + 1] = static_cast<unsigned char>(((y >> 3) + noise) & 0xFF);
      row[x * 3 + 2] = static_cast<unsigned char>((((x + y) >> 4) + noise) & 0xFF);
    }
    std::fwrite(row.data(), 1, row.size(), pipe);
  }
  if (::pclose(pipe) != 0) std::fprintf(stderr, "making %s failed\n", out.c_str());
  return out;
}

// The process's peak resident memory so far, in bytes.
double PeakResident() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) * 1024.0;
}

// Stops the clock at the first paint of the view while decoded rows are in
// the picture.
class FirstPaint : public QObject {
 public:
  FirstPaint(TForm1& form) : form_(form) { form.ScrollBox1->viewport()->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::Paint || form_.Doc().ImageName() != expected_) return false;
    const std::int32_t rows = form_.Image1Picture().Peek().Height();
    if (!seen_ && rows > 0) {
      seen_ = true;
      ms_ = clock_.nsecsElapsed() / 1e6;
    }
    // The first screen: every row the view shows holds pixels.
    const int inView = std::min(form_.ScrollBox1->viewport()->height(), form_.Doc().Image1Extent().Height);
    if (!screenSeen_ && rows >= inView) {
      screenSeen_ = true;
      screenMs_ = clock_.nsecsElapsed() / 1e6;
    }
    return false;
  }
  void Start(const std::string& name) {
    expected_ = name;
    seen_ = screenSeen_ = false;
    clock_.start();
  }
  bool Seen() const { return seen_ && screenSeen_; }
  double Ms() const { return ms_; }
  double ScreenMs() const { return screenMs_; }
  double Now() const { return clock_.nsecsElapsed() / 1e6; }

 private:
  TForm1& form_;
  std::string expected_;
  bool seen_ = false, screenSeen_ = false;
  double ms_ = 0, screenMs_ = 0;
  QElapsedTimer clock_;
};

struct Timing {
  double firstPaint = 0, firstScreen = 0, whole = 0;
};

Timing Open(TForm1& form, FirstPaint& paint, const std::string& path) {
  paint.Start(path);
  form.OpenImageFile(QFile::decodeName(QByteArray::fromStdString(path)));
  while (!paint.Seen() && paint.Now() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  Timing t;
  t.firstPaint = paint.Ms();
  t.firstScreen = paint.ScreenMs();
  form.Arriving().WaitWhole(nullptr);
  t.whole = paint.Now();
  QCoreApplication::processEvents();
  return t;
}

// Each run replaces another picture, as the user's opens do.
Timing Median(TForm1& form, FirstPaint& paint, const std::string& path, const std::string& other, int runs) {
  std::vector<double> first, screen, whole;
  for (int i = 0; i < runs; ++i) {
    form.OpenImageFile(QFile::decodeName(QByteArray::fromStdString(other)));
    form.Arriving().WaitWhole(nullptr);
    QCoreApplication::processEvents();
    const Timing t = Open(form, paint, path);
    first.push_back(t.firstPaint);
    screen.push_back(t.firstScreen);
    whole.push_back(t.whole);
  }
  for (auto* v : {&first, &screen, &whole}) std::sort(v->begin(), v->end());
  return {first[first.size() / 2], screen[screen.size() / 2], whole[whole.size() / 2]};
}

// The first paint of `path` against that of `reference`, opened in turns
// with the same steps (each replacing the small picture), as the median of
// the pairs' ratios: a first paint of a millisecond or so is at the mercy of
// one slow wake-up, which a single median of five runs each does not outvote.
double PairedRatio(TForm1& form, FirstPaint& paint, const std::string& path, const std::string& reference,
                   const std::string& other, int pairs) {
  std::vector<double> ratios;
  for (int i = 0; i < pairs; ++i) {
    double ms[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
      form.OpenImageFile(QFile::decodeName(QByteArray::fromStdString(other)));
      form.Arriving().WaitWhole(nullptr);
      QCoreApplication::processEvents();
      // Every other pair opens the reference second.
      const bool first = (k == 0) == (i % 2 == 0);
      ms[first ? 0 : 1] = Open(form, paint, first ? reference : path).firstPaint;
    }
    ratios.push_back(ms[1] / ms[0]);
  }
  std::sort(ratios.begin(), ratios.end());
  return ratios[ratios.size() / 2];
}

// The overview a view zoomed out shows while the picture arrives, against
// the full decode of the same file, both read a piece at a time.
void ReportOverview(const std::string& path, const char* name) {
  const auto timed = [&](int denominator) {
    std::vector<double> runs;
    for (int i = 0; i < 3; ++i) {
      std::uint64_t size = 0;
      const FileDescriptor file(OpenWholeFile(path, size));
      QElapsedTimer clock;
      clock.start();
      const Bitmap bitmap = denominator == 1 ? DecodeJpegFile(file.Fd()) : DecodeJpegOverview(file.Fd(), denominator);
      runs.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::sort(runs.begin(), runs.end());
    return runs[1];
  };
  const double full = timed(1);
  for (const int d : {2, 4, 8}) {
    const double ms = timed(d);
    std::printf("%-44s %9.1f ms   %.2f x the full decode (%.1f ms)\n",
                (std::string(name) + ", overview at 1/" + std::to_string(d)).c_str(), ms, ms / full, full);
  }
}

void Report(const char* what, double ms, const char* target, bool met) {
  std::printf("%-44s %9.1f ms   target %-28s %s\n", what, ms, target, met ? "met" : "missed");
}

}  // namespace
}  // namespace punctara

int main(int argc, char** argv) {
  using namespace punctara;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  test::UseScratchStateFolder();
  QApplication app(argc, argv);
  const test::ScratchFolder folder;
  NoDialogs dialogs;
  Messages messages;
  TForm1 form(QStringLiteral("Punctara"), dialogs, messages);
  form.show();
  QCoreApplication::processEvents();
  FirstPaint paint(form);
  const bool huge = qEnvironmentVariableIntValue("PUNCTARA_BENCH_HUGE") != 0;

  const std::string small = MakePicture(folder.Path(), 64, 64, "s");
  struct Case {
    const char* name;
    int width, height;
    const char* kind;  // s sequential JPEG, p progressive JPEG, i interlaced PNG
  };
  // The huge picture runs alone, so the process's peak memory is its own.
  std::vector<Case> cases = {{"1 MP", 1000, 1000, "s"},
                             {"1 MP progressive", 1000, 1000, "p"},
                             {"24 MP", 6000, 4000, "s"},
                             {"24 MP progressive", 6000, 4000, "p"},
                             {"100 MP", 12500, 8000, "s"},
                             {"100 MP progressive", 12500, 8000, "p"},
                             {"24 MP interlaced PNG", 6000, 4000, "i"}};
  if (huge) cases = {{"500 MP", 25000, 20000, "s"}};
  std::string oneMpPath;
  for (const Case& c : cases) {
    const std::string path = MakePicture(folder.Path(), c.width, c.height, c.kind);
    const bool big = std::int64_t{c.width} * c.height > 200'000'000;
    const double residentBefore = PeakResident();
    const Timing t = big ? Open(form, paint, path) : Median(form, paint, path, small, 9);
    const double residentDecoded = PeakResident();
    if (!big && c.kind[0] != 'i' && c.width >= 12000) ReportOverview(path, c.name);
    // The 1 MP picture stays for the paired comparison with the 100 MP one.
    const std::string mp = c.name;
    double ratio = 0;
    if (mp == "1 MP") oneMpPath = path;
    if (mp == "100 MP" && !oneMpPath.empty()) ratio = PairedRatio(form, paint, path, oneMpPath, small, 15);
    if (mp != "1 MP") std::filesystem::remove(path);
    if (!messages.last.isEmpty()) std::printf("%s: message %s\n", c.name, qPrintable(messages.last));
    const std::string label = mp + (c.kind[0] == 'i' ? "" : " JPEG") + ", first paint";
    if (mp == "1 MP") {
      Report(label.c_str(), t.firstPaint, "(reference)", true);
    } else if (mp == "24 MP") {
      Report(label.c_str(), t.firstPaint, "< 80 ms", t.firstPaint < 80);
    } else if (mp == "100 MP") {
      Report(label.c_str(), t.firstPaint, "< 120 ms", t.firstPaint < 120);
      std::printf("%-44s %9.2f x    target %-28s %s\n", "100 MP JPEG, first paint / 1 MP's (15 pairs)", ratio,
                  "<= 1.5 x", ratio <= 1.5 ? "met" : "missed");
    } else if (mp == "500 MP") {
      Report(label.c_str(), t.firstPaint, "< 150 ms", t.firstPaint < 150);
    } else {
      Report(label.c_str(), t.firstPaint, "(shown)", true);
    }
    std::printf("%-44s %9.1f ms\n", (mp + ", first screen (every row in view)").c_str(), t.firstScreen);
    std::printf("%-44s %9.1f ms\n", (mp + ", whole picture").c_str(), t.whole);
    if (big) {
      // Peak memory against the picture's 24-bit bytes, once decoded and
      // again once the window has settled (its reduced copies made).
      QElapsedTimer settle;
      settle.start();
      while (settle.elapsed() < 3000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
      const double picture = 3.0 * c.width * c.height;
      std::printf("%-44s %9.2f x    target %-28s %s (before the open %.2f x)\n",
                  "500 MP peak memory, decoded / picture", residentDecoded / picture, "<= 1.1 x",
                  residentDecoded <= 1.1 * picture ? "met" : "missed", residentBefore / picture);
      std::printf("%-44s %9.2f x    target %-28s %s\n", "500 MP peak memory, settled / picture",
                  PeakResident() / picture, "<= 1.1 x", PeakResident() <= 1.1 * picture ? "met" : "missed");
    }
  }
  if (!oneMpPath.empty()) std::filesystem::remove(oneMpPath);
  return 0;
}
