#include "polling/download.h"

#include <algorithm>

#include "base/log.h"
#include "link/frames.h"
#include "link/linereader.h"
#include "link/timers.h"
#include "polling/header.h"
#include "polling/polllog.h"

namespace vkz {
namespace {

// Whether a request outstanding for `ticks` poll ticks is due to be sent
// again at this poll tick (its row of the table of timers).
bool resendDue(Timer t, std::int32_t ticks) {
  return timerRule(t).runsOutAt(ticks + 1);
}

}  // namespace

// ---- the download and its end --------------------------------------------------

void Download::request(int entryNo) {
  cancel();
  s_.entryNo = entryNo;
  s_.stored = 0;
  // From the click on, the panel shows this download's progress (the count
  // comes with the header), never an earlier "Load Complete".
  display_.showMemoryMessage(downloadProgressText(r_.texts.TxtLoad, 0, "?"));
  askHeader();
}

void Download::cancel() {
  // Rows not yet shown belong to the download that ends here.
  display_.dropHeldRows();
  if (s_.flow.active() || s_.headerAwaited) logPoll(LogLevel::Info, [] { return "download cancelled"; });
  s_.flow.stop();
  line_.stopLineThread();
  s_.headerAwaited = false;
  s_.closing = false;
  s_.resends = 0;
  ++s_.run;
  s_.blockPending = false;
  s_.blockRetry = 0;
}

void Download::finish() {
  // The rows that arrived are shown before the download ends.
  display_.flushAll();
  cancel();
}

void Download::end() {
  const bool keeps = running() && !s_.headerAwaited;
  finish();
  if (keeps) keep(s_.stored);
}

// The records stored before `kept` are the measurement's; the value arrays
// hold exactly them (one element per record kept, as a data file of them
// reopens), and the data list window shows them as a measurement of their
// own.
void Download::keep(std::int64_t kept) {
  s_.stored = kept;
  r_.measurement.resizePointValues(static_cast<std::size_t>(kept));
  if (DataListView* list = windows_.list()) list->downloadStopped(kept);
}

bool Download::mayResend() {
  if (s_.resends >= kMaxResends) {
    stopDownload();
    return false;
  }
  ++s_.resends;
  return true;
}

// The meter gave nothing usable for kMaxResends sendings in a row: the
// download ends, the records that arrived stay where they are, and the
// user is told how many they are.
void Download::stopDownload() {
  const bool headerCame = !s_.headerAwaited;
  const std::int64_t records = s_.stored;
  logPoll(LogLevel::Warning, [&] {
    return "download stopped after " + std::to_string(kMaxResends) +
           " unanswered requests: " + std::to_string(records) + " records arrived";
  });
  finish();
  if (headerCame) keep(records);
  windows_.message(
      downloadStoppedText(headerCame, records, r_.measurement.header.HeaderValue[kSlotRecordCount]),
      MessageIcon::Critical);
  hooks_.resumePolling();
}

// ---- the header ------------------------------------------------------------------

void Download::askHeader() {
  s_.headerAwaited = true;
  s_.headerRetry = 0;
  logPoll(LogLevel::Info,
          [&] { return "header of stored measurement " + std::to_string(s_.entryNo) + " requested"; });
  writeHeaderRequest();
}

// Writes a header request for the measurement downloaded, counted as owed
// an answer until one comes.
void Download::writeHeaderRequest() {
  s_.headerAsked.push_back(s_.run);
  // A line that never answers piles up requests; only the newest matter.
  while (s_.headerAsked.size() > 64) s_.headerAsked.pop_front();
  logUnsent(CmdReadRecordHeader(r_.line(), s_.entryNo), "header request");
}

// Reply 0x0E: the header.
void Download::headerReply(Payload p) {
  // Header replies come in the order of the requests: the oldest request
  // waiting is the one this reply answers. An answer to the request of an
  // earlier click is dropped; a second answer to a re-sent request, or the
  // answer to one asked ahead of a block re-send, shows the block requests
  // before it answered or lost.
  std::optional<std::uint64_t> asked;
  if (!s_.headerAsked.empty()) {
    asked = s_.headerAsked.front();
    s_.headerAsked.pop_front();
  }
  if (asked != s_.run) return;
  if (!s_.headerAwaited) {
    s_.flow.headerAnswered();
    if (s_.closing && s_.flow.settled()) blocksSettled();
    return;
  }
  MeasurementData& m = r_.measurement;
  const auto decoded = DecodeRecordHeader(p, m.header);
  if (!decoded) {
    // Shorter than the header's layout: nothing is taken; ask again.
    logPoll(LogLevel::Warning,
            [&] { return "header reply of " + std::to_string(p.size()) + " bytes too short"; });
    if (mayResend()) askHeader();
    return;
  }
  headerTaken(m.header, decoded->recordCount);
}

void Download::headerTaken(const RecordHeader& header, std::int32_t n) {
  s_.headerAwaited = false;
  s_.headerRetry = 0;
  s_.resends = 0;
  s_.redownloads = 0;
  logPoll(LogLevel::Info, [&] {
    return "header of stored measurement " + std::to_string(s_.entryNo) + ": " + std::to_string(n) +
           " records";
  });
  // The arrays always hold this measurement's records only (none for a
  // measurement without logged records).
  r_.measurement.sizePointValues(static_cast<std::size_t>(n));
  DataListView* list = windows_.list();
  if (list) list->showHeader();
  s_.blockRetry = 0;
  s_.BytesLoaded = 0;
  s_.stored = 0;
  const UiText& t = r_.texts;
  if (n > 0) {
    s_.context = blockContextFrom(header);
    // The first rows come a row interval after the header.
    display_.rowsShownNow();
    display_.showProgress(downloadProgressText(t.TxtLoad, 0, header.HeaderValue[kSlotRecordCount]));
    // This click's header requests still owed were asked again while its
    // header was late; their answers come ahead of any block's.
    s_.flow.start(static_cast<std::size_t>(std::count(s_.headerAsked.begin(), s_.headerAsked.end(), s_.run)));
    line_.startLineThread();
    askBlock();
  } else {
    // No logged records: the measurement is complete with its header.
    s_.flow.stop();
    s_.blockPending = false;
    display_.showMemoryMessage(t.TxtLoadComplete);
    if (list) list->downloadComplete();
    logPoll(LogLevel::Info, [] { return "download complete (no logged records)"; });
  }
  hooks_.resumePolling();
}

// After the last block: the header asked once more. Its reply comes after
// every answer to the requests before it, a copy of one included.
void Download::askEndFence() {
  s_.headerRetry = 0;
  s_.flow.requested(BlockFlow::kHeader);
  logPoll(LogLevel::Debug, [] { return "header asked after the last data block"; });
  const ComPortAPI::QuietWrites quiet(r_.PortApi);
  writeHeaderRequest();
}

// ---- the blocks ------------------------------------------------------------------

// Asks for the block the download stands at: the first request, the next
// block, or (`again`) once more: after a short reply, after a reply that
// may have been its answer but was taken as the block before's, or the
// poll tick's re-send.
void Download::askBlock(bool again) {
  // The receive ticks up to now have passed: the request is counted from
  // now, as its answer will be.
  hooks_.catchUp();
  s_.blockPending = true;
  // The re-send counts its ticks from this request.
  s_.blockRetry = 0;
  s_.flow.requested();
  logPoll(LogLevel::Debug, [&] {
    return "data block " + std::to_string(s_.flow.block()) + (again ? " asked again" : " requested");
  });
  if (blockRequestSent()) return;
  // Armed before the write: a quick meter's answer may come while the write
  // is under way.
  armNextBlock();
  const PortResult sent = CmdReadDataBlock(r_.line(), s_.flow.block());
  if (!sent)
    if (LineReader* lr = line_.lineThread()) lr->disarm();
  logUnsent(sent, "data block request");
}

// Reply 0x12: a block of logged records. The one place that decides what a
// block reply does (the line thread's judge below follows it).
void Download::dataBlockReply(Payload p) {
  // The re-send waits for poll ticks without block traffic: the meter is
  // still answering.
  s_.blockRetry = 0;
  switch (s_.flow.match(p)) {
    case BlockFlow::Match::Current:
      break;
    case BlockFlow::Match::Late:
      // Taken as a late answer to the block before; when it may have been
      // the answer to the block asked now, that block is asked again.
      if (!s_.closing && s_.flow.mayAsk()) askBlock(true);
      return;
    case BlockFlow::Match::Unasked:
      // An answer beyond the requests: the meter answered one of them twice.
      // Whether a copy was taken for a block is settled after the last one.
      logPoll(LogLevel::Warning, [&] {
        return "data block reply dropped: no request may be answered by it (a reply came twice), at block " +
               std::to_string(s_.flow.block());
      });
      return;
  }

  hooks_.pausePolling();
  s_.blockPending = false;
  const UiText& t = r_.texts;
  const std::int64_t blockNo = s_.flow.block();
  const auto block = DecodeDataBlock(blockNo, p, s_.context, t.TxtDB);
  if (!block) {
    // Shorter than the records it must hold: nothing is stored; ask again.
    logPoll(LogLevel::Warning, [&] {
      return "data block " + std::to_string(blockNo) + " reply of " + std::to_string(p.size()) +
             " bytes too short";
    });
    if (mayResend()) askBlock(true);
    hooks_.resumePolling();
    return;
  }
  s_.resends = 0;
  s_.flow.taken(p);
  // The next block is asked for before this one is stored and shown: the
  // meter sends it meanwhile, and the line does not wait for the grid.
  if (!block->last) {
    const std::uint64_t run = s_.run;
    askBlock();
    // The write let the event loop turn: a click on another measurement
    // has ended this download, and its records belong to none.
    if (s_.run != run) return;
  }
  store(*block, blockNo, p.size());
  if (block->last) {
    line_.stopLineThread();
    display_.flushAll();
    // Every block was taken; the download is complete once the header asked
    // now shows every block request answered and no reply beyond them.
    s_.closing = true;
    askEndFence();
  }
  hooks_.resumePolling();
}

// The records of block `blockNo` (a reply of `bytes` bytes) into the
// measurement, their rows and the progress to the display.
void Download::store(const DataBlock& block, std::int64_t blockNo, std::size_t bytes) {
  MeasurementData& m = r_.measurement;
  s_.BytesLoaded += static_cast<std::int64_t>(bytes);
  StoreRecords(block, m);
  s_.stored =
      recordsBefore(blockNo, s_.context.recordCount) + static_cast<std::int64_t>(block.records.size());
  display_.showRecords(block.records);
  display_.showProgress(
      downloadProgressText(r_.texts.TxtLoad, s_.BytesLoaded, m.header.HeaderValue[kSlotRecordCount]));
}

namespace {

// What the engine does with the reply to a block request, judged on the
// line thread by the engine's own block flow, followed from the state it
// had when the judge was armed: the next block is asked the moment the
// reply that completes a block is whole, and a block asked again at once
// where the engine asks it again (a reply taken as a late answer that may
// have been its own). Followed from block to block while nothing else comes
// between but the poll tick's model reply (the same model) and the clock;
// any other reply, a short one and the last block's are left to the
// engine.
class NextBlockJudge {
 public:
  NextBlockJudge(BlockFlow flow, std::int64_t recordCount, std::vector<std::uint8_t> model)
      : flow_(std::move(flow)), recordCount_(recordCount), model_(std::move(model)) {}

