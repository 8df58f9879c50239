// Long runs that show their progress in a window's caption (a report, a
// save, a histogram's count) and put the caption back when they end. A
// report is made while the windows go on, so such runs may overlap and end
// in any order: the caption the window had before the first of them is put
// back when the last one ends, and never a progress text of another run.
//
// A program window that is loaded afresh while a run goes on (the file list
// when another file is opened into it) is the same window to the user: the
// run follows it and shows its progress in the new window's caption.
#pragma once
#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace vkz {

class CaptionRun {
 public:
  // Starts a run on `window`'s caption (nullptr: a run without a window).
  explicit CaptionRun(QWidget* window);
  ~CaptionRun();  // end()
  CaptionRun(const CaptionRun&) = delete;
  CaptionRun& operator=(const CaptionRun&) = delete;

  // Writes a progress text into the caption.
  void show(const QString& text);
  // Ends the run: the last run on the window puts its own caption back.
  void end();

 private:
  // The window the run writes to now: the one it started on, or the window
  // of the program loaded in its place since.
  QWidget* window();
  // Starts the count of runs on `w`, keeping its own caption.
  static void enter(QWidget* w);
  // Ends one run on `w`; the last one puts its own caption back.
  static void leave(QWidget* w);

  QPointer<QWidget> window_;
  QByteArray className_;  // of the window the run started on
  bool ended_ = false;
};

}  // namespace vkz
