// What a user waits when opening a data file: the main window's Open action
// from the click to the first paint of the file list window's records, in a
// program just started (each run in a process of its own, the file already
// in the system's cache; the click comes once the main window has painted
// and the program waits, as a user's does), and the memory the open takes
// at its peak above what the program held before the click. Two budgets: a meter's whole
// memory (131,072 records) within 100 ms, what a user takes as instant, and
// 1,000,000 records within half a second; the peak at most 2.5 times the
// file's size. Medians of the runs.
//
// Beside them, measured in the same runs so that a busy machine shows in
// all figures alike: the reader alone (the grids filled, no window), the
// file's bytes read into memory of its size (what any reader that kept the
// file's text would pay), and the same road for a data file without
// records (the window alone).
//
//   bench_open [runs] [folder]    (default: 3 runs, the system's temporary folder)
//   Run it under an X server (xvfb-run); without one it opens the window
//   offscreen and says so.
#include <fcntl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../common/procstat.h"
#include "base/appdir.h"
#include "benchdata.h"
#include "polling/measurement.h"
#include "shell/uitext.h"
#include "shell/win/panel.h"
#include "state/programstate.h"
#include "support/common/program_reset.h"
#include "support/common/window_reset.h"
#include "ui/flexgrid.h"
#include "ui/formregistry.h"
#include "ui/msgbox.h"
#include "views/datafile.h"
#include "views/win/filelistfrm.h"

using namespace vkz;
using bench::Clock;
using bench::secondsSince;

namespace {

struct Budget {
  int records;
  double seconds;
};
constexpr Budget kBudgets[] = {{131072, 0.100}, {1000000, 0.500}};
// The peak memory of an open, above what the program held before it, in
// files' sizes.
constexpr double kMemoryBound = 2.5;

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// One measurement: its seconds, the peak resident memory above what the
// process held before it, and what it held before (kB).
struct Figure {
  double seconds = -1;
  long peakKb = 0;
  long ownKb = 0;
};

// Starts a measurement: what the process holds now, and its peak set back
// to it.
long startPeak() {
  std::ofstream("/proc/self/clear_refs") << "5";
  return bench::statusKb("VmRSS:");
}

// Notes the first paint of the file list window's record grid.
class FirstPaint : public QObject {
 public:
  bool painted = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !painted) {
      FileListFrm* f = FormRegistry::find<FileListFrm>();
      if (f && watched == f->GridRecord->viewport()) painted = true;
    }
    return false;
  }
};

// Notes the main window's first paint.
class MainPainted : public QObject {
 public:
  explicit MainPainted(QWidget* main) : main_(main) {}
  bool painted = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && watched == main_) painted = true;
    return false;
  }

 private:
  QWidget* main_;
};

// The main window as the program starts it, with no meter, shown and
// settled: a user clicks Open in a window on the screen, once it has
// painted and the program waits for them.
Panel* startProgram(const QString& appDirectory) {
  test::useWindowReset();
  test::resetProgram();
  setAppDir(appDirectory.toStdString());
  LoadDefaultStrings(State().texts);
  MsgBox::setTestMode(true);
  auto* panel = new Panel();
  panel->setTimersFrozen(true);
  panel->MDIForm_Load();
  MainPainted main(panel);
  panel->installEventFilter(&main);
  panel->show();
  const auto t0 = Clock::now();
  while (!main.painted && secondsSince(t0) < 10)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  panel->removeEventFilter(&main);
  // What the start left for the event loop, until it rests.
  for (const auto rest = Clock::now(); secondsSince(rest) < 0.2;)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
  return panel;
}

