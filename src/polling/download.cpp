// One measurement downloaded from the meter's memory, as the reply decoder
// runs it: its header, then its logged records ten to a block, into the
// data list window and the program-wide measurement; the line thread that
// asks for the next block while the window thread is busy. (The memory list
// is in memorylist.cpp, what the download shows in display.cpp.)
#include <algorithm>

#include "base/log.h"
#include "link/frames.h"
#include "link/linereader.h"
#include "polling/header.h"
#include "polling/polllog.h"
#include "polling/pollloop.h"

namespace vkz {

// ---- the line thread -----------------------------------------------------------

LineReader* PollLoop::lineThread() const {
  if (linePort_ == 0) return nullptr;
  LineReader* lr = r_.PortApi.Reader(linePort_);
  return lr && lr->reading() ? lr : nullptr;
}

void PollLoop::startLineThread() {
  stopLineThread();
  PortEntry* e = CurrentEntry(r_.link);
  if (!e || e->PortNo < 1 || watchedHandle_ < 0) return;
  if (!r_.PortApi.StartReader(e->PortNo, e->RxBuf, e->PortReply, framesCut_)) {
    logPoll(LogLevel::Info, [] { return "the port is read on the window thread (no line thread)"; });
    return;
  }
  linePort_ = e->PortNo;
  logPoll(LogLevel::Debug, [&] { return e->PortName + " read on the line thread"; });
  watchCurrentPort();
}

void PollLoop::stopLineThread() {
  if (linePort_ == 0) return;
  const int port = linePort_;
  linePort_ = 0;
  if (LineReader* lr = r_.PortApi.Reader(port)) {
    lr->disarm();
    // Requests it sent for replies this engine will not handle as blocks
    // (the download ended meanwhile) are answered by replies dropped as
    // unasked.
    if (const std::size_t n = lr->forgetSent())
      logPoll(LogLevel::Info, [&] {
        return std::to_string(n) + " block requests sent by the line thread belong to no download";
      });
  }
  r_.PortApi.StopReader(port);
  // What it read is taken before the port is watched again.
  watchCurrentPort();
}

namespace {

// The line thread's judge: a copy of the engine's block flow, taken when it
// was armed, takes each block reply through the same step the engine takes
// it through when it handles that frame, and sends the step's request the
// moment the reply is whole, for as long as each step asks for one block and
// nothing else. Nothing else comes between but the poll tick's model reply
// (the same model) and the clock; any other reply, and any other step, is
// left to the engine.
class LineJudge {
 public:
  LineJudge(BlockFlow flow, std::vector<std::uint8_t> model)
      : flow_(std::move(flow)), model_(std::move(model)) {}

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
    const BlockFlow::Step step = flow_.onBlock(p);
    if (step.idle()) return {V::Pass};
    if (!step.asksOneBlock()) return {V::Drop};
    auto request = DataBlockRequest(step.requests.front());
    if (!request) return {V::Drop};
    flow_.requested(step.requests.front());
    return {V::Send, std::move(*request), true};
  }

 private:
  BlockFlow flow_;
  std::vector<std::uint8_t> model_;
};

}  // namespace

void PollLoop::armLineThread() {
  LineReader* lr = lineThread();
  if (!lr) return;
  const DownloadState& d = r_.download;
  if (!d.flow.active() || !isSupportedModel(r_.polling.MeterModel)) {
    lr->disarm();
    return;
  }
  lr->arm(framesCut_, LineJudge(d.flow, modelPayload_));
}

std::optional<std::vector<std::uint8_t>> PollLoop::sentByLineThread() {
  LineReader* lr = lineThread();
  if (!lr || !handlingFrame_) return std::nullopt;
  return lr->takeSent(*handlingFrame_);
}

bool PollLoop::askHeader() {
  DownloadState& d = r_.download;
  d.headerAwaited = true;
  d.headerRetry = 0;
  logPoll(LogLevel::Info,
          [&] { return "header of stored measurement " + std::to_string(d.entryNo) + " requested"; });
  return writeHeaderRequest();
}

