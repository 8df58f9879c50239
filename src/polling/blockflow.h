// Which block a data-block reply answers, and what the download does next.
// A reply carries no block number: it is known only from the order of the
// exchanges and from its bytes. What the meter promises, however long it
// takes (milliseconds over a cable, seconds over a slow adapter or a radio
// link, a delay that changes from reply to reply):
//   - it answers every request for a block with the same bytes (a reply cut
//     short on its way holds their start);
//   - it answers each request at most once, and in the order asked, so an
//     answer lost on the way shows only when a later one comes.
// The flow is told each request as it goes out, in the order the line
// carries them, before any reply that may answer it is handed to it.
//
// The download asks for one block at a time, the next one the moment a
// block is taken, and asks again (the poll tick's re-send) while an answer
// is late, so a block may be asked several times and its answers still be
// on their way when the next block is asked. Matching is by bytes and
// order, never by time:
//   - the flow keeps the requests that may still be answered, oldest first;
//     the bytes of every block taken are known, those of the block asked
//     now are not;
//   - a reply may answer a request whose block's bytes it agrees with, or a
//     request for the block asked now. It answers the first request whose
//     bytes it agrees with, if there is one, else the first for the block
//     asked now, and every request before that one was lost (a lost answer
//     is what the meter's promise allows; were the reply taken for the
//     block asked now, a check would follow and accuse an honest meter);
//   - a reply that may answer only requests for the block asked now is that
//     block (Current); one that may also answer a request for a block
//     already taken is dropped as a late answer: a block whose bytes equal
//     the block before cannot be told from a late answer to it. When every
//     request for the block asked now may have been answered so, the block
//     is asked again at once (one request more, not a re-send cycle). A
//     reply that may answer no request is beyond the requests (Unasked).
// Where an answer was lost the count cannot tell which request a reply
// answered, and keeps the later ones owed: the first time the poll tick asks
// a block again, it asks ahead of it for a block taken already whose bytes
// differ from the block taken last, or, while every block taken is alike or
// a run of alike blocks is in doubt, for the header (the fence): the reply
// to it shows every request before it answered or lost, and is itself a
// late answer, never a block. The header's requests and the blocks' are
// answered in one order: the answers to the requests sent before a header
// request come before its reply.
//
// A meter that breaks its promise and answers a request twice. The copy, if
// it comes while a block is asked, is taken for that block and every later
// reply then answers the request before the one it is taken for, until an
// answer is lost and the count is even again: nothing in the count shows
// it. What shows it is the bytes: a copy carries the bytes of a reply that
// came before. So a reply taken for block t whose bytes equal those of a
// block taken before (in this download, at another block) opens a doubt:
//   - bytes equal to block t-1's: an alike block (a paused span, a steady
//     level) or a copy of block t-1. It is taken, and so are the blocks
//     alike after it: were they a copy and the ones after it, they carry
//     the same bytes all the same. The doubt is settled when the run of
//     alike blocks ends: the first reply with other bytes is held, and the
//     run's first block and its last are asked again behind nothing, then
//     the header (the check). The last shows a copy whose count was never
//     evened; the first a copy taken for it whose count a lost answer
//     evened (its own bytes come back, and differ);
//   - bytes equal to another block's: it is held, and block t is asked
//     again, then the header (with the run's first and last blocks first
//     while a doubt is open).
// The check holds when, before the header's reply, the answers to the
// blocks asked again have come, each with the bytes the check expects: no
// reply beyond the requests, none that disagrees. The held reply is then
// taken for block t, and the doubt is over. Answers missing (lost) are
// asked again at the poll tick's next re-send, never at once, and only
// those still missing, so a line that loses every other answer still gets
// through; kMaxLostRounds rounds in a row that bring none of them end the
// download (Unanswered) as a meter that does not answer ends it. A reply
// beyond the requests, or one that disagrees, is evidence: the blocks from the first
// of the doubt on are dropped and, once the header's reply shows the line
// quiet, asked again; a meter that gives evidence at the same place
// kMaxRetakes times in a row ends the download there (Stopped), keeping
// only the blocks before it (a meter that gives it at place after place is
// stopped by the download, on its clock). A reply beyond the requests
// while no doubt is open shows a copy that no block was taken for (every
// copy taken for a block repeats bytes seen before, and opens a doubt): it
// changes nothing. Nor does one with the bytes of every block of an alike
// run in doubt: it displaced alike blocks only. With the last block taken
// and no doubt open, the measurement is complete; with one open, the end
// check asks the run's first and last blocks again, then the header.
//
// Every reply's bytes are remembered with the block they were taken or held
// for (a reply beyond the requests, or one that came while the line was
// being quieted, for none), across the blocks asked again after evidence
// too, so a copy that comes late is a repeat wherever it comes.
//
// What bytes and order cannot show, exactly:
//   - a copy taken for block t that carries block t's own bytes (the row is
//     right);
//   - in a run of alike blocks, a copy taken for one of them and, at that
//     block or a later one (block j, not the run's first), block j's own
//     answer lost while block j+1 holds the run's bytes again: block j is
//     kept with the run's bytes (the run read through the copy and the loss
//     reads as the run read in order; only asking every block of the run
//     again would show it). At the run's first block, the check shows it;
//   - a copy of a header reply, taken for the reply to a later header
//     request (a check may then end a little early);
//   - a copy of a block reply of an earlier download (another measurement)
//     that comes while this one runs.
#pragma once
#include <cstdint>
#include <deque>
#include <optional>
#include <unordered_map>
#include <variant>
#include <vector>

