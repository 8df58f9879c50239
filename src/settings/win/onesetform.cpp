/*
 * One window edits whichever single-value setting the selector flags in State().flags name;
 * oneSettingOf picks that setting. At load, its caption and items fill the window. showValue moves
 * the list to the meter's value and marks it as come. SetBtn_Click turns the list position into a
 * value with oneSet, then sends it with that setting's write request through sendOneValue.
 * Unloading clears all selectors.
 */
#include "settings/win/onesetform.h"

#include <QComboBox>
#include <QFrame>
#include <QPushButton>

#include "link/frames.h"
#include "settings/win/itemlist.h"
#include "shell/uitext.h"
#include "state/programstate.h"
#include "ui/listpos.h"
#include "ui/msgbox.h"
#include "ui/qtext.h"

namespace vkz {

namespace {

// Sends `value` with the write request of setting `s`.
PortResult sendOneValue(OneSetting s, std::int32_t value) {
  // Every setting but IntervalTime returns from inside the switch. IntervalTime falls through to
  // the code below, which also keeps the value in State().records.IntervalSeconds and sends it
  // from there.
  const MeterLine line = State().line();
  switch (s) {
    case OneSetting::AutoLockKeypad:
      return CmdWriteKeypadLock(line, value);
    case OneSetting::AutoScroll:
      return CmdWriteAutoScroll(line, value);
    case OneSetting::LcdAPO:
      return CmdWriteLcdApo(line, value);
    case OneSetting::LcdContrast:
      return CmdWriteLcdContrast(line, value);
    case OneSetting::Pause:
      return CmdWritePause(line, value);
    case OneSetting::Calibration:
      return CmdWriteCalibration(line, value);
    case OneSetting::IntervalTime:
      break;
  }
  State().records.IntervalSeconds = value;
  return CmdWriteIntervalTime(line, State().records.IntervalSeconds);
}

}  // namespace

OneSetForm::OneSetForm() : SettingWindow(nullptr, 5100, 1875) {
  setObjectName(QStringLiteral("OneSetForm"));
  maximise();
  QFrame* p = makePanel("SSPanel1", 4875, 1215);
  SetCbx = makePickList(p, QStringLiteral("SetCbx"), 360, 420, 2655, 315);
  SetBtn = makeButton(p, QStringLiteral("SetBtn"), 3360, 360, 1215, 435);
  connect(SetBtn, &QPushButton::clicked, this, &OneSetForm::SetBtn_Click);
  ApplyOneSetFormText(*this);
  // The list is emptied first. With no selector set it stays empty and the title is left
  // unchanged.
  clearList(SetCbx);
  const UiText& t = State().texts;
  if (const auto s = oneSettingOf(State().flags)) {
    setWindowTitle(q(oneSetCaption(*s, t)));
    fillList(SetCbx, itemList(oneSetItems(*s, t)));
  }
  setListPosition(SetCbx, 0);  // nothing to select with no selector set
}

void OneSetForm::Form_Unload() {
  // Clearing the selectors makes oneValueWindow in readonopen.cpp stop matching this window for
  // any setting.
  SettingWindow::Form_Unload();
  State().flags.clearOneSetSelectors();
}

bool OneSetForm::showValue(int position) {
  // A position the list lacks returns false without marking the values, so stateOf still reports
  // Awaited.
  if (setListPosition(SetCbx, position) != ListStatus::Ok) return false;
  meterValuesCame();
  return true;
}

void OneSetForm::SetBtn_Click() {
  // No setting chosen: nothing to write, nothing awaited (an erase still
  // refuses first).
  const auto s = oneSettingOf(State().flags);
  if (!s) {
    // Called for its refusal message alone: whether it refuses or not, nothing is written.
    refuseWhileErasing();
    return;
  }
  if (refuseWhileErasing() || refuseUnread()) return;
  writeSetting(EraseRule::Refuse, ResumeRule::AfterSend, [&] {
    // The conversion runs inside the write step. An empty result hands writeSetting a BadValue
    // status instead of sending.
    const SetOutcome<std::int32_t> out = oneSet(*s, listPosition(SetCbx), State().texts, false);
    if (!out.record) return PortResult{PortStatus::BadValue, ""};
    return sendOneValue(*s, *out.record);
  });
}

void ApplyOneSetFormText(OneSetForm& f) {
  f.SetBtn->setText(q(State().texts.TxtSet));
}

}  // namespace vkz
