/*
 * Implements the MsgBox seam over one process-wide SeamState. Each call first checks the test
 * flag: in test mode it records the request and takes the next queued answer instead of showing
 * anything; otherwise it builds a Qt dialog parented to the active window and maps what it
 * returns. Each ask() puts a Following entry on a stack for as long as it runs, so followUp() can
 * run each question's follow function again and either give its box new text or withdraw it. In
 * test mode a message box can be held up through holdUp, which moves the program clock or turns
 * nested event loops until the time is over or the question is withdrawn.
 */
#include "ui/msgbox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <utility>

#include "base/programclock.h"
#include "base/trtext.h"
#include "ui/qtext.h"

namespace vkz {
namespace {
// Shared by every MsgBox call through st(). The deques are answer queues taken from the front, and
// the record lists grow until resetTestRecords clears them.
struct SeamState {
  bool test = false;
  std::vector<MsgRecord> shown;
  std::deque<MsgResult> answers;
  std::deque<QString> inputs;
  std::deque<QString> files;
  std::deque<int> filters;
  QStringList opened;
  std::deque<bool> viewers;
  std::vector<FileDialogRecord> dialogRecords;
  std::function<void(const MsgRecord&)> onShow;
  std::function<std::chrono::nanoseconds(const MsgRecord&)> holdTime;
  std::function<void(const MsgRecord&)> onClose;
  // Counted up and down only in answerInTest; its Down guard lowers the count on every way out.
  int up = 0;  // test mode: boxes up now
  std::function<void(const FileDialogRecord&)> onFileDialog;
  QString title = QStringLiteral("Noise Dosimeter");
  // The questions up that follow what they ask about (ask()), innermost
  // last; each follows up on its own.
  struct Following {
    // Lives on ask()'s stack. Its pointer in `following` is erased by ask's Pop guard before ask
    // returns, so followUp only ever sees entries still in use.
    const std::function<std::optional<QString>()>* follow;
    QMessageBox* box;      // the real box; none in test mode
    // Taken as shown.size() before answerInTest pushes the record, so it is that record's index.
    std::size_t record;    // test mode: its record in `shown`
    bool withdrawn = false;
  };
  std::vector<Following*> following;
};
// A function-local static: built on the first call and shared by every later one.
SeamState& st() {
  static SeamState s;
  return s;
}

// A file dialog in test mode: recorded, and open while onFileDialog runs.
void noteDialog(const QString& caption, const QString& proposed, const QString& filter) {
  const FileDialogRecord rec{caption, proposed, filter};
  st().dialogRecords.push_back(rec);
  if (st().onFileDialog) st().onFileDialog(rec);
}

// Qt's own file dialog, never the desktop's: it speaks the language chosen
// in the program (the desktop's follows the desktop's language).
constexpr QFileDialog::Options kOwnDialog = QFileDialog::DontUseNativeDialog;

// An empty queue gives an empty string, which callers read as a cancelled dialog.
QString nextFile() {
  if (st().files.empty()) return {};
  QString f = st().files.front();
  st().files.pop_front();
  return f;
}
// The buttons in the user's language (the toolkit names them in English).
void nameButtons(QMessageBox& box) {
  const std::pair<QMessageBox::StandardButton, std::string> names[] = {
      {QMessageBox::Ok, trText("MsgBox", "OK")},     {QMessageBox::Cancel, trText("MsgBox", "Cancel")},
      {QMessageBox::Yes, trText("MsgBox", "Yes")},   {QMessageBox::No, trText("MsgBox", "No")},
      {QMessageBox::Save, trText("MsgBox", "Save")}, {QMessageBox::Discard, trText("MsgBox", "Discard")},
  };
  // box.button() gives null for a button the box lacks, so only the buttons it shows are renamed.
  for (const auto& [which, name] : names)
    if (QAbstractButton* b = box.button(which)) b->setText(q(name));
}

}  // namespace

namespace {

// MsgIcon::None sets no icon. Only SaveDiscardCancel sets a default button (Save).
void setUp(QMessageBox& box, const MsgRecord& rec) {
  box.setWindowTitle(rec.title);
  box.setText(rec.text);
  switch (rec.icon) {
    case MsgIcon::Critical:
      box.setIcon(QMessageBox::Critical);
      break;
    case MsgIcon::Exclamation:
      box.setIcon(QMessageBox::Warning);
      break;
    case MsgIcon::Information:
      box.setIcon(QMessageBox::Information);
      break;
    case MsgIcon::Question:
      box.setIcon(QMessageBox::Question);
      break;
    case MsgIcon::None:
      break;
  }
  switch (rec.buttons) {
    case MsgButtons::Ok:
      box.setStandardButtons(QMessageBox::Ok);
      break;
    case MsgButtons::OkCancel:
      box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      break;
    case MsgButtons::YesNo:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      break;
    case MsgButtons::YesNoCancel:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      break;
    case MsgButtons::SaveDiscardCancel:
      box.setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
      box.setDefaultButton(QMessageBox::Save);
      break;
  }
  nameButtons(box);
}

// Save counts as Yes and Discard as No, so callers test three results for every button set. Ok and
// any code not listed also give Ok.
MsgResult resultOf(int button) {
  switch (button) {
    case QMessageBox::Cancel:
      return MsgResult::Cancel;
    case QMessageBox::Yes:
    case QMessageBox::Save:
      return MsgResult::Yes;
    case QMessageBox::No:
    case QMessageBox::Discard:
      return MsgResult::No;
    default:
      return MsgResult::Ok;
  }
}

// Test mode: a box held up for `span` on the program's clock, its own
// event loop turning meanwhile (it goes early when its question is
// withdrawn).
void holdUp(std::chrono::nanoseconds span, const SeamState::Following* f) {
  const std::chrono::nanoseconds end = monotonicNow() + span;
  const auto goes = [&] { return monotonicNow() >= end || (f && f->withdrawn); };
  while (!goes()) {
    // On a test clock, the clock is moved through the time left and the loop checks again, so what
    // falls due meanwhile runs.
    if (const auto pass = programClockPass()) {
      pass(end - monotonicNow());
      continue;
    }
    // The machine's clock: a nested event loop, as a real box runs, woken
    // at the end (or when the question goes).
    QEventLoop loop;
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    QObject::connect(&wake, &QTimer::timeout, &loop, &QEventLoop::quit);
    // Each nested loop waits at most 50 ms, so a withdrawal is seen within that time; 120 ms left
    // waits 50, 50, then 20. ceil keeps a rest under 1 ms at 1 ms rather than 0.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - monotonicNow());
    wake.start(static_cast<int>(std::clamp<long long>(left.count(), 0, 50)));
    loop.exec();
  }
}

// Test mode: the box is recorded, open while onShow runs and while it is
// held up, and answered with the next queued answer (Ok / Yes when none is
// queued).
MsgResult answerInTest(const MsgRecord& rec, const SeamState::Following* f) {
  // Recording comes first, so onShow sees the box in shown and a Following's record index points
  // at it.
  st().shown.push_back(rec);
  ++st().up;
  struct Down {
    ~Down() { --st().up; }
  } down;
  if (st().onShow) st().onShow(rec);
  if (const std::chrono::nanoseconds span = st().holdTime ? st().holdTime(rec) : std::chrono::nanoseconds{};
      span > std::chrono::nanoseconds{}) {
    holdUp(span, f);
    if (st().onClose) st().onClose(rec);
  }
  // A withdrawn question leaves the answer queue untouched.
  if (f && f->withdrawn) return MsgResult::Withdrawn;
  if (!st().answers.empty()) {
    MsgResult r = st().answers.front();
    st().answers.pop_front();
    return r;
  }
  // With no queued answer, YesNo, YesNoCancel and SaveDiscardCancel boxes give Yes (Save for the
  // last).
  return rec.buttons == MsgButtons::Ok || rec.buttons == MsgButtons::OkCancel ? MsgResult::Ok
                                                                                : MsgResult::Yes;
}

}  // namespace

MsgResult MsgBox::show(const QString& text, MsgIcon icon, MsgButtons buttons, const QString& title) {
  const MsgRecord rec{text, title.isEmpty() ? st().title : title, icon, buttons};
  if (st().test) return answerInTest(rec, nullptr);
  QMessageBox box(QApplication::activeWindow());
  setUp(box, rec);
  return resultOf(box.exec());
}

MsgResult MsgBox::ask(const std::function<std::optional<QString>()>& follow, MsgIcon icon, MsgButtons buttons,
                      const QString& title) {
  // follow runs once before anything is shown; if it gives nothing, nothing is recorded and
  // Withdrawn comes back at once.
  const std::optional<QString> text = follow();
  if (!text) return MsgResult::Withdrawn;
  const MsgRecord rec{*text, title.isEmpty() ? st().title : title, icon, buttons};
  SeamState::Following f{&follow, nullptr, st().shown.size()};
  st().following.push_back(&f);
  // Pop erases this entry on every return path, including the test-mode one.
  struct Pop {
    SeamState::Following* f;
    ~Pop() { std::erase(st().following, f); }
  } pop{&f};
  if (st().test) return answerInTest(rec, &f);
  QMessageBox box(QApplication::activeWindow());
  setUp(box, rec);
  // Set before exec, so a followUp() run from the box's own event loop can reach it.
  f.box = &box;
  const int button = box.exec();
  // followUp closes a withdrawn box with Cancel; the flag is checked first so that Cancel is not
  // reported as the user's answer.
  return f.withdrawn ? MsgResult::Withdrawn : resultOf(button);
}

void MsgBox::followUp() {
  // A copy: a withdrawn box's own loop ends only once this returns.
  for (SeamState::Following* f : std::vector<SeamState::Following*>(st().following)) {
    // A withdrawn question is not asked again, even though its entry stays until ask returns.
    if (f->withdrawn) continue;
    const std::optional<QString> text = (*f->follow)();
    if (!text) {
      f->withdrawn = true;
      // Ends the box's exec loop; ask then returns Withdrawn.
      if (f->box) f->box->done(QMessageBox::Cancel);
      continue;
    }
    if (f->box)
      f->box->setText(*text);
    else if (f->record < st().shown.size())
      st().shown[f->record].text = *text;
  }
}

QString MsgBox::input(const QString& prompt, const QString& title, const QString& defaultText) {
  // In test mode an input box goes into shown as a Question/OkCancel record, next to message
  // boxes, and an empty queue answers "".
  if (st().test) {
    st().shown.push_back(
        {prompt, title.isEmpty() ? st().title : title, MsgIcon::Question, MsgButtons::OkCancel});
    if (st().inputs.empty()) return {};
    QString s = st().inputs.front();
    st().inputs.pop_front();
    return s;
  }
  bool ok = false;
  QString s = QInputDialog::getText(QApplication::activeWindow(), title.isEmpty() ? st().title : title,
                                    prompt, QLineEdit::Normal, defaultText, &ok);
  return ok ? s : QString();
}

// Example: "Text (*.txt)|*.txt;*.log|All Files (*.*)|*.*|" gives "Text (*.txt *.log);;All Files
// (*)". A lone trailing part stops the loop, an empty name is skipped, and "Data|*.dat" becomes
// "Data (*.dat)".
QString qtFileFilter(const QString& oldFilter) {
  const QStringList parts = oldFilter.split(QLatin1Char('|'));
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    const QString& name = parts[i];
    if (name.isEmpty()) continue;
    QString patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' '));
    patterns.replace(QStringLiteral("*.*"), QStringLiteral("*"));
    // Only the last parenthesised group is replaced, and only when the name ends with ')'.
    const qsizetype open = name.lastIndexOf(QLatin1Char('('));
    if (name.endsWith(QLatin1Char(')')) && open >= 0)
      out << name.left(open + 1) + patterns + QLatin1Char(')');
    else
      out << name + QStringLiteral(" (") + patterns + QLatin1Char(')');
  }
  return out.join(QStringLiteral(";;"));
}

