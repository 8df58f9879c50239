/*
 * Builds the erase window and handles its Clear button: an unsupported model does nothing, a
 * running download is refused before any question, then the user confirms and the poll engine is
 * asked to erase; ApplyClearMemoryFrmText fills the title and button texts.
 */
#include "settings/win/clearmemoryfrm.h"

#include <QFrame>
#include <QPushButton>

#include "link/frames.h"
#include "polling/pollloop.h"
#include "polling/pollstate.h"
#include "shell/uitext.h"
#include "state/programstate.h"
#include "ui/msgbox.h"
#include "ui/qtext.h"

namespace vkz {

ClearMemoryFrm::ClearMemoryFrm() : SettingWindow(&State().flags.ClearMemoryFrmOpen, 4320, 2650) {
  setObjectName(QStringLiteral("ClearMemoryFrm"));
  maximise();
  QFrame* p = makePanel("SSPanel1", 4095, 2010);
  ClearBtn = makeButton(p, QStringLiteral("ClearBtn"), 480, 720, 1815, 555);
  ExitBtn = makeButton(p, QStringLiteral("ExitBtn"), 2520, 720, 1095, 555);
  connect(ClearBtn, &QPushButton::clicked, this, &ClearMemoryFrm::ClearBtn_Click);
  connect(ExitBtn, &QPushButton::clicked, this, &SettingWindow::ExitBtn_Click);
  // Runs last, since it writes through both button pointers made just above.
  ApplyClearMemoryFrmText(*this);
}

void ClearMemoryFrm::ClearBtn_Click() {
  // Without a supported model the click is silent: no box at all.
  if (!isSupportedModel(State().polling.MeterModel)) return;
  // The engine refuses an erase while a download runs: no question is asked
  // for one it would refuse.
  if (State().poll.downloadRunning()) {
    MsgBox::show(q(eraseDuringDownloadText()), MsgIcon::Critical);
    return;
  }
  if (MsgBox::show(q(State().texts.TxtClearMemoryAreYouSure), MsgIcon::None, MsgButtons::OkCancel,
                   QStringLiteral("Warning")) != MsgResult::Ok)
    return;
  // A true result means the request went out, so nothing more is shown here.
  const PortResult sent = State().poll.eraseMemory();
  if (sent) return;
  // The engine's refusal says why itself; a request not sent, what failed.
  MsgBox::show(q(sent.status == PortStatus::Busy ? sent.error : UnsentRequestText(eraseNotSentText(), sent)),
               MsgIcon::Critical);
}

void ApplyClearMemoryFrmText(ClearMemoryFrm& f) {
  const UiText& t = State().texts;
  f.setWindowTitle(q(t.TxtClearMemory));
  f.ClearBtn->setText(q(t.TxtClearMemory));
  f.ExitBtn->setText(q(t.TxtExit));
}

}  // namespace vkz