// Writes a header request for the measurement downloaded, counted as owed
// an answer from before the write (which lets the event loop turn, and a
// quick meter's answer be decoded meanwhile) until one comes; a request
// that did not go out is owed nothing.
bool PollLoop::writeHeaderRequest() {
  DownloadState& d = r_.download;
  d.headerAsked.push_back(d.run);
  // A line that never answers piles up requests; only the newest matter.
  while (d.headerAsked.size() > 64) d.headerAsked.pop_front();
  const PortResult sent = CmdReadRecordHeader(line(), d.entryNo);
  logUnsent(sent, "header request");
  if (!sent && !d.headerAsked.empty()) d.headerAsked.pop_back();
  return sent.ok();
}

bool PollLoop::mayResend() {
  if (r_.download.resends < kMaxResends) return true;
  stopDownload();
  return false;
}

// The meter gave nothing usable for kMaxResends sendings in a row: the
// download ends, the records that arrived stay where they are, and the
// user is told how many they are.
void PollLoop::stopDownload() {
  DownloadState& d = r_.download;
  const bool headerCame = !d.headerAwaited;
  const std::int64_t records = recordsBefore(d.flow.block(), d.context.recordCount);
  logPoll(LogLevel::Warning, [&] {
    return "download stopped after " + std::to_string(kMaxResends) +
           " unanswered requests: " + std::to_string(records) + " records arrived";
  });
  EndDownload();
  // The records kept are those before the block asked last.
  if (headerCame) r_.measurement.resizePointValues(static_cast<std::size_t>(records));
  if (DataListView* list = dataList(); list && headerCame) list->downloadStopped();
  message(downloadStoppedText(headerCame, records, r_.measurement.header.HeaderValue[kSlotRecordCount]),
          MessageIcon::Critical);
  StartPanelTimers();
}

// ---- one measurement -------------------------------------------------------------

void PollLoop::CancelDownload() {
  // Rows not yet shown belong to the download that ends here.
  rowsHeld_.clear();
  DownloadState& d = r_.download;
  if (d.flow.active() || d.headerAwaited) logPoll(LogLevel::Info, [] { return "download cancelled"; });
  d.flow.stop();
  stopLineThread();
  d.headerAwaited = false;
  d.resends = 0;
  ++d.run;
  r_.polling.BlockRetry = 0;
}

void PollLoop::EndDownload() {
  // The rows that arrived are shown before the download ends.
  flushDisplay();
  CancelDownload();
}

void PollLoop::RequestRecordHeader(int entryNo) {
  CancelDownload();
  r_.download.entryNo = entryNo;
  // From the click on, the panel shows this download's progress (the count
  // comes with the header), never an earlier "Load Complete".
  showMemoryMessage(downloadProgressText(r_.texts.TxtLoad, 0, "?"));
  askHeader();
}

