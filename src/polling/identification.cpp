/*
 * Keeps the linked meter's model text: frameCut takes it from each reply with code 0 and, when it
 * changed or came empty, rebuilds the main window's command tree. pollTick counts consecutive
 * ticks that saw the same text. Once the Identification timer rule runs out, a supported model is
 * added to the detected meters and the entry is marked -1, which holds its count at zero from then
 * on.
 */
#include "polling/identification.h"

#include "link/timers.h"

namespace vkz {

// A supported meter is listed once its model text has stood for the
// Identification row, once per port entry.
void Identification::pollTick(PortEntry& e) {
  const std::string& model = polling_.MeterModel;
  if (e.MeterListed == -1) {
    ticks_ = 0;
  } else {
    // Any change of text restarts the count. The count stops at 32767, the largest std::int16_t,
    // so it never overflows.
    if (model != lastTickModel_)
      ticks_ = 0;
    else if (ticks_ < 32767)
      ++ticks_;
    if (timerRule(Timer::Identification).runsOutAt(ticks_)) {
      const std::string port = std::to_string(e.PortNo);
      if (model == "VKZ 418") {
        if (PollView* v = windows_.main) v->addDetectedMeter("VKZ-418:" + port, 1, link_.CurPort);
        e.MeterListed = -1;
      } else if (model == "KRD 529") {
        if (PollView* v = windows_.main) v->addDetectedMeter("KRD 529:" + port, 2, link_.CurPort);
        e.MeterListed = -1;
      }
    }
  }
  lastTickModel_ = model;
}

void Identification::frameCut(const ReplyFrame& f) {
  PollingState& ps = polling_;
  if (f.ReplyCode == 0) {
    modelPayload_.assign(f.ReplyData.begin(), f.ReplyData.begin() + f.ReplyLength);
    ps.MeterModel = BytesToText(f, f.ReplyLength - 1, "chr");
    if (ps.MeterModel != ps.PrevMeterModel || ps.MeterModel.empty()) modelChanged_ = true;
    ps.PrevMeterModel = ps.MeterModel;
  }
  if (modelChanged_) {
    modelChanged_ = false;
    if (PollView* v = windows_.main) v->buildTreeForModel();
  }
}

void Identification::reset() {
  ticks_ = 0;
  lastTickModel_.clear();
  modelChanged_ = false;
  modelPayload_.clear();
}

}  // namespace vkz
