// The reply decoder: every reply frame goes here once the identified model
// is a supported one. It copies the frame into CurReply and hands it on by
// its reply code: the settings read-backs into the setting windows (one
// per opening of a window: a later copy is dropped) and the meter clock
// (here), the write acknowledgements, re-send requests, erase reply and
// memory size to the waits they end (pollwaits.h), the memory list's
// replies to the memory list (memorylist.h), and the header and
// logged-data replies to the download (download.h). The identification
// reply's model text is taken before the decoder runs (identification.h).
#pragma once
#include <cstdint>
#include <optional>

#include "polling/download.h"
#include "polling/engine.h"
#include "polling/memorylist.h"
#include "polling/payload.h"
#include "polling/pollwaits.h"
#include "polling/replies.h"

namespace vkz {

class ReplyDecoder {
 public:
  ReplyDecoder(const PollRecords& records, const PollWindows& windows, Waits& waits, MemoryList& memoryList,
               Download& download)
      : r_(records), windows_(windows), waits_(waits), memoryList_(memoryList), download_(download) {}

  // Copies the current entry's reply frame into CurReply and handles it by
  // its reply code.
  void decode();

 private:
  // The replies whose handling reads the payload itself (a write
  // acknowledgement without its byte still counts, as a failed write); true
  // when `r` was one of them.
  bool dispatch(const ReplyFrame& r);

  // --- read-backs into the setting windows ---
  void setOneValue(std::uint8_t code, std::optional<int> pos);
  void oneValueReply(std::uint8_t code, Payload p);
  void calibrationReply(Payload p);
  void intervalReply(Payload p);
  void welcomeTextReply(Payload p);
  void meterNameReply(Payload p);
  void lunchTimeReply(Payload p);
  void clockReply(Payload p);
  void settingWindowReply(ReplyKind kind, std::uint8_t code, Payload p);

  PollRecords r_;
  const PollWindows& windows_;
  Waits& waits_;
  MemoryList& memoryList_;
  Download& download_;
};

}  // namespace vkz