QString MsgBox::openFileName(QWidget* parent, const QString& caption, const QString& dir,
                             const QString& filter) {
  if (st().test) {
    noteDialog(caption, dir, filter);
    return nextFile();
  }
  return QFileDialog::getOpenFileName(parent, caption, dir, filter, nullptr, kOwnDialog);
}

QString MsgBox::saveFileName(QWidget* parent, const QString& caption, const QString& dir,
                             const QString& filter) {
  if (st().test) {
    noteDialog(caption, dir, filter);
    return nextFile();
  }
  return QFileDialog::getSaveFileName(parent, caption, dir, filter, nullptr, kOwnDialog);
}

QString MsgBox::saveFileName(QWidget* parent, const QString& caption, const QString& dir,
                             const QString& filter, int* filterIndex) {
  // Unlike the other dialogs, this also takes a filter answer, defaulting to 1 when none is
  // queued.
  if (st().test) {
    noteDialog(caption, dir, filter);
    int index = 1;
    if (!st().filters.empty()) {
      index = st().filters.front();
      st().filters.pop_front();
    }
    if (filterIndex) *filterIndex = index;
    return nextFile();
  }
  QString selected;
  const QString name = QFileDialog::getSaveFileName(parent, caption, dir, filter, &selected, kOwnDialog);
  // indexOf gives -1 when the selected entry is not found, so the index is then 0. With "A
  // (*.a);;B (*.b)" and B selected it is 2.
  if (filterIndex) *filterIndex = static_cast<int>(filter.split(QStringLiteral(";;")).indexOf(selected)) + 1;
  return name;
}

