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

// A meter no longer known as a supported one (its model text taken from a
// stray frame on the line) has none of its replies handed to the download,
// and the poll tick asks no model while a download runs: it is asked its
// model ahead of what the download asks again.
void askModelIfUnknown(const PollRecords& r) {
  if (isSupportedModel(r.polling.MeterModel)) return;
  logPoll(LogLevel::Warning, [] { return "no supported meter known during the download: its model asked"; });
  logUnsent(CmdReadModel(r.line()), "model request");
}

}  // namespace

// ---- the download and its end --------------------------------------------------

void Download::request(int entryNo) {
  halt();
  s_.entryNo = entryNo;
  s_.stored = 0;
  s_.stoppedText.clear();
  // From the click on, the panel shows this download's progress (the count
  // comes with the header), never an earlier "Load Complete".
  display_.showMemoryMessage(downloadProgressText(r_.texts.TxtLoad, 0, "?"));
  askHeader();
}

void Download::cancel() {
  // The panel no longer shows it loading: it kept nothing.
  if (running()) showStopped(0);
  halt();
}

void Download::halt() {
  // Rows not yet shown belong to the download that ends here.
  display_.dropHeldRows();
  if (running()) logPoll(LogLevel::Info, [] { return "download cancelled"; });
  s_.flow.stop();
  line_.stopLineThread();
  s_.headerAwaited = false;
  s_.resends = 0;
  ++s_.run;
  s_.blockRetry = 0;
}

void Download::finish() {
  // The rows that arrived are shown before the download ends.
  display_.flushAll();
  halt();
}

void Download::end() {
  const bool keeps = receivingBlocks();
  finish();
  if (keeps) keep(s_.stored);
}

// The records stored before `kept` are the measurement's; the value arrays
// hold exactly them (one element per record kept, as a data file of them
// reopens), and the data list window shows them as a measurement of their
// own.
void Download::keep(std::int64_t kept) {
  s_.stored = kept;
  showStopped(kept);
  r_.measurement.resizePointValues(static_cast<std::size_t>(kept));
  if (DataListView* list = windows_.list()) list->downloadStopped(kept);
}

// The memory panel: the download stopped, and kept `kept` of its records
// (of a count not known while its header has not come).
void Download::showStopped(std::int64_t kept) {
  s_.stoppedText = downloadKeptText(
      kept, s_.headerAwaited ? std::string() : r_.measurement.header.HeaderValue[kSlotRecordCount]);
  display_.showMemoryMessage(s_.stoppedText);
}

std::optional<std::string> Download::stoppedShort() const {
  if (s_.stoppedText.empty() || r_.flags.DataListFrmOpen != -1) return std::nullopt;
  return s_.stoppedText;
}

bool Download::mayResend() {
  if (s_.resends < kMaxResends) return true;
  stopDownload();
  return false;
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
  // Nothing the meter was asked before is on its way any more: it gave
  // nothing usable for all those sendings. Left owed, the header requests
  // whose answers were lost (or came while no supported meter was known,
  // and were never handed here) would each take an answer of the next
  // click's, which would then never get its header.
  if (!s_.headerAsked.empty())
    logPoll(LogLevel::Info, [&] {
      return std::to_string(s_.headerAsked.size()) + " header requests left unanswered are no longer awaited";
    });
  s_.headerAsked.clear();
  if (!headerCame) showStopped(0);
  finish();
  if (headerCame) keep(records);
  hooks_.report(downloadStoppedText(headerCame, records, r_.measurement.header.HeaderValue[kSlotRecordCount]),
                MessageIcon::Critical);
  hooks_.resumePolling();
}

// ---- the header ------------------------------------------------------------------

bool Download::askHeader() {
  s_.headerAwaited = true;
  s_.headerRetry = 0;
  logPoll(LogLevel::Info,
          [&] { return "header of stored measurement " + std::to_string(s_.entryNo) + " requested"; });
  return writeHeaderRequest();
}

// Writes a header request for the measurement downloaded, counted as owed
// an answer from before the write until one comes; a request that did not
// go out is owed nothing.
bool Download::writeHeaderRequest() {
  s_.headerAsked.push_back(s_.run);
  // A line that never answers piles up requests; only the newest matter.
  while (s_.headerAsked.size() > 64) s_.headerAsked.pop_front();
  const PortResult sent = CmdReadRecordHeader(r_.line(), s_.entryNo);
  logUnsent(sent, "header request");
  if (!sent && !s_.headerAsked.empty()) s_.headerAsked.pop_back();
  return sent.ok();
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
  if (asked != s_.run) {
    // The meter is answering, an earlier click's request first: the
    // sendings of this click's header count from none again.
    if (asked) {
      logPoll(LogLevel::Info, [] { return "header reply to an earlier click dropped"; });
      if (s_.headerAwaited) s_.resends = 0;
    }
    return;
  }
  if (!s_.headerAwaited) {
    s_.blockRetry = 0;
    applyReply(s_.flow.onHeader());
    return;
  }
  MeasurementData& m = r_.measurement;
  const auto decoded = DecodeRecordHeader(p, m.header);
  if (!decoded) {
    // Shorter than the header's layout: nothing is taken; ask again.
    logPoll(LogLevel::Warning,
            [&] { return "header reply of " + std::to_string(p.size()) + " bytes too short"; });
    if (mayResend() && askHeader()) ++s_.resends;
    return;
  }
  headerTaken(m.header, decoded->recordCount);
}

