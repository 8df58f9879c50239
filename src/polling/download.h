// One measurement downloaded from the meter's memory, as the reply decoder
// runs it: its header, then its logged records ten to a block, into the
// data list window and the program-wide measurement; the poll tick's
// re-send step; and the line thread, armed to ask for the next block while
// the window thread is busy.
//
// The meter answers one request at a time, in order, and nothing in a
// header or data-block reply says which request it answers. The download
// therefore keeps the requests it sent, and one step of the block flow
// (BlockFlow, blockflow.h) decides every block reply, for the engine and
// for the line thread alike: a late second answer to a re-sent request is
// dropped, a reply shorter than its layout is asked for again, a reply the
// meter may have sent twice is checked before its block is kept, and a new
// click in the memory list ends the download that was running, so no record
// is ever stored twice, in the wrong row, or in another measurement. A
// request is sent again only so often in a row: a meter that stops
// answering, or whose answers never arrive whole, or a line that loses the
// answers a check awaits, ends the download with a message instead of being
// asked for ever; so does a meter that keeps answering twice, within about
// two minutes of the first evidence. The requests of one step go out
// together, without the event loop turning between them, so the flow knows
// each before any reply to it. Requests that cannot go out because the
// port's device has gone are not asked meanwhile, and count for nothing:
// the download waits for the device, however long, and asks again once it
// is back.
//
// The download keeps the records it stored: it alone cuts the measurement's
// value arrays to them when it stops short, and tells the data list window
// how many it kept.
#pragma once
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "polling/blockflow.h"
#include "polling/blocks.h"
#include "polling/display.h"
#include "polling/engine.h"
#include "polling/identification.h"
#include "polling/payload.h"
#include "polling/receiveclock.h"
#include "polling/receivepath.h"

namespace vkz {

class Download {
 public:
  // A header or block request answered by nothing usable is sent again at
  // most this many times in a row; then the download stops with a message.
  static constexpr int kMaxResends = 10;
  // A meter that keeps answering twice gives evidence of it again and
  // again: evidence that has come for the Doubling row's span of the table
  // of timers, never this fraction of the span without any, ends the
  // download. Copies minutes apart, or a burst of them in a short stretch,
  // are each retaken.
  static constexpr int kDoublingGapsPerSpan = 3;

  Download(const PollRecords& records, const PollWindows& windows, EngineHooks& hooks, LineControl& line,
           Display& display, const Identification& identification, const ReceiveClock& clock)
      : r_(records),
        windows_(windows),
        hooks_(hooks),
        line_(line),
        display_(display),
        ident_(identification),
        clock_(clock) {}

  // Asks for the header of stored measurement `entryNo`; its records follow
  // block by block.
  void request(int entryNo);
  // Ends a running download and keeps none of its records: later replies
  // are dropped, and so are the rows of records not yet shown; the memory
  // panel says it stopped.
  void cancel();
  // The user ends the running download and keeps what came: the records
  // that arrived are shown first, then the download is cancelled and the
  // records it stored are kept.
  void end();
  // The header or the logged records are being downloaded.
  bool running() const { return s_.headerAwaited || s_.flow.active(); }
  // The logged records are being downloaded.
  bool receivingBlocks() const { return s_.flow.active(); }
  // A data-block answer is awaited (the poll tick asks again while it is
  // late), and the number of the block asked for last.
  bool blockAwaited() const { return s_.flow.active() && !s_.flow.closing(); }
  std::int64_t blockNo() const { return s_.flow.block(); }
  // What the memory panel said as the last download stopped short, while
  // the data list window still holds the records it kept (nothing once a
  // download starts again or that window has gone).
  std::optional<std::string> stoppedShort() const;
  // The poll tick's re-send step; nothing is asked while `portGone` (the
  // port's device has gone and the port is closed).
  void pollTick(bool portGone);
  // The port is open again after its device came back: a running download
  // is read on the line thread again.
  void portBack();

  // Replies 0x0E (the header) and 0x12 (a block of logged records).
  void headerReply(Payload p);
  void dataBlockReply(Payload p);

  void reset() { s_ = {}; }

 private:
  // The header and its requests; each writes a request and says whether it
  // went out (one that did not is owed no answer).
  bool askHeader();
  bool writeHeaderRequest();
  void headerTaken(const RecordHeader& header, std::int32_t count);
  // What a step of the block flow says, for a reply (which, when it answers
  // a request, shows the meter answering) or the poll tick: drop records,
  // send requests (each counted by the flow once it went out), store what
  // was taken, end the download.
  void applyReply(BlockFlow::Step step);
  void applyStep(BlockFlow::Step step);
  void logStep(const BlockFlow::Step& step) const;
  // False when the download ended meanwhile.
  bool sendRequests(const BlockFlow::Step& step);
  // `byThread`: set when the line thread had sent it, as the step asks.
  bool sendRequest(std::int64_t what, bool first, bool& byThread);
  bool lineThreadArmed() const;
  void store(std::int64_t blockNo, const std::vector<std::uint8_t>& bytes);
  void completeDownload();
  void stopDoubled(std::int64_t block);
  // Evidence that the meter answered twice has come (its moment is noted):
  // whether it has kept coming for its row's span of the table of timers,
  // no gap between two pieces longer than kDoublingGapsPerSpan allows,
  // wherever the place.
  bool keepsDoubling();
  void dropRecordsFrom(std::int64_t index);
  // Whether another sending of what brought nothing usable may go out; when
  // the bound is reached the download has been stopped.
  bool mayResend();
  void stopDownload();
  // The download ends: later replies are dropped, and so are the rows of
  // records not yet shown (finish() shows them first). The panel is left
  // to the caller.
  void halt();
  void finish();
  // The records it stored before `kept` are kept, and the panel says so.
  void keep(std::int64_t kept);
  void showStopped(std::int64_t kept);
  // The line thread, armed with a copy of the block flow to follow the
  // exchange while each step asks for one block; the request it sent for
  // the frame being handled, as it went out, if it sent one (then taken).
  void armLineThread();
  std::optional<std::vector<std::uint8_t>> sentByLineThread();

  struct State {
    // Header.
    int entryNo = 0;                        // the stored measurement whose header is asked
    bool headerAwaited = false;             // its header has not come yet
    std::deque<std::uint64_t> headerAsked;  // the run (click) of each header request unanswered, oldest first
    std::int32_t headerRetry = 0;           // poll ticks since the header was last asked

    // Logged data.
    BlockFlow flow;
    BlockContext context;  // what the record rows need of the header
    std::int64_t BytesLoaded = 0;
    std::int64_t stored = 0;      // records stored, from the first: what a download that stops keeps
    std::int32_t blockRetry = 0;  // poll ticks since the download's last request or reply
    // Evidence that the meter answered twice: the moment it began to come
    // without a long gap, and the moment of the latest piece.
    std::optional<std::chrono::nanoseconds> evidenceFrom, evidenceLast;

    // Both: sendings of the awaited header or block that brought nothing
    // usable, in a row; and a number that changes whenever a download ends or
    // starts, so a step that outlived its download sees a new click.
    int resends = 0;
    std::uint64_t run = 0;

    // The memory panel's word on the last download that stopped short.
    std::string stoppedText;
  };

  PollRecords r_;
  const PollWindows& windows_;
  EngineHooks& hooks_;
  LineControl& line_;
  Display& display_;
  const Identification& ident_;
  const ReceiveClock& clock_;
  State s_;
};

}  // namespace vkz