// The Open action on `path` until the record grid has painted once, or a
// line that says what went wrong.
Figure openUntilPainted(Panel* panel, const std::string& path, int records) {
  FirstPaint paint;
  qApp->installEventFilter(&paint);
  MsgBox::fileAnswers().push_back(QString::fromStdString(path));
  Figure f;
  f.ownKb = startPeak();
  const auto t0 = Clock::now();
  panel->Toolbar1_ButtonClick(QStringLiteral("Open"));
  while (!paint.painted && secondsSince(t0) < 30)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  const double took = secondsSince(t0);
  f.peakKb = bench::statusKb("VmHWM:") - f.ownKb;
  qApp->removeEventFilter(&paint);
  const FileListFrm* w = FormRegistry::find<FileListFrm>();
  if (!paint.painted || !w || w->GridRecord->Rows() != records + 1 || !MsgBox::shown().empty()) {
    std::printf("the open went wrong: %d rows%s%s\n", w ? w->GridRecord->Rows() : -1,
                paint.painted ? "" : ", never painted",
                MsgBox::shown().empty() ? "" : (", " + MsgBox::shown().back().text.toStdString()).c_str());
    return {};
  }
  f.seconds = took;
  return f;
}

// The reader alone: the three grids of no window filled from the file.
Figure readerAlone(const std::string& path) {
  bench::Grids g = bench::readerGrids();
  MeasurementData m;
  Figure f;
  f.ownKb = startPeak();
  const auto t0 = Clock::now();
  const OpenResult r = ReadDataFile(path, "", g.userInfo, g.header, g.records, m);
  f.seconds = secondsSince(t0);
  f.peakKb = bench::statusKb("VmHWM:") - f.ownKb;
  if (!r.ok()) {
    std::printf("the reader went wrong: %s\n", r.message.c_str());
    return {};
  }
  return f;
}

// The file's bytes read into memory of the file's size.
Figure bytesAlone(const std::string& path) {
  Figure f;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return f;
  const size_t size = std::filesystem::file_size(path);
  f.ownKb = startPeak();
  const auto t0 = Clock::now();
  std::unique_ptr<char[]> bytes(new char[size]);
  size_t at = 0;
  for (ssize_t n; at < size && (n = ::pread(fd, bytes.get() + at, size - at, static_cast<off_t>(at))) > 0;)
    at += static_cast<size_t>(n);
  f.seconds = secondsSince(t0);
  f.peakKb = bench::statusKb("VmHWM:") - f.ownKb;
  ::close(fd);
  if (at != size) f.seconds = -1;
  return f;
}

// One measurement in this process ("open", "reader" or "bytes"), printed
// for the parent.
int measureHere(char** argv, const std::string& kind, const std::string& path, int records) {
  Figure f;
  if (kind == "reader") {
    f = readerAlone(path);
  } else if (kind == "bytes") {
    f = bytesAlone(path);
  } else {
    int argc = 1;
    QApplication app(argc, argv);
    QTemporaryDir appDirectory;
    Panel* panel = startProgram(appDirectory.path());
    f = openUntilPainted(panel, path, records);
    FormRegistry::unloadAll();
    delete panel;
    test::resetProgram();
  }
  if (f.seconds >= 0) std::printf("%.9f %ld %ld\n", f.seconds, f.peakKb, f.ownKb);
  return 0;
}

