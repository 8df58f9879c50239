#include "polling/receivepath.h"

#include "link/frames.h"
#include "polling/polllog.h"

namespace vkz {

// ---- a stretch of decoding ---------------------------------------------------------

void ReceivePath::beginStretch() {
  inReceive_ = true;
  arrivalsMeanwhile_ = 0;
}

bool ReceivePath::endStretch() {
  inReceive_ = false;
  return receiveAgain_;
}

// Bytes arrived while a frame is being decoded (the engine's step turns no
// event loop, but a window it calls may): they are taken when it is done.
// The first report may be of the very bytes a read under way takes next; a
// second one means a longer turn of the event loop, and the notifier then
// rests until the decoding is done, or it would report them again and
// again.
void ReceivePath::arrivedMeanwhile() {
  receiveAgain_ = true;
  if (++arrivalsMeanwhile_ > 1 && watchedHandle_ >= 0) setWatch(watchedHandle_, false);
}

// ---- the read ----------------------------------------------------------------------

bool ReceivePath::read() {
  bool gone = false;
  try {
    do {
      receiveAgain_ = false;
      PortEntry* e = CurrentEntry(link_);
      if (!e) break;
      const std::size_t before = e->RxBuf.size();
      const std::int32_t n = ReadCurrentPort({link_, api_});
      // What was reported before the read, it took.
      receiveAgain_ = false;
      if (n > 0) failedHandle_ = -1;
      if (n < 0) {
        // The device has gone: stop watching it (the watchdog reports it).
        // A port not yet opened (the port window still open) is no failure.
        if (watchedHandle_ >= 0) {
          logPoll(LogLevel::Warning, [&] {
            std::string error;
            api_.CommGetError(error);
            return "port read failed, its descriptor is no longer watched: " + error;
          });
          failedHandle_ = watchedHandle_;
          setWatch(-1, false);
          sink_.portGone();
        }
        gone = true;
      }
      if (CurrentEntry(link_) == e && e->RxBuf.size() > before) {
        bytesSinceTick_ += static_cast<long long>(e->RxBuf.size() - before);
        bytesRead_ += static_cast<long long>(e->RxBuf.size() - before);
      }
      const auto cur = link_.CurPort;
      // Bytes received before the device went away are still the meter's.
      while (link_.CurPort == cur && ParseCurrentPort(link_) == 1) {
        handlingFrame_ = ++framesCut_;
        sink_.frameCut();
        handlingFrame_.reset();
      }
      // The line thread's pieces are cut one at a time, as it cut them.
    } while ((receiveAgain_ || piecesWaiting()) && !gone);
  } catch (...) {
    handlingFrame_.reset();
    logCaught(LogArea::Poll);
    sink_.handlerFailed();
  }
  return !gone;
}

void ReceivePath::settle(bool downloading) {
  // The line thread may have started or ended meanwhile: its handle or the
  // port's is watched.
  watchCurrentPort();
  planRead(downloading);
}

bool ReceivePath::piecesWaiting() const {
  const PortEntry* e = CurrentEntry(link_);
  const LineReader* lr = e ? api_.Reader(e->PortNo) : nullptr;
  return lr && lr->pending();
}

namespace {
// A frame whose four header bytes are not all in yet is taken for a short
// one (the poll tick's model and clock replies are): its rest is read in
// one go. A longer one has announced its length by then.
constexpr std::size_t kShortFrame = 16;
// A reply whose rest takes this long still has room to paint before its end.
constexpr std::chrono::nanoseconds kPaintRoom = std::chrono::milliseconds(8);
}  // namespace

std::optional<ReceivePath::Nanos> ReceivePath::restOfFrame() const {
  const PortEntry* e = CurrentEntry(link_);
  if (!e) return std::nullopt;
  return api_.Timing(e->PortNo).restOfFrame(e->RxBuf);
}

std::size_t ReceivePath::bytesToCome() const {
  const PortEntry* e = CurrentEntry(link_);
  if (!e || e->RxBuf.empty() || e->RxBuf[0] != kReplyStart) return 0;
  if (e->RxBuf.size() < 4) return kShortFrame - e->RxBuf.size();
  const auto whole = announcedReplySize(e->RxBuf);
  return whole && *whole > e->RxBuf.size() ? *whole - e->RxBuf.size() : 0;
}

bool ReceivePath::roomToPaint() const {
  const PortEntry* e = CurrentEntry(link_);
  const auto rest = restOfFrame();
  return e && !e->RxBuf.empty() && (!rest ? e->RxBuf.size() < 4 : *rest >= kPaintRoom);
}

// The notifier rests while the rest of a frame partly in is on its way. A
// short frame (the line time of its whole under kWorthAWait, or its header
// not yet in) is read in one go when its last byte is due: one wake-up
// instead of one per byte (not while a download runs: its next request
// waits for the reply's last byte). A long one (a data block) is read
// shortly before its rest is due, and its last bytes again as they arrive,
// so the next request goes out as soon as the reply is whole.
void ReceivePath::planRead(bool downloading) {
  // A timer that runs out a little early finds the last byte not yet in.
  constexpr Nanos kSlack = std::chrono::microseconds(200);
  if (watchedHandle_ < 0) {
    readDue_.reset();
    return;
  }
  if (lineThread() || piecesWaiting()) {
    // The line thread reads the port and wakes the engine when a frame is
    // whole.
    readDue_.reset();
    setWatch(watchedHandle_, true);
    return;
  }
  if (readDue_ && bytesRead_ == readAtPlan_) {
    // Nothing new since the plan: before it is due, go on waiting for it;
    // past it, the line has stalled and the notifier takes over (it wakes
    // the engine on the next byte, whenever that comes).
    if (clock_.on() && clock_.now() < *readDue_) return;
    readDue_.reset();
    setWatch(watchedHandle_, true);
    return;
  }
  readDue_.reset();
  const PortEntry* e = CurrentEntry(link_);
  if (const std::size_t missing = clock_.on() ? bytesToCome() : 0; missing > 0 && e) {
    const LineTiming t = api_.Timing(e->PortNo);
    const Nanos rest = t.of(missing);
    const Nanos whole = t.of(missing + e->RxBuf.size());
    // While a download runs, the next request waits for every reply's last
    // byte (a poll reply's too): each is taken as it arrives.
    const bool shortFrame = whole < LineTiming::kWorthAWait || e->RxBuf.size() < 4;
    if (shortFrame && !downloading)
      readDue_ = clock_.now() + rest + kSlack;
    else if (!shortFrame && rest >= LineTiming::kWorthAWait)
      readDue_ = clock_.now() + rest - LineTiming::kEarly;
    if (readDue_) readAtPlan_ = bytesRead_;
  }
  setWatch(watchedHandle_, !readDue_);
}

void ReceivePath::clockChanged() {
  readDue_.reset();
  if (!clock_.on() && watchedHandle_ >= 0) setWatch(watchedHandle_, true);
}

bool ReceivePath::readsEveryTick() const {
  const PortEntry* e = CurrentEntry(link_);
  return e && e->PortIsOpen == -1 && watchedHandle_ < 0;
}

long long ReceivePath::bytesSeen() const {
  return bytesSinceTick_;
}

bool ReceivePath::buffered() const {
  return readDue_.has_value();
}

// ---- the watched descriptor ----------------------------------------------------------

void ReceivePath::setWatch(int handle, bool enabled) {
  watchedHandle_ = handle;
  if (PollView* v = windows_.main) v->watchPort(handle, handle >= 0 && enabled);
}

void ReceivePath::watchCurrentPort() {
  PortEntry* cur = CurrentEntry(link_);
  // The line thread reads the port of the download: another port made
  // current ends it.
  if (linePort_ != 0 && (!cur || cur->PortNo != linePort_)) stopLineThread();
  int fd = cur ? api_.NativeHandle(cur->PortNo) : -1;
  if (fd == failedHandle_) fd = -1;
  if (fd == watchedHandle_) return;
  setWatch(fd, true);
}

// ---- the line thread -------------------------------------------------------------------

LineReader* ReceivePath::lineThread() const {
  if (linePort_ == 0) return nullptr;
  LineReader* lr = api_.Reader(linePort_);
  return lr && lr->reading() ? lr : nullptr;
}

void ReceivePath::startLineThread() {
  stopLineThread();
  PortEntry* e = CurrentEntry(link_);
  if (!e || e->PortNo < 1 || watchedHandle_ < 0) return;
  if (!api_.StartReader(e->PortNo, e->RxBuf, e->PortReply, framesCut_)) {
    logPoll(LogLevel::Info, [] { return "the port is read on the window thread (no line thread)"; });
    return;
  }
  linePort_ = e->PortNo;
  logPoll(LogLevel::Debug, [&] { return e->PortName + " read on the line thread"; });
  watchCurrentPort();
}

void ReceivePath::stopLineThread() {
  if (linePort_ == 0) return;
  const int port = linePort_;
  linePort_ = 0;
  if (LineReader* lr = api_.Reader(port)) {
    lr->disarm();
    // Requests it sent for replies the engine will not handle as blocks
    // (the download ended meanwhile) are answered by replies dropped as
    // unasked.
    if (const std::size_t n = lr->forgetSent())
      logPoll(LogLevel::Info, [&] {
        return std::to_string(n) + " block requests sent by the line thread belong to no download";
      });
  }
  api_.StopReader(port);
  // What it read is taken before the port is watched again.
  watchCurrentPort();
}

void ReceivePath::reset() {
  watchedHandle_ = failedHandle_ = -1;
  inReceive_ = receiveAgain_ = false;
  arrivalsMeanwhile_ = 0;
  bytesSinceTick_ = 0;
  readDue_.reset();
  bytesRead_ = 0;
  readAtPlan_ = -1;
  stopLineThread();
  framesCut_ = 0;
  handlingFrame_.reset();
}

}  // namespace vkz