// Reply 0x0E: the header.
void PollLoop::recordHeaderReply(Payload p) {
  DownloadState& d = r_.download;
  // Header replies come in the order of the requests: the oldest request
  // waiting is the one this reply answers. An answer to the request of an
  // earlier click is dropped; a second answer to a re-sent request, or the
  // answer to one asked by the block flow (a fence, a check, the end),
  // goes to the flow.
  std::optional<std::uint64_t> asked;
  if (!d.headerAsked.empty()) {
    asked = d.headerAsked.front();
    d.headerAsked.pop_front();
  }
  if (asked != d.run) return;
  if (!d.headerAwaited) {
    r_.polling.BlockRetry = 0;
    applyReply(d.flow.onHeader());
    return;
  }

  MeasurementData& m = r_.measurement;
  const auto decoded = DecodeRecordHeader(p, m.header);
  if (!decoded) {
    // Shorter than the header's layout: nothing is taken; ask again.
    logPoll(LogLevel::Warning,
            [&] { return "header reply of " + std::to_string(p.size()) + " bytes too short"; });
    if (mayResend() && askHeader()) ++d.resends;
    return;
  }
  d.headerAwaited = false;
  d.headerRetry = 0;
  d.resends = 0;

  const std::int32_t n = decoded->recordCount;
  logPoll(LogLevel::Info, [&] {
    return "header of stored measurement " + std::to_string(d.entryNo) + ": " + std::to_string(n) +
           " records";
  });
  // The arrays always hold this measurement's records only (none for a
  // measurement without logged records).
  m.sizePointValues(static_cast<std::size_t>(n));
  DataListView* list = dataList();
  if (list) list->showHeader();
  r_.polling.BlockRetry = 0;
  d.BytesLoaded = 0;
  const UiText& t = r_.texts;
  if (n > 0) {
    d.context = blockContextFrom(m.header);
    // The first rows come a row interval after the header.
    if (mono_) rowsShownAt_ = mono_();
    showProgress(downloadProgressText(t.TxtLoad, 0, m.header.HeaderValue[kSlotRecordCount]));
    startLineThread();
    // This click's header requests still owed were asked again while its
    // header was late; their answers come ahead of any block's.
    applyStep(d.flow.start(
        n, static_cast<std::size_t>(std::count(d.headerAsked.begin(), d.headerAsked.end(), d.run))));
  } else {
    // No logged records: the measurement is complete with its header.
    d.flow.stop();
    showMemoryMessage(t.TxtLoadComplete);
    if (list) list->downloadComplete();
    logPoll(LogLevel::Info, [] { return "download complete (no logged records)"; });
  }
  StartPanelTimers();
}

// Reply 0x12: a block of logged records.
void PollLoop::dataBlockReply(Payload p) {
  // The re-send waits for poll ticks without block traffic: the meter is
  // still answering.
  r_.polling.BlockRetry = 0;
  if (!r_.download.flow.active()) return;
  BlockFlow::Step step = r_.download.flow.onBlock(p);
  // The reply to the block asked now pauses polling while it is handled.
  const bool current =
      step.taken || step.note == BlockFlow::Note::Short || step.note == BlockFlow::Note::Held;
  if (current) StopPanelTimers();
  applyReply(std::move(step));
  if (current) StartPanelTimers();
}

// A step for a reply. A reply that answers a request shows the meter
// answering: the sendings of what brought nothing count from none again.
// A reply beyond the requests, one cut short, a header whose check found
// answers missing, do not.
void PollLoop::applyReply(BlockFlow::Step step) {
  using N = BlockFlow::Note;
  switch (step.note) {
    case N::Taken:
    case N::Late:
    case N::Held:
    case N::Checked:
    case N::Evidence:
    case N::Retake:
      r_.download.resends = 0;
      break;
    default:
      break;
  }
  applyStep(std::move(step));
}

void PollLoop::logStep(const BlockFlow::Step& s) const {
  using N = BlockFlow::Note;
  const DownloadState& d = r_.download;
  const auto log = [&](LogLevel level, std::string text) { logPoll(level, [&] { return std::move(text); }); };
  switch (s.note) {
    case N::Unasked:
      log(LogLevel::Warning,
          "data block reply dropped: no request may be answered by it (a reply came twice), at block " +
              std::to_string(d.flow.block()));
      break;
    case N::Short:
      log(LogLevel::Warning,
          "data block " + std::to_string(d.flow.block()) + " reply too short, asked again");
      break;
    case N::Held:
      log(LogLevel::Info, "data block " + std::to_string(d.flow.block()) +
                              " held: its bytes repeat an earlier block's, checked before it is taken");
      break;
    case N::CheckAgain:
      log(LogLevel::Info, "the check of data block " + std::to_string(d.flow.block()) + " asked again");
      break;
    case N::Evidence:
      log(LogLevel::Warning, "a data block reply came twice; data blocks from " +
                                 std::to_string(*s.dropFrom) +
                                 " may be misplaced, asked again once the line is quiet");
      break;
    case N::Retake:
      log(LogLevel::Warning, "data blocks from " + std::to_string(d.flow.block()) + " asked again");
      break;
    default:
      break;
  }
}