#include "polling/payload.h"

namespace vkz {

class BlockFlow {
 public:
  // A request for the header (a fence, or the end check) rather than a block.
  static constexpr std::int64_t kHeader = -1;
  // How often the blocks from one place on are asked again after evidence
  // that the meter answered twice there, before the download ends there.
  static constexpr int kMaxRetakes = 5;
  // How many rounds of a check in a row may bring none of its answers (the
  // meter answering its header only) before the download ends as with a
  // meter that does not answer.
  static constexpr int kMaxLostRounds = 10;

  enum class Note {
    None,
    Taken,       // a block taken
    Late,        // a late answer to a request for a block taken already
    Unasked,     // a reply beyond the requests: the meter answered twice
    Short,       // the reply holds fewer records than its block: asked again
    Held,        // held until a check settles a doubt
    Checked,     // the check held: the doubt is over
    CheckAgain,  // answers of the check lost: asked again at the next re-send
    Evidence,    // the meter answered twice: blocks dropped, asked again once the line is quiet
    Retake,      // the line is quiet: the blocks are asked again
    Complete,    // every block taken and checked
    Stopped,     // evidence at the same place again and again: the download ends there
    Unanswered,  // the check's answers lost round after round: the download ends
  };

  // What to do with a reply (or at a re-send tick), as one decision.
  struct Step {
    Step() = default;
    Step(Note n) : note(n) {}  // NOLINT: a note alone is a whole step
    Note note = Note::None;
    // Store these bytes as block `taken` (the reply, or one held earlier).
    std::optional<std::int64_t> taken;
    std::vector<std::uint8_t> bytes;
    // The blocks from this one on are no longer the download's (Evidence);
    // with Stopped, the download keeps only the blocks before it.
    std::optional<std::int64_t> dropFrom;
    // Requests to send now, in this order (blocks, or kHeader).
    std::vector<std::int64_t> requests;
    // The requests ask again for what brought nothing usable: they count
    // toward the bound of sendings in a row.
    bool again = false;
    // The reply brought something usable (a block, an answer to a request,
    // the line quiet): the sendings in a row that brought nothing count
    // from none again.
    bool answered = false;
    bool complete() const { return note == Note::Complete; }
    bool stopped() const { return note == Note::Stopped; }
    // Nothing to do: a reply dropped that changes nothing to come.
    bool idle() const {
      return !taken && !dropFrom && requests.empty() && !complete() && !stopped() && note != Note::Unanswered;
    }
    // One block asked and nothing else but storing what was taken: the
    // request the line thread may send itself the moment the reply is whole.
    bool asksOneBlock() const {
      return requests.size() == 1 && requests.front() != kHeader && !again && !dropFrom && !complete() &&
             !stopped();
    }
  };

  // The header was taken, and its record count: the download of its blocks
  // begins (the Step asks for block 0; nothing for a measurement without
  // records). `headersOwed` header requests sent after the one answered may
  // still be answered (asked again while the header was late); requests
  // sent before belong to an earlier exchange and were answered before it.
  Step start(std::int64_t recordCount, std::size_t headersOwed = 0);
  // The download ended or was abandoned; every later reply is dropped.
  void stop();
  bool active() const { return active_; }
  // The block asked for now, or to be asked next: the blocks before it are
  // taken.
  std::int64_t block() const { return block_; }
  // The first block of the doubt, while one is open.
  std::optional<std::int64_t> doubt() const {
    return doubt_ ? std::optional<std::int64_t>(doubt_->first) : std::nullopt;
  }
  // Every block is taken; the end check runs.
  bool closing() const;

