// The main window's meter-name panel: a hidden service function. A double
// click on the empty client area asks for the access code; a text holding
// it, with a supported meter identified, opens the panel and reads the
// meter's name as a setting window reads its values: the box emptied, the
// name asked for again while it does not come, the user told when it never
// does (reply 0x11 fills the box, once per opening, and never over what
// the user typed). Set writes the name padded to 11 characters (0x8E), and
// only once the meter's name came; Exit hides the panel. The name travels
// in code page 1252 both ways: a character without a byte there is
// refused before anything is sent.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "base/handlerstep.h"
#include "base/trtext.h"
#include "link/frames.h"
#include "link/porttable.h"
#include "link/win/askuntilanswered.h"
#include "settings/metertext.h"
#include "settings/setoutcome.h"
#include "shell/win/panel.h"
#include "state/programstate.h"
#include "ui/msgbox.h"
#include "ui/qtext.h"
#include "ui/twips.h"

namespace vkz {

void Panel::buildMeterNamePanel() {
  // Inside the strip of the detected meters, hidden until the access code
  // is given.
  SNPic = new QFrame(ControlPic);
  SNPic->setObjectName(QStringLiteral("SNPic"));
  SNPic->setFrameShape(QFrame::Panel);
  SNPic->setFrameShadow(QFrame::Raised);
  SNPic->setAutoFillBackground(true);
  setTwipsGeometry(SNPic, 4320, 0, 5775, 1335);
  SNPic->hide();
  Label1 = new QLabel(QStringLiteral("S/N"), SNPic);
  Label1->setObjectName(QStringLiteral("Label1"));
  setTwipsGeometry(Label1, 120, 120, 615, 255);
  SNTxt = new QLineEdit(SNPic);
  SNTxt->setObjectName(QStringLiteral("SNTxt"));
  setTwipsGeometry(SNTxt, 120, 360, 3855, 375);
  // At most 11 characters typed; the read-back shows all 12 of the meter's.
  SNTxt->setValidator(new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral(".{0,%1}").arg(kMeterNameWriteLength)), SNTxt));
  SNExitBtn = new QPushButton(QStringLiteral("Exit"), SNPic);
  SNExitBtn->setObjectName(QStringLiteral("SNExitBtn"));
  setTwipsGeometry(SNExitBtn, 2400, 840, 615, 375);
  SNSendBtn = new QPushButton(QStringLiteral("Set"), SNPic);
  SNSendBtn->setObjectName(QStringLiteral("SNSendBtn"));
  setTwipsGeometry(SNSendBtn, 3120, 840, 855, 375);
  connect(SNExitBtn, &QPushButton::clicked, this, &Panel::SNExitBtn_Click);
  connect(SNSendBtn, &QPushButton::clicked, this, &Panel::SNSendBtn_Click);
  // Only the user's own edits (typing, pasting), never the meter's name.
  connect(SNTxt, &QLineEdit::textEdited, this, [this] { nameTyped_ = true; });
}

void Panel::MDIForm_DblClick() {
  bool opened = false;
  step([&] {
    const QString typed = MsgBox::input(QStringLiteral("Enter the Code \n"),
                                        QStringLiteral("Input Meter Code"), QStringLiteral("Meter Name"));
    if (typed.isEmpty()) return;
    if (!meterNameAccess(typed.toStdString(), State().polling.MeterModel)) return;
    SNPic->show();
    SNPic->raise();
    opened = true;
  });
  if (opened) readMeterName();
}

void Panel::readMeterName() {
  // A new opening: nothing in the box may pass for this meter's name (the
  // previous meter's, a name typed before), and the first answer the meter
  // sends now is the one the box takes.
  SNTxt->clear();
  nameCame_ = false;
  nameTyped_ = false;
  bool unread = false;
  {
    PollPause pause(State().poll);
    step([&] {
      unread = !askUntilAnswered(
          kMeterNameRead, [] { return CmdReadMeterName(State().line()); },
          [this] {
            if (SNPic->isHidden()) return ReadState::Closed;  // Exit meanwhile: nothing to say
            return nameCame_ ? ReadState::Shown : ReadState::Awaited;
          },
          // Each ask awaited as a setting window's read asked again.
          kReadAgainSeconds);
    });
  }
  // Said once polling runs again.
  if (unread) MsgBox::show(q(meterNotReadText()), MsgIcon::Critical);
}

void Panel::SNSendBtn_Click() {
  // Another port linked since the panel was opened: the box holds the name
  // of the meter on the port before, never this meter's.
  if (nameCame_ && nameLine_ != lineNow()) {
    SNTxt->clear();
    nameCame_ = false;
  }
  // The box holds the meter's name, or what the user made of it, only once
  // that name came: before, Set would write blanks or a stale name over it.
  if (!nameCame_) {
    MsgBox::show(q(settingsUnreadText()), MsgIcon::Critical);
    return;
  }
  const SetOutcome<MeterNameWrite> name = meterNameSet(SNTxt->text().toStdString());
  if (!name.record) {
    MsgBox::show(q(name.refusal), MsgIcon::Critical);
    return;
  }
  PortResult sent{PortStatus::Failed, trText("Port", "the request could not be made")};
  {
    PollPause pause(State().poll);
    step([&] { SNTxt->setText(q(name.record->shown)); });
    // The acknowledgement is awaited: the engine says when none comes.
    step([&] {
      sent = State().poll.writeAwaited([&] { return CmdWriteMeterName(State().line(), name.record->bytes); });
    });
  }
  // A name that never went out is said so, not left to silence; one held
  // back while an earlier setting awaits its answer says why.
  if (sent.status == PortStatus::Busy)
    MsgBox::show(q(sent.error), MsgIcon::Exclamation);
  else if (!sent)
    MsgBox::show(q(UnsentRequestText(State().texts.TxtSetFail, sent)), MsgIcon::Critical);
}

std::pair<int, int> Panel::lineNow() {
  const PortEntry* e = CurrentEntry(State().link);
  return {State().link.CurPort, e ? e->PortNo : 0};
}

void Panel::SNExitBtn_Click() {
  SNPic->hide();
}

}  // namespace vkz