bool MsgBox::openDocument(const QString& path) {
  if (st().test) {
    st().opened << path;
    // With no queued answer, the path's existence stands in for the viewer's success.
    if (st().viewers.empty()) return QFileInfo::exists(path);
    const bool opens = st().viewers.front();
    st().viewers.pop_front();
    return opens;
  }
  // The path is made absolute first, so a relative path is resolved against the current directory.
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

void MsgBox::setTestMode(bool on) {
  st().test = on;
}
bool MsgBox::testMode() {
  return st().test;
}
std::vector<MsgRecord>& MsgBox::shown() {
  return st().shown;
}
std::deque<MsgResult>& MsgBox::answers() {
  return st().answers;
}
std::deque<QString>& MsgBox::inputAnswers() {
  return st().inputs;
}
std::deque<QString>& MsgBox::fileAnswers() {
  return st().files;
}
std::deque<int>& MsgBox::filterAnswers() {
  return st().filters;
}
QStringList& MsgBox::openedDocuments() {
  return st().opened;
}
std::deque<bool>& MsgBox::viewerAnswers() {
  return st().viewers;
}
std::vector<FileDialogRecord>& MsgBox::fileDialogRecords() {
  return st().dialogRecords;
}
std::function<void(const MsgRecord&)>& MsgBox::onShow() {
  return st().onShow;
}
std::function<std::chrono::nanoseconds(const MsgRecord&)>& MsgBox::holdTime() {
  return st().holdTime;
}
std::function<void(const MsgRecord&)>& MsgBox::onClose() {
  return st().onClose;
}
int MsgBox::boxesUp() {
  return st().up;
}
std::function<void(const FileDialogRecord&)>& MsgBox::onFileDialog() {
  return st().onFileDialog;
}
// Clears queues, records and hooks only; the test flag, the count of boxes up, the questions being
// followed and the title are kept.
void MsgBox::resetTestRecords() {
  st().shown.clear();
  st().answers.clear();
  st().inputs.clear();
  st().files.clear();
  st().filters.clear();
  st().opened.clear();
  st().viewers.clear();
  st().dialogRecords.clear();
  st().onShow = nullptr;
  st().holdTime = nullptr;
  st().onClose = nullptr;
  st().onFileDialog = nullptr;
}
void MsgBox::setAppTitle(const QString& title) {
  st().title = title;
}
QString MsgBox::appTitle() {
  return st().title;
}

}  // namespace vkz