  LineReader::Answer operator()(const ReplyFrame& f) {
    using V = LineReader::Verdict;
    const Payload p(f.ReplyData.data(), f.ReplyLength);
    switch (replyLayout(f.ReplyCode).kind) {
      case ReplyKind::Model:
        return {f.ReplyCode == 0 && std::equal(p.begin(), p.end(), model_.begin(), model_.end()) ? V::Pass
                                                                                                 : V::Drop};
      case ReplyKind::Clock:
        return {V::Pass};
      case ReplyKind::DataBlock:
        break;
      default:
        return {V::Drop};
    }
    switch (flow_.match(p)) {
      case BlockFlow::Match::Unasked:
        return {V::Pass};
      case BlockFlow::Match::Late:
        return flow_.mayAsk() ? ask() : LineReader::Answer{V::Pass};
      case BlockFlow::Match::Current:
        break;
    }
    const std::int64_t block = flow_.block();
    if (!holdsBlock(block, p.size(), recordCount_) || isLastBlock(block, recordCount_)) return {V::Drop};
    flow_.taken(p);
    return ask();
  }

 private:
  LineReader::Answer ask() {
    auto request = DataBlockRequest(flow_.block());
    if (!request) return {LineReader::Verdict::Drop};
    flow_.requested();
    return {LineReader::Verdict::Send, std::move(*request), true};
  }

