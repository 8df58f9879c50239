// One measurement downloaded from the meter's memory, as the reply decoder
// runs it: its header, then its logged records ten to a block, into the
// data list window and the program-wide measurement; the poll tick's
// re-send step; and the line thread, armed to ask for the next block while
// the window thread is busy.
//
// The meter answers one request at a time, in order, and nothing in a
// header or data-block reply says which request it answers. The download
// therefore keeps the requests it sent (BlockFlow, blockflow.h): a late
// second answer to a re-sent request is dropped, a reply shorter than its
// layout is asked for again, and a new click in the memory list ends the
// download that was running, so no record is ever stored twice, in the
// wrong row, or in another measurement. A request is sent again only so
// often in a row: a meter that stops answering, or whose answers never
// arrive whole, ends the download with a message instead of being asked
// for ever. Requests that cannot go out because the port's device has gone
// are not asked meanwhile, and count for nothing: the download waits for
// the device, however long, and asks again once it is back.
//
// The download keeps the records it stored: it alone cuts the measurement's
// value arrays to them when it stops short, and tells the data list window
// how many it kept.
#pragma once
#include <cstdint>
#include <deque>

#include "polling/blockflow.h"
#include "polling/blocks.h"
#include "polling/display.h"
#include "polling/engine.h"
#include "polling/identification.h"
#include "polling/payload.h"
#include "polling/receivepath.h"

namespace vkz {

class Download {
 public:
  // A header or block request answered by nothing usable is sent again at
  // most this many times in a row; then the download stops with a message.
  static constexpr int kMaxResends = 10;
  // A meter that answered a block request twice: the blocks from the first
  // that may be misplaced are downloaded again at most this many times; then
  // the download stops and keeps the records before that block.
  static constexpr int kMaxRedownloads = 3;

  Download(const PollRecords& records, const PollWindows& windows, EngineHooks& hooks, LineControl& line,
           Display& display, const Identification& identification)
      : r_(records),
        windows_(windows),
        hooks_(hooks),
        line_(line),
        display_(display),
        ident_(identification) {}

  // Asks for the header of stored measurement `entryNo`; its records follow
  // block by block.
  void request(int entryNo);
  // Ends a running download: later replies are dropped, and so are the rows
  // of records not yet shown.
  void cancel();
  // The user ends the running download and keeps what came: the records
  // that arrived are shown first, then the download is cancelled and the
  // records it stored are kept.
  void end();
  // The header or the logged records are being downloaded.
  bool running() const { return s_.headerAwaited || s_.flow.active(); }
  // The logged records are being downloaded.
  bool receivingBlocks() const { return s_.flow.active(); }
  // A data-block request is outstanding (the poll tick re-sends it), and
  // the number of the block asked for last.
  bool blockAwaited() const { return s_.blockPending; }
  std::int64_t blockNo() const { return s_.flow.block(); }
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
  // The header and its requests.
  void askHeader();
  void writeHeaderRequest();
  void askEndFence();
  void headerTaken(const RecordHeader& header, std::int32_t count);
  // The blocks and their requests.
  void askBlock(bool again = false);
  void store(const DataBlock& block, std::int64_t blockNo, std::size_t bytes);
  void askFence();
  void blocksSettled();
  void completeDownload();
  void redownloadFrom(std::int64_t block);
  void stopDoubled(std::int64_t block);
  void dropRecordsFrom(std::int64_t index);
  // Counts one more sending of the awaited request; false when the bound is
  // reached (the download has then been stopped).
  bool mayResend();
  void stopDownload();
  // The download is over: what is held back is shown, later replies are
  // dropped; the records it stored are kept (`kept`).
  void finish();
  void keep(std::int64_t kept);
  // The line thread: armed to ask for the next block the moment the reply
  // to the one just asked for is whole, as dataBlockReply() asks once it
  // handles that reply (NextBlockJudge, download.cpp), and on from block to
  // block; and whether the request askBlock() is about to send went out
  // already, sent by the line thread for the frame being handled.
  void armNextBlock();
  bool blockRequestSent();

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
    bool closing = false;         // the last block came; the header is asked once more to settle the count
    int redownloads = 0;          // blocks asked again after a reply came twice
    bool blockPending = false;    // a data-block request is outstanding
    std::int32_t blockRetry = 0;  // poll ticks since the last data-block request or re-send

    // Both: sendings of the awaited header or block that brought nothing
    // usable, in a row; and a number that changes whenever a download ends or
    // starts, so a step that let the event loop turn sees a new click.
    int resends = 0;
    std::uint64_t run = 0;
  };

  PollRecords r_;
  const PollWindows& windows_;
  EngineHooks& hooks_;
  LineControl& line_;
  Display& display_;
  const Identification& ident_;
  State s_;
};

}  // namespace vkz
