/*
 * Builds the LED alarm window: a switch list and, for each alarm quantity, a row holding a name
 * label, a lower-limit box and an upper-limit box. entries() collects the switch position and the
 * raw box texts into a LedAlarmModel, and both the meter's reply and Set work through that model.
 * showLedAlarm lays the reply over the current entries and writes the result back into the
 * widgets. LEDAlarmBtn_Click checks the entries with ledAlarmSet, stores the accepted record in
 * the program state and sends it.
 */
#include "settings/win/ledalarmfrm.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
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
// Object names of the quantity labels, in row order. The visible text of each label comes later
// from alarmname in ApplyLEDAlarmFrmText.
const char* const kQuantityLabels[kAlarmQuantities] = {"LasLbl",   "LaeqLb",   "LcpkLb",   "LzpkLb",
                                                       "LavgLbl",  "TwaLbl",   "PtwaLbl",  "LepdLbl",
                                                       "PLepdLbl", "Lex8hLbl", "Plex8hLbl"};
}  // namespace

// The window's open flag in State().flags goes to SettingWindow.
LEDAlarmFrm::LEDAlarmFrm() : SettingWindow(&State().flags.LEDAlarmFrmOpen, 6135, 7290) {
  setObjectName(QStringLiteral("LEDAlarmFrm"));
  maximise();
  QFrame* p = makePanel("SSPanel1", 5895, 6615);
  EnabledLbl = makeLabel(p, QStringLiteral("EnabledLbl"), 360, 300);
  EnabledCbx = makePickList(p, QStringLiteral("EnabledCbx"), 1800, 240, 1215, 315);
  LowerLimitLbl = makeLabel(p, QStringLiteral("LowerLimitLbl"), 1800, 780);
  UpperLimitLbl = makeLabel(p, QStringLiteral("UpperLimitLbl"), 3120, 780);
  for (int i = 0; i < kAlarmQuantities; ++i) {
    const auto k = static_cast<std::size_t>(i);
    // Rows step 420 down from 1140, so row 0 sits at 1140 and row 2 at 1980. Each label is placed
    // 60 below its boxes' top.
    const int top = 1140 + 420 * i;
    QuantityLbl[k] = makeLabel(p, QString::fromLatin1(kQuantityLabels[k]), 360, top + 60);
    LowerTxt[k] = makeNumberBox(p, QStringLiteral("LowerTxt_%1").arg(i), 3, 1800, top, 855, 315);
    UpperTxt[k] = makeNumberBox(p, QStringLiteral("UpperTxt_%1").arg(i), 3, 3120, top, 855, 315);
    // Each row starts at lower 80 and upper 120 until showLedAlarm writes the meter's limits over
    // them.
    LowerTxt[k]->setText(QStringLiteral("80"));
    UpperTxt[k]->setText(QStringLiteral("120"));
  }
  LEDAlarmBtn = makeButton(p, QStringLiteral("LEDAlarmBtn"), 4440, 4440, 1215, 555);
  ExitBtn = makeButton(p, QStringLiteral("ExitBtn"), 4440, 5160, 1215, 555);
  LEDAlarmBtn->setText(QStringLiteral("Set"));
  ExitBtn->setText(QStringLiteral("Exit"));
  connect(LEDAlarmBtn, &QPushButton::clicked, this, &LEDAlarmFrm::LEDAlarmBtn_Click);
  connect(ExitBtn, &QPushButton::clicked, this, &SettingWindow::ExitBtn_Click);
  // The switch list is filled after the captions are set, and it shows no position until the
  // meter's reply sets one.
  ApplyLEDAlarmFrmText(*this);
  fillList(EnabledCbx, itemList(ledAlarmEnableItems(State().texts)));
}

// The member of the same name hides the namespace function, so the call must be qualified with
// vkz::.
std::string LEDAlarmFrm::alarmname(int index) const {
  return vkz::alarmname(index, State().texts);
}

// Texts are taken unchecked; range and order checks happen in ledAlarmSet when Set is pressed.
LedAlarmModel LEDAlarmFrm::entries() const {
  LedAlarmModel m;
  m.enable = listPosition(EnabledCbx);
  for (std::size_t k = 0; k < kAlarmQuantities; ++k) {
    m.lower[k] = LowerTxt[k]->text().toStdString();
    m.upper[k] = UpperTxt[k]->text().toStdString();
  }
  return m;
}

void LEDAlarmFrm::showLedAlarm(const LedAlarmReadback& alarm) {
  // Starts from the entries as they stand, so that LedAlarmModel::apply lays the reply over them;
  // the boxes then show the merged model.
  LedAlarmModel m = entries();
  m.apply(alarm);
  for (std::size_t k = 0; k < kAlarmQuantities; ++k) {
    UpperTxt[k]->setText(q(m.upper[k]));
    LowerTxt[k]->setText(q(m.lower[k]));
  }
  setListPosition(EnabledCbx, m.enable);
  // Marks the meter's values as come, which readBackTaken reports and which lets refuseUnread
  // pass.
  meterValuesCame();
}

void LEDAlarmFrm::LEDAlarmBtn_Click() {
  // Each helper returns true when it refuses.
  if (refuseWhileErasing() || refuseUnread()) return;
  const SetOutcome<LedAlarmSetting> out = ledAlarmSet(entries(), State().texts, false);
  // A refused check shows its refusal text and writes nothing.
  if (!out.record) {
    MsgBox::show(q(out.refusal), MsgIcon::Critical);
    return;
  }
  // The record is copied into State().records inside the write step and sent from there.
  writeSetting(EraseRule::Refuse, ResumeRule::AfterSend, [&] {
    State().records.LedAlarmRecord = *out.record;
    return CmdWriteLedAlarm(State().line(), State().records.LedAlarmRecord);
  });
}

void ApplyLEDAlarmFrmText(LEDAlarmFrm& f) {
  const UiText& t = State().texts;
  f.setWindowTitle(q(t.TxtLEDAlarm));
  setLabelText(f.EnabledLbl, q(t.TxtEnabled));
  setLabelText(f.LowerLimitLbl, q(t.TxtLowerLimit));
  setLabelText(f.UpperLimitLbl, q(t.TxtUpperLimit));
  // Label text for each row comes from alarmname with the current texts.
  for (int i = 0; i < kAlarmQuantities; ++i)
    setLabelText(f.QuantityLbl[static_cast<std::size_t>(i)], q(alarmname(i, t)));
}

}  // namespace vkz