  BlockFlow flow_;
  std::int64_t recordCount_;
  std::vector<std::uint8_t> model_;
};

}  // namespace

void Download::armNextBlock() {
  LineReader* lr = line_.lineThread();
  if (!lr) return;
  if (!s_.flow.active() || !isSupportedModel(r_.polling.MeterModel)) {
    lr->disarm();
    return;
  }
  lr->arm(line_.framesCut(), NextBlockJudge(s_.flow, s_.context.recordCount, ident_.modelReply()));
}

bool Download::blockRequestSent() {
  LineReader* lr = line_.lineThread();
  if (!lr) return false;
  if (const auto frame = line_.handlingFrame(); frame && lr->takeSent(*frame)) {
    const PortEntry* e = CurrentEntry(r_.link);
    const auto request = DataBlockRequest(s_.flow.block());
    logLazy(LogArea::Link, LogLevel::Debug, [&] {
      return (e ? e->PortName : std::string()) + " > " + (request ? hexBytes(*request) : std::string());
    });
    // The line thread follows the exchange on its own while it can; once it
    // has stopped, it is armed again from here.
    if (!lr->armed()) armNextBlock();
    return true;
  }
  if (lr->disarm()) {
    lr->forgetSent();
    logPoll(LogLevel::Warning,
            [] { return "the line thread sent block requests the engine did not ask for"; });
  }
  return false;
}

// Every block request has been answered or lost. Without a reply beyond
// them, or with one that no block was taken for, the measurement is whole;
// else the blocks from the first that may be a copy are asked again, and
// when the meter keeps answering twice, the download stops there.
void Download::blocksSettled() {
  s_.closing = false;
  const std::optional<std::int64_t> from = s_.flow.doubled() ? s_.flow.firstRepeat() : std::nullopt;
  if (s_.flow.doubled())
    logPoll(LogLevel::Warning, [&] {
      return "a data block reply came twice; " +
             (from ? "data block " + std::to_string(*from) + " may be a copy of an earlier one"
                   : std::string("no block was taken for the copy"));
    });
  if (!from)
    completeDownload();
  else if (s_.redownloads < kMaxRedownloads)
    redownloadFrom(*from);
  else
    stopDoubled(*from);
}

void Download::completeDownload() {
  s_.flow.stop();
  display_.flushAll();
  display_.showMemoryMessage(r_.texts.TxtLoadComplete);
  if (DataListView* list = windows_.list()) list->downloadComplete();
  logPoll(LogLevel::Info, [&] { return "download complete: " + std::to_string(s_.BytesLoaded) + " bytes"; });
}

// The rows and stored records from `index` on are no longer the download's.
void Download::dropRecordsFrom(std::int64_t index) {
  s_.stored = std::min(s_.stored, index);
  display_.dropRowsFrom(index);
}

void Download::redownloadFrom(std::int64_t block) {
  ++s_.redownloads;
  s_.resends = 0;
  logPoll(LogLevel::Warning, [&] { return "data blocks from " + std::to_string(block) + " asked again"; });
  const std::int64_t records = recordsBefore(block, s_.context.recordCount);
  dropRecordsFrom(records);
  s_.BytesLoaded = records * 8;
  display_.showProgress(downloadProgressText(r_.texts.TxtLoad, s_.BytesLoaded,
                                             r_.measurement.header.HeaderValue[kSlotRecordCount]));
  s_.flow.restart(block);
  line_.startLineThread();
  askBlock();
}

// The meter keeps answering twice: the records before `block` are kept, as
// a stopped download keeps them, and the user is told.
void Download::stopDoubled(std::int64_t block) {
  const std::int64_t kept = recordsBefore(block, s_.context.recordCount);
  logPoll(LogLevel::Warning, [&] { return "download stopped: " + std::to_string(kept) + " records kept"; });
  dropRecordsFrom(kept);
  const std::string& count = r_.measurement.header.HeaderValue[kSlotRecordCount];
  display_.showMemoryMessage(downloadProgressText(r_.texts.TxtLoad, kept * 8, count));
  finish();
  keep(kept);
  windows_.message(downloadDoubledText(kept, count), MessageIcon::Critical);
}

// Ahead of a block's first re-send: a block taken already whose bytes
// differ from the block taken last, or the header again; its answer shows
// which requests before it were answered and which lost. Nothing awaits
// it, so its write lets no reply be handled in between.
void Download::askFence() {
  const auto fence = s_.flow.fence();
  if (!fence) return;
  s_.flow.requested(*fence);
  logPoll(LogLevel::Debug, [&] {
    return (*fence == BlockFlow::kHeader ? std::string("header") : "data block " + std::to_string(*fence)) +
           " asked ahead of data block " + std::to_string(s_.flow.block()) + " again";
  });
  const ComPortAPI::QuietWrites quiet(r_.PortApi);
  if (*fence == BlockFlow::kHeader)
    writeHeaderRequest();
  else
    logUnsent(CmdReadDataBlock(r_.line(), *fence), "data block request");
}

// ---- the poll tick ---------------------------------------------------------------

// The poll tick's re-send step: an outstanding block (or header) request is
// sent again at its row's poll tick, kMaxResends times in a row at most; a
// block behind a fence (BlockFlow::fence()). While the port's device is
// gone nothing can be sent: the request stays due, counts for nothing, and
// goes out at the first poll tick that finds the port open again.
void Download::pollTick(bool portGone) {
  if (s_.blockPending) {
    if (!s_.flow.active()) {
      // No download waits for the block: its answer would be dropped.
      s_.blockPending = false;
      s_.blockRetry = 0;
    } else if (resendDue(Timer::BlockResend, s_.blockRetry)) {
      // A reply the line thread has answered already is the one awaited:
      // it is handled first, as if it had been read before this tick.
      if (LineReader* lr = line_.lineThread(); lr && lr->disarm()) {
        hooks_.handleArrived();
        if (!s_.blockPending || !resendDue(Timer::BlockResend, s_.blockRetry)) return;
      }
      if (portGone || !mayResend()) return;
      askFence();
      askBlock(true);
    } else {
      ++s_.blockRetry;
    }
    return;
  }
  s_.blockRetry = 0;
  // A header that did not come is asked again the same way (polling runs
  // again once the link watchdog has seen the silent line), the one after
  // the last block too.
  if (s_.headerAwaited || s_.closing) {
    if (!resendDue(Timer::HeaderResend, s_.headerRetry))
      ++s_.headerRetry;
    else if (!portGone && mayResend())
      s_.closing ? askEndFence() : askHeader();
  }
}

void Download::portBack() {
  if (!s_.flow.active()) return;
  logPoll(LogLevel::Info, [] { return "the download goes on: its port is open again"; });
  line_.startLineThread();
}

}  // namespace vkz
