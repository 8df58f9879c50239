#include "ui/captionrun.h"

#include <QVariant>

#include "ui/formregistry.h"

namespace vkz {
namespace {
// Kept on the window itself: how many runs show their progress in its
// caption, and the caption it had before the first of them.
constexpr const char* kRuns = "vkzCaptionRuns";
constexpr const char* kOwnCaption = "vkzOwnCaption";

QByteArray classNameOf(const QWidget* w) {
  QByteArray name(w->metaObject()->className());
  const qsizetype colon = name.lastIndexOf("::");
  return colon >= 0 ? name.mid(colon + 2) : name;
}
}  // namespace

CaptionRun::CaptionRun(QWidget* window) : window_(window) {
  if (!window_) return;
  className_ = classNameOf(window_);
  enter(window_);
}

CaptionRun::~CaptionRun() {
  end();
}

void CaptionRun::enter(QWidget* w) {
  const int runs = w->property(kRuns).toInt();
  if (runs == 0) w->setProperty(kOwnCaption, w->windowTitle());
  w->setProperty(kRuns, runs + 1);
}

void CaptionRun::leave(QWidget* w) {
  const int runs = w->property(kRuns).toInt() - 1;
  w->setProperty(kRuns, runs > 0 ? QVariant(runs) : QVariant());
  if (runs > 0) return;
  w->setWindowTitle(w->property(kOwnCaption).toString());
  w->setProperty(kOwnCaption, QVariant());
}

QWidget* CaptionRun::window() {
  // The program's window of this kind, when the one the run started on was
  // unloaded and another loaded in its place.
  QWidget* now = className_.isEmpty() ? nullptr : FormRegistry::findByClassName(className_.constData());
  if (now && now != window_) {
    if (window_) leave(window_);
    window_ = now;
    enter(now);
  }
  return window_;
}

void CaptionRun::show(const QString& text) {
  if (ended_) return;
  if (QWidget* w = window()) w->setWindowTitle(text);
}

void CaptionRun::end() {
  if (ended_) return;
  ended_ = true;
  if (window_) leave(window_);
}

}  // namespace vkz