void Download::headerTaken(const RecordHeader& header, std::int32_t n) {
  s_.headerAwaited = false;
  s_.headerRetry = 0;
  s_.resends = 0;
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
  s_.evidenceFrom.reset();
  s_.evidenceLast.reset();
  const UiText& t = r_.texts;
  if (n > 0) {
    s_.context = blockContextFrom(header);
    // The first rows come a row interval after the header.
    display_.rowsShownNow();
    display_.showProgress(downloadProgressText(t.TxtLoad, 0, header.HeaderValue[kSlotRecordCount]));
    line_.startLineThread();
    // This click's header requests still owed were asked again while its
    // header was late; their answers come ahead of any block's.
    applyStep(s_.flow.start(
        n, static_cast<std::size_t>(std::count(s_.headerAsked.begin(), s_.headerAsked.end(), s_.run))));
  } else {
    // No logged records: the measurement is complete with its header.
    s_.flow.stop();
    display_.showMemoryMessage(t.TxtLoadComplete);
    if (list) list->downloadComplete();
    logPoll(LogLevel::Info, [] { return "download complete (no logged records)"; });
  }
  hooks_.resumePolling();
}

// ---- the blocks ------------------------------------------------------------------

// Reply 0x12: a block of logged records, taken through the block flow's
// step, the one place that decides what a block reply does (the line
// thread's judge below takes it through the same step).
void Download::dataBlockReply(Payload p) {
  // The re-send waits for poll ticks without block traffic: the meter is
  // still answering.
  s_.blockRetry = 0;
  if (!s_.flow.active()) return;
  BlockFlow::Step step = s_.flow.onBlock(p);
  // The reply to the block asked now pauses polling while it is handled.
  const bool current =
      step.taken || step.note == BlockFlow::Note::Short || step.note == BlockFlow::Note::Held;
  if (current) hooks_.pausePolling();
  applyReply(std::move(step));
  if (current) hooks_.resumePolling();
}

// A reply that brought something usable (the flow says which) shows the
// meter answering: the sendings of what brought nothing count from none
// again. A reply beyond the requests, one cut short, a check's answer it had
// already, a header whose check found answers missing, do not.
void Download::applyReply(BlockFlow::Step step) {
  if (step.answered) s_.resends = 0;
  applyStep(std::move(step));
}

void Download::logStep(const BlockFlow::Step& s) const {
  using N = BlockFlow::Note;
  const auto block = [&] { return std::to_string(s_.flow.block()); };
  switch (s.note) {
    case N::Unasked:
      logPoll(LogLevel::Warning, [&] {
        return "data block reply dropped: no request may be answered by it (a reply came twice), at block " +
               block();
      });
      break;
    case N::Short:
      logPoll(LogLevel::Warning, [&] { return "data block " + block() + " reply too short, asked again"; });
      break;
    case N::Held:
      logPoll(LogLevel::Info,
              [&] { return "data block " + block() + " held until a check shows the line in step"; });
      break;
    case N::CheckAgain:
      logPoll(LogLevel::Info, [&] {
        return "answers to the check of data block " + block() + " lost, asked again at the next re-send";
      });
      break;
    case N::Unanswered:
      logPoll(LogLevel::Warning, [] { return "answers to a check lost round after round"; });
      break;
    case N::Evidence:
      logPoll(LogLevel::Warning, [&] {
        return "a data block reply came twice; data blocks from " + std::to_string(*s.dropFrom) +
               " may be misplaced, asked again once the line is quiet";
      });
      break;
    case N::Retake:
      logPoll(LogLevel::Warning, [&] { return "data blocks from " + block() + " asked again"; });
      break;
    default:
      break;
  }
}