  // A request went out: a block (the one asked now, one taken already, or
  // one asked again by a check) or the header (kHeader).
  void requested(std::int64_t what);
  // A reply to a data-block request, with payload `p`.
  Step onBlock(Payload p);
  // A reply to a header request of this download.
  Step onHeader();
  // The poll tick found the download waiting too long for an answer: what
  // to ask again.
  Step onResendTick();

  // Requests that may still be answered.
  std::size_t owed() const { return owed_.size(); }

  // Whether reply `p` may be an answer with the bytes `taken`: the same
  // bytes as far as both go (a reply cut short holds their start).
  static bool agrees(Payload p, const std::vector<std::uint8_t>& taken);

 private:
  // A block the check asks again, and the bytes its answer must agree with.
  struct Check {
    std::int64_t block;
    std::vector<std::uint8_t> expect;
    bool answered = false;
  };
  // The modes of the flow, each with what it alone needs.
  // The block asked now is awaited, with the loss count of its requests.
  struct Asking {
    bool asked = false;     // the block was asked
    bool fenced = false;    // a fence was asked since
    std::int64_t late = 0;  // replies dropped as late since then that may have answered it
  };
  // A check runs: the blocks in doubt asked again, then the header.
  struct Checking {
    std::vector<Check> checks;
    // Taken for the block asked now once the check holds; none for the end
    // check (every block is taken).
    std::optional<std::vector<std::uint8_t>> held;
    // Header requests owed that were sent before the check's own round:
    // their replies settle nothing of it.
    std::size_t headersAhead = 0;
    // The round's header reply came with answers missing: the checks still
    // unanswered are asked again at the next re-send.
    bool lost = false;
    bool answeredNow = false;  // a check was answered in this round
    int lostRounds = 0;        // rounds in a row that brought no answer
  };
  // After evidence: the header's reply is awaited, then the blocks are
  // asked again.
  struct Quieting {
    std::size_t headersAhead = 0;  // as Checking's
  };
  // The doubt: its first block, and the bytes every block of it holds while
  // they are all alike (a reply beyond the requests with these bytes
  // displaced nothing but alike blocks).
  struct Doubt {
    std::int64_t first;
    std::optional<std::vector<std::uint8_t>> alike;
  };
  struct Match {
    enum Kind { Current, Late, Unasked } kind;
    std::optional<std::size_t> check;  // Late: the check it answers
  };

  Match match(Payload p);
  Step asking(Asking& a, Payload p);
  Step checking(Checking& c, Payload p);
  Step take(Payload p);
  // The block taken: stored, and the next one (or the end check) asked.
  Step taken(std::int64_t block, std::vector<std::uint8_t> bytes, Note note);
  // The checks a doubt open now needs: the run's first block and its last.
  std::vector<Check> runChecks() const;
  Step startCheck(std::vector<Check> checks, std::optional<std::vector<std::uint8_t>> held, Note note);
  // Sends a check's round: its blocks not yet answered, then the header.
  Step checkRound(Checking& c, Note note);
  Step checkDone(Checking& c);
  Step evidence();
  // A reply beyond the requests while a doubt is open.
  Step beyondInDoubt(Payload p);
  void openDoubt(std::int64_t at, const std::vector<std::uint8_t>& bytes);
  Step retake();
  // The block whose bytes equal `p` (other than block `at`), if any.
  std::optional<std::int64_t> seenElsewhere(Payload p, std::int64_t at) const;
  void see(Payload p, std::int64_t at);
  const std::vector<std::uint8_t>* expectOf(std::int64_t block) const;
  bool mayAsk(const Asking& a) const;
  std::optional<std::int64_t> fence(const Asking& a) const;
  std::size_t headersOwed() const;

  bool active_ = false;
  std::int64_t records_ = 0;
  std::variant<Asking, Checking, Quieting> mode_{Asking{}};
  std::int64_t block_ = 0;
  std::deque<std::int64_t> owed_;                 // the block (or kHeader) of each request owed, oldest first
  std::vector<std::vector<std::uint8_t>> taken_;  // the bytes of blocks 0 .. block_-1
  // Every block reply of this download, its attempts after evidence
  // included: a checksum of its bytes and the block it was taken or held
  // for (kHeader for one that answered no request, or came while the line
  // was being quieted).
  std::unordered_multimap<std::uint64_t, std::int64_t> seen_;
  std::int64_t fence_ = -1;  // a block taken whose bytes differ from the block taken after it
  std::optional<Doubt> doubt_;
  std::int64_t evidenceAt_ = -1;  // where the last evidence placed the first block in doubt
  int retakes_ = 0;               // evidence at that place, in a row
};

}  // namespace vkz