void PollLoop::applyStep(BlockFlow::Step step) {
  DownloadState& d = r_.download;
  logStep(step);
  if (step.stopped()) {
    stopDoubled(*step.dropFrom);
    return;
  }
  if (step.dropFrom) {
    const std::int64_t records = recordsBefore(*step.dropFrom, d.context.recordCount);
    dropRecordsFrom(records);
    d.BytesLoaded = records * 8;
    showProgress(downloadProgressText(r_.texts.TxtLoad, d.BytesLoaded,
                                      r_.measurement.header.HeaderValue[kSlotRecordCount]));
  }
  if (step.complete()) {
    stopLineThread();
    completeDownload();
    return;
  }
  if (step.again && !mayResend()) return;
  // The requests go out before the block is stored and shown: the meter
  // sends the next one meanwhile, and the line does not wait for the grid.
  if (!sendRequests(step)) return;
  if (step.taken) storeBlock(*step.taken, step.bytes);
  if (d.flow.closing()) stopLineThread();
}

bool PollLoop::sendRequests(const BlockFlow::Step& step) {
  const std::uint64_t run = r_.download.run;
  bool first = true, sent = false;
  for (std::int64_t what : step.requests) {
    sent = sendRequest(what, first) || sent;
    first = false;
    // The write let the event loop turn: a click on another measurement
    // has ended this download, and its records belong to none.
    if (r_.download.run != run) return false;
  }
  // A sending of what brought nothing usable counts once it went out: a
  // request the closed port did not take is no unanswered one.
  if (sent && step.again) ++r_.download.resends;
  // The line thread follows from here while the steps ask for one block.
  if (!step.requests.empty()) armLineThread();
  return true;
}

// One request of the flow: the header, or a block. The first request of
// the step for a block reply may have gone out already, sent by the line
// thread the moment the reply was whole: its bytes are compared with what
// the step asks, and only what went out is counted.
bool PollLoop::sendRequest(std::int64_t what, bool first) {
  DownloadState& d = r_.download;
  const PortEntry* e = CurrentEntry(r_.link);
  const std::string port = e ? e->PortName : std::string();
  const auto request = what == BlockFlow::kHeader ? std::nullopt : DataBlockRequest(what);
  if (first) {
    if (auto sent = sentByLineThread()) {
      logLazy(LogArea::Link, LogLevel::Debug, [&] { return port + " > " + hexBytes(*sent); });
      if (request && *sent == *request) {
        d.flow.requested(what);
        return true;
      }
      // Never so while the thread follows the flow's own step: what went
      // out is counted as what it is, and the engine's request sent too.
      logPoll(LogLevel::Warning, [&] {
        return "the line thread sent " + hexBytes(*sent) + " where the block flow asks for " +
               (request ? hexBytes(*request) : std::string("the header"));
      });
      if (sent->size() > 5 && (*sent)[3] == 0x12) d.flow.requested((*sent)[4] << 8 | (*sent)[5]);
    }
  }
  if (LineReader* lr = lineThread()) {
    // The engine writes: the thread's copy of the flow does not know this
    // request. Anything it sent meanwhile is its own mistake, logged above.
    if (lr->disarm())
      if (const std::size_t n = lr->forgetSent())
        logPoll(LogLevel::Warning, [&] {
          return std::to_string(n) + " block requests sent by the line thread were not the flow's";
        });
  }
  // The receive ticks up to now have passed: the request is counted from
  // now, as its answer will be.
  advance();
  r_.polling.BlockRetry = 0;
  if (what == BlockFlow::kHeader) {
    logPoll(LogLevel::Debug, [] { return "header asked by the block flow"; });
    const ComPortAPI::QuietWrites quiet(r_.PortApi);
    const bool sent = writeHeaderRequest();
    if (sent) d.flow.requested(what);
    return sent;
  }
  logPoll(LogLevel::Debug, [&] { return "data block " + std::to_string(what) + " requested"; });
  const PortResult sent = CmdReadDataBlock(line(), what);
  logUnsent(sent, "data block request");
  if (sent) d.flow.requested(what);
  return sent.ok();
}