void Download::applyStep(BlockFlow::Step step) {
  logStep(step);
  if (step.stopped() || (step.note == BlockFlow::Note::Evidence && keepsDoubling())) {
    stopDoubled(*step.dropFrom);
    return;
  }
  if (step.note == BlockFlow::Note::Unanswered) {
    stopDownload();
    return;
  }
  if (step.dropFrom) {
    const std::int64_t records = recordsBefore(*step.dropFrom, s_.context.recordCount);
    dropRecordsFrom(records);
    s_.BytesLoaded = records * 8;
    display_.showProgress(downloadProgressText(r_.texts.TxtLoad, s_.BytesLoaded,
                                               r_.measurement.header.HeaderValue[kSlotRecordCount]));
  }
  if (step.again && !mayResend()) return;
  // The requests go out before the block is stored and shown: the meter
  // sends the next one meanwhile, and the line does not wait for the grid.
  if (!sendRequests(step)) return;
  if (step.taken) store(*step.taken, step.bytes);
  if (step.complete()) {
    line_.stopLineThread();
    completeDownload();
  } else if (s_.flow.closing()) {
    // The end check asks nothing the line thread could send.
    line_.stopLineThread();
  }
}

bool Download::sendRequests(const BlockFlow::Step& step) {
  const std::uint64_t run = s_.run;
  bool first = true, sent = false, byThread = false;
  for (const std::int64_t what : step.requests) {
    sent = sendRequest(what, first, byThread) || sent;
    first = false;
    // The receive ticks caught up before the write have ended this
    // download: its requests and records belong to none.
    if (s_.run != run) return false;
  }
  // A sending of what brought nothing usable counts once it went out: a
  // request the closed port did not take is no unanswered one.
  if (sent && step.again) ++s_.resends;
  // The line thread follows from here while the steps ask for one block.
  // One that sent this step's one request took the reply through the same
  // step on its copy of the flow, which is still in step with this one: it
  // goes on as it is (a copy of the whole flow at every block would cost
  // the time of every block taken before).
  const bool inStep = byThread && step.requests.size() == 1;
  if (!step.requests.empty() && !(inStep && lineThreadArmed())) armLineThread();
  return true;
}

bool Download::lineThreadArmed() const {
  const LineReader* lr = line_.lineThread();
  return lr && lr->armed();
}

// One request of the flow: the header, or a block. The first request of a
// step for a block reply may have gone out already, sent by the line thread
// the moment the reply was whole: the bytes it wrote are compared with what
// the step asks, logged as they went out, and counted as what they are.
bool Download::sendRequest(std::int64_t what, bool first, bool& byThread) {
  if (const auto sent = first ? sentByLineThread() : std::nullopt) {
    logLazy(LogArea::Link, LogLevel::Debug, [&] {
      const PortEntry* e = CurrentEntry(r_.link);
      return (e ? e->PortName : std::string()) + " > " + hexBytes(*sent);
    });
    const auto request = what == BlockFlow::kHeader ? std::nullopt : DataBlockRequest(what);
    if (request && *sent == *request) {
      s_.flow.requested(what);
      byThread = true;
      return true;
    }
    // Never so while the thread takes the frame through the same step.
    logPoll(LogLevel::Warning, [&] {
      return "the line thread sent " + hexBytes(*sent) + " where the block flow asks for " +
             (request ? hexBytes(*request) : std::string("the header"));
    });
    if (sent->size() > 5 && (*sent)[3] == 0x12) s_.flow.requested((*sent)[4] << 8 | (*sent)[5]);
  }
  // The engine writes: the thread's copy of the flow does not know this
  // request, and stops following.
  if (LineReader* lr = line_.lineThread(); lr && lr->disarm())
    if (const std::size_t n = lr->forgetSent())
      logPoll(LogLevel::Warning, [&] {
        return std::to_string(n) + " block requests sent by the line thread were not the flow's";
      });
  // The receive ticks up to now have passed: the request is counted from
  // now, as its answer will be.
  hooks_.catchUp();
  s_.blockRetry = 0;
  if (what == BlockFlow::kHeader) {
    logPoll(LogLevel::Debug, [] { return "header asked by the block flow"; });
    const bool sent = writeHeaderRequest();
    if (sent) s_.flow.requested(what);
    return sent;
  }
  logPoll(LogLevel::Debug, [&] { return "data block " + std::to_string(what) + " requested"; });
  // Written inside the engine's step, which turns no event loop: a quick
  // meter's answer is handed to the flow only after the flow knows the
  // request (and every other request of the step) went out.
  const PortResult sent = CmdReadDataBlock(r_.line(), what);
  logUnsent(sent, "data block request");
  if (sent) s_.flow.requested(what);
  return sent.ok();
}

