// The setting writes of this run: the single setting write (one awaited at
// a time), the timer settings' three frames, the acknowledgements that end
// them, the meter's requests to send a write again, and the answers still
// owed to writes the user was told the meter did not confirm.
//
// An acknowledgement carries only the code of the write it answers, so two
// writes of one setting are told apart by the line's order: the meter
// answers in the order it was asked. A write whose wait runs out is owed
// its answer from then on. Its acknowledgement or refusal, or a re-send
// request of its code, that comes later came late: it is logged and ends
// no later write. A reply to a request written after it (the poll tick's
// model request, counted on the port's entry) that comes first shows its
// answer lost, and so does a change of the current port (the meter it went
// to is no longer on the line). Meanwhile a next write of that setting is
// held back (PortStatus::Busy, and why), for the AnswerOwed row of the
// table of timers at most, so a meter that never answers again holds no
// Set up for good. Past that span the next write goes out, and the debt
// stays: an answer of that code that comes before any reply to a request
// written after the owed write is still that write's, so a write sent
// after the span never takes it (at worst it ends not confirmed itself).
//
// A re-send request (reply 0x55) sends again only the write awaited now,
// as it went out, and only for the codes the meter may ask for again: the
// user has not been told its outcome, and its wait starts again. A write
// whose outcome the user was told ("Set OK !!!", "Set Fail !!!", not
// confirmed), or one never made in this run, is never sent again: it would
// change the meter behind the user's last word, or write a record of
// zeros. Every request refused says why on vkz.poll.
#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "polling/engine.h"
#include "polling/payload.h"
#include "polling/waits.h"

namespace vkz {

// The two waits of the setting writes (WaitKind::SettingWrite and
// WaitKind::TimerWrite), as the engine's waits count them (pollwaits.h).
class WriteWaits {
 public:
  virtual bool pending(WaitKind k) const = 0;
  // Under way, counted from 0.
  virtual void start(WaitKind k) = 0;
  // Counted from 0 again.
  virtual void rewind(WaitKind k) = 0;
  // Over.
  virtual void end(WaitKind k) = 0;

 protected:
  ~WriteWaits() = default;
};

class SettingWrites {
 public:
  // What a Set held back says, with the reason.
  static std::string awaitedText();
  static std::string owedText();

  SettingWrites(const PollRecords& records, EngineHooks& hooks, WriteWaits& waits)
      : r_(records), hooks_(hooks), waits_(waits) {}

  // --- the writes -------------------------------------------------------------
  // A single setting write sent by `send` (a request builder's write): its
  // acknowledgement is awaited. Held back (Busy) while another single write
  // awaits its answer, or while an earlier write of the same code is owed
  // one; then nothing goes out.
  PortResult writeAwaited(const std::function<PortResult()>& send);
  // The timer settings' first frame, the others following each
  // acknowledgement; held back (Busy) while a timer write runs or one of
  // its frames is owed an answer.
  PortResult writeTimers(const TimerSetting& timers);

  // --- the meter's answers ----------------------------------------------------
  // Acknowledgement `code` (0x81 .. 0x91): ends the write awaited of that
  // code; resolves one owed; else dropped, and logged.
  void ackReply(std::uint8_t code, Payload p);
  // Reply 0x55: the meter asks for the write named in byte 0 again.
  void resendReply(Payload p);
  // The wait of `k` ran out without the answer: it is owed from now.
  void ranOut(WaitKind k);

  void reset();

 private:
  // Where the line stood as a write went out: the port entry, and the
  // model requests written on it before the write.
  struct Mark {
    int entry = 0;
    std::uint32_t modelsBefore = 0;
  };
  // A write given up as not confirmed, whose answer may still come.
  struct Debt {
    Mark at;
    std::chrono::nanoseconds since{};  // when the user was told
  };
  // What the program knows of the writes of one request code.
  struct Code {
    bool written = false;    // a write of it went out in this run
    Mark last;               // where its last write went out
    std::vector<Debt> owed;  // its writes given up, oldest first
  };

  // The code whose answer the acknowledgement `code` would be now (the
  // timer frame or the single write awaited), 0 when none awaits.
  std::uint8_t awaitedAck(std::uint8_t code) const;
  // Whether an answer of `code` is still owed to a write given up; those
  // the line shows lost are forgotten here, and logged.
  bool owed(std::uint8_t code);
  // Whether a write of `code` is held back now: an answer is owed to an
  // earlier one, given up less than the AnswerOwed span ago.
  bool heldBack(std::uint8_t code);
  // The oldest owed answer of `code` came (`how` says what it was): it
  // ends no write.
  void cameLate(std::uint8_t code, const std::string& how);
  // A write of `code` goes out now: where the line stands.
  void marked(std::uint8_t code);
  void timerFrameAck(std::uint8_t code, bool ok);
  void endTimerWait();
  void showSetResult(bool ok);
  // Sends the write awaited of `code` again, as it went out.
  void sendAgain(std::uint8_t code);
  // Why nothing was sent for a re-send request of `code`.
  std::string notResentWhy(std::uint8_t code) const;

  PollRecords r_;
  EngineHooks& hooks_;
  WriteWaits& waits_;
  std::array<Code, 256> codes_{};
  // The request codes awaited: the single setting write's, and the timer
  // frame's (0x8A, 0x8B, 0x8C), each while its wait runs.
  std::uint8_t settingCode_ = 0;
  std::uint8_t timerFrame_ = 0;
  // The records as the writes awaited went out, for a re-send.
  SettingsRecords sent_;
};

}  // namespace vkz
