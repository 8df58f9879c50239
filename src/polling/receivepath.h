// The receive path: the descriptor the main window's read notifier watches
// for the engine, the current port read when bytes arrive (or when the rest
// of a frame partly in is due), every complete frame cut and numbered and
// handed on, the plan of the next read, and the line thread that reads the
// port while a download runs.
//
// A reply frame announces its length in its first four bytes, so its bytes
// are read in one go instead of one wake-up per byte (a short frame's all
// at once), and a long one (a data block) shortly before its end, its last
// bytes as they arrive. Frames are numbered as the line thread numbers
// them, so a request the line thread sent for a frame is found by the
// frame's number.
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "link/comportapi.h"
#include "link/linereader.h"
#include "link/porttable.h"
#include "polling/engine.h"
#include "polling/receiveclock.h"

namespace vkz {

// The line thread as the download arms it (receivepath.h implements it).
class LineControl {
 public:
  // While a download runs, the port is read on a thread of its own
  // (link/linereader.h); it starts on the current port, and ends.
  virtual void startLineThread() = 0;
  virtual void stopLineThread() = 0;
  // The running line thread of the current port, if any.
  virtual LineReader* lineThread() const = 0;
  // The frames cut from the current port so far, and the number of the one
  // being handled.
  virtual std::uint64_t framesCut() const = 0;
  virtual std::optional<std::uint64_t> handlingFrame() const = 0;

 protected:
  ~LineControl() = default;
};

class ReceivePath final : public LineControl {
 public:
  using Nanos = std::chrono::nanoseconds;

  // Where the frames cut go, and what the path cannot deal with itself:
  // the port's device gone, a handler that threw.
  class Sink {
   public:
    virtual void frameCut() = 0;
    virtual void portGone() = 0;
    virtual void handlerFailed() = 0;

   protected:
    ~Sink() = default;
  };

  ReceivePath(LinkState& link, ComPortAPI& api, const PollWindows& windows, const ReceiveClock& clock,
              Sink& sink)
      : link_(link), api_(api), windows_(windows), clock_(clock), sink_(sink) {}

  // --- a stretch of decoding (the receive step or receive ticks) ----------------
  bool busy() const { return inReceive_; }
  void beginStretch();
  // Ends it: true when bytes arrived meanwhile, to be taken now.
  bool endStretch();
  // Bytes arrived while frames were being decoded.
  void arrivedMeanwhile();

  // --- the read -------------------------------------------------------------------
  // Reads the current port, then cuts and hands on every complete frame;
  // false when the port's device has gone.
  bool read();
  // After a read: the current port (or the line thread) watched, and the
  // next read planned. While a download runs (`downloading`) every reply is
  // taken as it arrives.
  void settle(bool downloading);
  // Watches the current port's descriptor for arriving bytes; a descriptor
  // whose device has gone is not watched again until it answers a read.
  void watchCurrentPort();
  // The port the failed descriptor belonged to is closed.
  void forgetFailed() { failedHandle_ = -1; }
  // The clock was installed or removed: no read planned; without a clock
  // the notifier takes every byte.
  void clockChanged();
  // When the rest of a frame partly in is due to be read, if it is.
  std::optional<Nanos> readDue() const { return readDue_; }
  // A port open but not watched (its device went away) is read at every
  // receive tick.
  bool readsEveryTick() const;
  // What the link watchdog sees: the bytes received since the last receive
  // tick; and whether the rest of a frame partly in is on its way now (read
  // in one go when it is due). Bytes that only sit in the buffer (a frame
  // cut short on the line, whose rest never comes) are no live line: a wait
  // for an answer that counted them would never see the link lost, nor
  // polling resumed to ask again.
  long long bytesSeen() const;
  bool buffered() const;
  void tickCounted() { bytesSinceTick_ = 0; }
  // A reply is on its way with room to paint before its end.
  bool roomToPaint() const;

  // --- the line thread (LineControl) --------------------------------------------
  void startLineThread() override;
  void stopLineThread() override;
  LineReader* lineThread() const override;
  std::uint64_t framesCut() const override { return framesCut_; }
  std::optional<std::uint64_t> handlingFrame() const override { return handlingFrame_; }

  void reset();

 private:
  void setWatch(int handle, bool enabled);
  bool piecesWaiting() const;
  std::optional<Nanos> restOfFrame() const;
  std::size_t bytesToCome() const;
  void planRead(bool downloading);

  LinkState& link_;
  ComPortAPI& api_;
  const PollWindows& windows_;
  const ReceiveClock& clock_;
  Sink& sink_;

  int watchedHandle_ = -1;     // the descriptor watched for arriving bytes
  int failedHandle_ = -1;      // a descriptor whose device has gone: not watched again
  bool inReceive_ = false;     // cutting/decoding frames (receive tick or arrival)
  bool receiveAgain_ = false;  // bytes arrived while frames were being decoded
  int arrivalsMeanwhile_ = 0;  // arrivals reported meanwhile
  // Bytes read since the last receive tick, so the watchdog sees replies
  // that were cut as they arrived.
  long long bytesSinceTick_ = 0;
  std::optional<Nanos> readDue_;  // when the rest of a frame partly in is due
  long long bytesRead_ = 0;       // bytes read so far
  long long readAtPlan_ = -1;     // bytesRead_ when readDue_ was set
  std::uint64_t framesCut_ = 0;
  std::optional<std::uint64_t> handlingFrame_;
  int linePort_ = 0;  // the port read by the line thread, 0 for none
};

}  // namespace vkz