// Block `blockNo`, taken with `bytes`, into the measurement, its rows and
// the progress to the display.
void Download::store(std::int64_t blockNo, const std::vector<std::uint8_t>& bytes) {
  const auto block =
      DecodeDataBlock(blockNo, Payload(bytes.data(), bytes.size()), s_.context, r_.texts.TxtDB);
  if (!block) return;  // the flow takes only a reply that holds its records
  logPoll(LogLevel::Debug, [&] { return "data block " + std::to_string(blockNo) + " taken"; });
  MeasurementData& m = r_.measurement;
  const std::int64_t before = recordsBefore(blockNo, s_.context.recordCount);
  s_.BytesLoaded = before * 8 + static_cast<std::int64_t>(bytes.size());
  StoreRecords(*block, m);
  s_.stored = before + static_cast<std::int64_t>(block->records.size());
  display_.showRecords(block->records);
  display_.showProgress(
      downloadProgressText(r_.texts.TxtLoad, s_.BytesLoaded, m.header.HeaderValue[kSlotRecordCount]));
  if (block->last) display_.flushAll();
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

void Download::armLineThread() {
  LineReader* lr = line_.lineThread();
  if (!lr) return;
  if (!s_.flow.active() || !isSupportedModel(r_.polling.MeterModel)) {
    lr->disarm();
    return;
  }
  lr->arm(line_.framesCut(), LineJudge(s_.flow, ident_.modelReply()));
}

std::optional<std::vector<std::uint8_t>> Download::sentByLineThread() {
  LineReader* lr = line_.lineThread();
  const auto frame = line_.handlingFrame();
  if (!lr || !frame) return std::nullopt;
  if (auto sent = lr->takeSent(*frame)) return sent;
  // The line thread hands a frame's bytes on just before it cuts and judges
  // the frame, so this thread may handle it first. The arm ends here: the
  // line thread sends nothing for the frame from now on, and what it sent
  // for it meanwhile is taken (else the meter would have the block asked
  // twice, the flow knowing of one request only).
  lr->disarm();
  return lr->takeSent(*frame);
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

// The meter keeps answering twice: the records before `block` are kept, as
// a stopped download keeps them, and the user is told.
void Download::stopDoubled(std::int64_t block) {
  const std::int64_t kept = recordsBefore(block, s_.context.recordCount);
  logPoll(LogLevel::Warning, [&] { return "download stopped: " + std::to_string(kept) + " records kept"; });
  dropRecordsFrom(kept);
  finish();
  keep(kept);
  hooks_.report(downloadDoubledText(kept, r_.measurement.header.HeaderValue[kSlotRecordCount]),
                MessageIcon::Critical);
}

bool Download::keepsDoubling() {
  if (!clock_.on()) return false;
  const std::chrono::nanoseconds now = clock_.now();
  const auto span = std::chrono::duration_cast<std::chrono::nanoseconds>(timerSpan(Timer::Doubling));
  // After a longer gap the meter did not keep doing so: counted from here.
  if (!s_.evidenceLast || now - *s_.evidenceLast > span / kDoublingGapsPerSpan) s_.evidenceFrom = now;
  s_.evidenceLast = now;
  if (now - *s_.evidenceFrom < span) return false;
  logPoll(LogLevel::Warning, [&] {
    return "the meter keeps answering twice: evidence for " +
           std::to_string(std::chrono::duration_cast<std::chrono::seconds>(now - *s_.evidenceFrom).count()) +
           " s";
  });
  return true;
}

// ---- the poll tick ---------------------------------------------------------------

// The poll tick's re-send step: while the download waits for an answer
// too long (its row of the table of timers), the block flow says what to
// ask again (the block behind a fence, or the header of a check), at most
// kMaxResends sendings in a row. While the port's device is gone nothing
// can be sent: the request stays due, counts for nothing, and goes out at
// the first poll tick that finds the port open again.
void Download::pollTick(bool portGone) {
  if (s_.flow.active()) {
    if (!resendDue(Timer::BlockResend, s_.blockRetry)) {
      ++s_.blockRetry;
      return;
    }
    // A reply the line thread has answered already is the one awaited: it
    // is handled first, as if it had been read before this tick.
    if (LineReader* lr = line_.lineThread(); lr && lr->disarm()) {
      hooks_.handleArrived();
      if (!s_.flow.active() || !resendDue(Timer::BlockResend, s_.blockRetry)) return;
    }
    if (portGone) return;
    askModelIfUnknown(r_);
    applyStep(s_.flow.onResendTick());
    return;
  }
  s_.blockRetry = 0;
  // A header that did not come is asked again the same way (polling runs
  // again once the link watchdog has seen the silent line).
  if (s_.headerAwaited) {
    if (!resendDue(Timer::HeaderResend, s_.headerRetry)) {
      ++s_.headerRetry;
    } else if (!portGone && mayResend()) {
      askModelIfUnknown(r_);
      if (askHeader()) ++s_.resends;
    }
  }
}

void Download::portBack() {
  if (!s_.flow.active()) return;
  logPoll(LogLevel::Info, [] { return "the download goes on: its port is open again"; });
  line_.startLineThread();
}

}  // namespace vkz