// Runs this program again for one measurement; its figure (seconds -1 when
// it failed; what it printed besides is passed on).
Figure measureInChild(const char* kind, const std::string& path, int records) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  std::fflush(stdout);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], 1);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 2);  // the window system's notes
    ::close(fds[0]);
    const std::string n = std::to_string(records);
    ::execl("/proc/self/exe", "bench_open", "--one", kind, path.c_str(), n.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  std::string out;
  char buf[4096];
  for (ssize_t got; (got = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(got));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  Figure f;
  if (std::sscanf(out.c_str(), "%lf %ld %ld", &f.seconds, &f.peakKb, &f.ownKb) != 3 ||
      out.find('\n') + 1 != out.size()) {
    std::printf("  %s: %s", kind, out.empty() ? "no figure\n" : out.c_str());
    return {};
  }
  return f;
}

// The medians of a kind's runs.
struct Medians {
  std::vector<double> seconds, peakMb, ownMb;
  bool failed = false;
  void add(const Figure& f) {
    failed = failed || f.seconds < 0;
    if (f.seconds < 0) return;
    seconds.push_back(f.seconds);
    peakMb.push_back(f.peakKb / 1024.0);
    ownMb.push_back(f.ownKb / 1024.0);
  }
  double ms() const { return median(seconds) * 1e3; }
  double peak() const { return median(peakMb); }
  double own() const { return median(ownMb); }
};

// Writes the data file of a measurement of `records` records.
bool writeMeasurement(const std::string& path, int records) {
  bench::Grids g = bench::makeMeasurement(records);
  return SaveDataFile(path, "VKZ 418", g.userInfo, g.header, g.records).ok();
}

// The window alone: the same road for a data file without records.
void runWindowAlone(int runs, const std::filesystem::path& dir) {
  const std::string path = (dir / "bench_open_0.vkz").string();
  if (!writeMeasurement(path, 0)) return;
  Medians open;
  for (int i = 0; i < runs; ++i) open.add(measureInChild("open", path, 0));
  std::printf("  a data file without records (the window alone): open to first paint %6.1f ms\n", open.ms());
  std::filesystem::remove(path);
}

// Writes the file of one budget, measures it and prints the verdict. False
// when the budget is missed.
bool runBudget(const Budget& b, int runs, const std::filesystem::path& dir) {
  const std::string path = (dir / ("bench_open_" + std::to_string(b.records) + ".vkz")).string();
  if (!writeMeasurement(path, b.records)) return false;
  const double fileMb = static_cast<double>(std::filesystem::file_size(path)) / (1024.0 * 1024.0);
  measureInChild("reader", path, b.records);  // the file in the page cache for every run alike
  Medians open, reader, bytes;
  for (int i = 0; i < runs; ++i) {
    open.add(measureInChild("open", path, b.records));
    reader.add(measureInChild("reader", path, b.records));
    bytes.add(measureInChild("bytes", path, b.records));
  }
  const bool fast = !open.failed && open.ms() <= b.seconds * 1e3;
  const bool small = !open.failed && open.peak() <= kMemoryBound * fileMb;
  std::printf(
      "  %7d records, %5.1f MiB: open to first paint %7.1f ms (budget %4.0f ms: %s); peak %6.1f MiB "
      "above the program's %5.1f MiB (bound %5.1f MiB: %s)\n",
      b.records, fileMb, open.ms(), b.seconds * 1e3, fast ? "met" : "MISSED", open.peak(), open.own(),
      kMemoryBound * fileMb, small ? "met" : "MISSED");
  std::printf(
      "  %7s  beside it: reader alone %6.1f ms, peak %6.1f MiB; the file's bytes alone %6.1f ms, "
      "peak %6.1f MiB\n",
      "", reader.ms(), reader.peak(), bytes.ms(), bytes.peak());
  std::filesystem::remove(path);
  return fast && small && !reader.failed && !bytes.failed;
}

}  // namespace

int main(int argc, char** argv) {
  const bool xServer =
      !qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  if (argc == 5 && std::string(argv[1]) == "--one")
    return measureHere(argv, argv[2], argv[3], std::atoi(argv[4]));
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const std::filesystem::path dir = argc > 2 ? argv[2] : std::filesystem::temp_directory_path();
  std::printf(
      "Opening a data file, click to first paint, in a program just started (medians of %d runs; %s)\n", runs,
      xServer ? "X server" : "offscreen, not the budgets' setting: run under xvfb-run");
  runWindowAlone(runs, dir);
  bool all = true;
  for (const Budget& b : kBudgets) all = runBudget(b, runs, dir) && all;
  std::printf("budgets %s\n", all ? "met" : "MISSED");
  return 0;
}