void PollLoop::storeBlock(std::int64_t blockNo, const std::vector<std::uint8_t>& bytes) {
  DownloadState& d = r_.download;
  const UiText& t = r_.texts;
  const auto block = DecodeDataBlock(blockNo, Payload(bytes.data(), bytes.size()), d.context, t.TxtDB);
  if (!block) return;  // the flow takes only a reply that holds its block
  logPoll(LogLevel::Debug, [&] { return "data block " + std::to_string(blockNo) + " taken"; });
  MeasurementData& m = r_.measurement;
  d.BytesLoaded = recordsBefore(blockNo, d.context.recordCount) * 8 + static_cast<std::int64_t>(bytes.size());
  StoreRecords(*block, m);
  showRecords(block->records);
  showProgress(downloadProgressText(t.TxtLoad, d.BytesLoaded, m.header.HeaderValue[kSlotRecordCount]));
  if (block->last) flushDisplay();
}

void PollLoop::completeDownload() {
  DownloadState& d = r_.download;
  d.flow.stop();
  flushDisplay();
  showMemoryMessage(r_.texts.TxtLoadComplete);
  if (DataListView* list = dataList()) list->downloadComplete();
  logPoll(LogLevel::Info, [&] { return "download complete: " + std::to_string(d.BytesLoaded) + " bytes"; });
}

// The rows and stored records from `index` on are no longer the download's.
void PollLoop::dropRecordsFrom(std::int64_t index) {
  std::erase_if(rowsHeld_, [&](const LoggedRecord& r) { return r.index >= index; });
  if (DataListView* list = dataList()) list->dropRecords(index);
}

// The meter keeps answering twice: the records before `block` are kept, as
// a stopped download keeps them, and the user is told.
void PollLoop::stopDoubled(std::int64_t block) {
  DownloadState& d = r_.download;
  MeasurementData& m = r_.measurement;
  const std::int64_t kept = recordsBefore(block, d.context.recordCount);
  logPoll(LogLevel::Warning, [&] { return "download stopped: " + std::to_string(kept) + " records kept"; });
  dropRecordsFrom(kept);
  m.resizePointValues(static_cast<std::size_t>(kept));
  const std::string& count = m.header.HeaderValue[kSlotRecordCount];
  showMemoryMessage(downloadProgressText(r_.texts.TxtLoad, kept * 8, count));
  EndDownload();
  if (DataListView* list = dataList()) list->downloadStopped();
  message(downloadDoubledText(kept, count), MessageIcon::Critical);
}

// The poll tick's re-send step: while the download waits, what it waits for
// is asked again every third tick without an answer, kMaxResends times in a
// row at most (the block flow says what: the block behind a fence, or the
// header of a check).
void PollLoop::downloadPollTick() {
  DownloadState& d = r_.download;
  PollingState& ps = r_.polling;
  if (d.flow.active()) {
    if (ps.BlockRetry < 2) {
      ++ps.BlockRetry;
      return;
    }
    // A reply the line thread has answered already is the one awaited:
    // it is handled first, as if it had been read before this tick.
    if (LineReader* lr = lineThread(); lr && lr->disarm()) {
      wake();
      if (ps.BlockRetry < 2) return;
    }
    applyStep(d.flow.onResendTick());
    return;
  }
  ps.BlockRetry = 0;
  // A header that did not come is asked again the same way (polling runs
  // again once the link watchdog has seen the silent line).
  if (d.headerAwaited) {
    if (d.headerRetry < 2)
      ++d.headerRetry;
    else if (mayResend() && askHeader())
      ++d.resends;
  }
}

}  // namespace vkz
