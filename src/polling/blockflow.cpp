#include "polling/blockflow.h"

#include <algorithm>

#include "polling/blocks.h"

namespace vkz {

namespace {

// FNV-1a: equal bytes give equal sums; different ones almost never do, and
// when they do a block is checked for nothing.
std::uint64_t checksum(Payload p) {
  std::uint64_t h = 14695981039346656037ull;
  for (std::uint8_t b : p) h = (h ^ b) * 1099511628211ull;
  return h;
}

bool sameBytes(Payload p, const std::vector<std::uint8_t>& b) {
  return std::equal(p.begin(), p.end(), b.begin(), b.end());
}

}  // namespace

// ---- the download's course ------------------------------------------------------

BlockFlow::Step BlockFlow::start(std::int64_t recordCount, std::size_t headersOwed) {
  *this = BlockFlow{};
  if (recordCount <= 0) return {};
  active_ = true;
  records_ = recordCount;
  owed_.assign(headersOwed, kHeader);
  Step s{Note::None};
  s.requests = {0};
  return s;
}

void BlockFlow::stop() {
  *this = BlockFlow{};
}

bool BlockFlow::closing() const {
  const auto* c = std::get_if<Checking>(&mode_);
  return active_ && c && !c->held;
}

void BlockFlow::requested(std::int64_t what) {
  if (!active_ || what > block_) return;
  if (auto* a = std::get_if<Asking>(&mode_)) (what == block_ ? a->asked : a->fenced) = true;
  owed_.push_back(what);
}

bool BlockFlow::agrees(Payload p, const std::vector<std::uint8_t>& taken) {
  const std::size_t n = std::min(p.size(), taken.size());
  return std::equal(p.begin(), p.begin() + static_cast<std::ptrdiff_t>(n), taken.begin());
}

std::size_t BlockFlow::headersOwed() const {
  return static_cast<std::size_t>(std::count(owed_.begin(), owed_.end(), kHeader));
}

// ---- matching ----------------------------------------------------------------------

// The bytes an answer to a request for `block` agrees with: a block taken,
// or the reply held for the block asked now; none for the block asked now
// otherwise.
const std::vector<std::uint8_t>* BlockFlow::expectOf(std::int64_t block) const {
  if (block >= 0 && block < static_cast<std::int64_t>(taken_.size()))
    return &taken_[static_cast<std::size_t>(block)];
  if (const auto* c = std::get_if<Checking>(&mode_); c && c->held && block == block_) return &*c->held;
  return nullptr;
}

BlockFlow::Match BlockFlow::match(Payload p) {
  // The requests the reply may answer: those whose bytes are not known yet
  // (the block asked now) and those whose bytes it agrees with.
  std::optional<std::size_t> first, known;
  bool nowAfterKnown = false;
  for (std::size_t i = 0; i < owed_.size(); ++i) {
    if (owed_[i] == kHeader) continue;
    const std::vector<std::uint8_t>* expect = expectOf(owed_[i]);
    if (expect && !agrees(p, *expect)) continue;
    if (!first) first = i;
    if (expect && !known) known = i;
    if (!expect && known) nowAfterKnown = true;
  }
  if (!first) return {Match::Unasked, std::nullopt};
  // A reply that may answer a request for a block whose bytes are known
  // answers the first such request (the most stay owed), and the requests
  // before it were lost: a fence's reply shows the block asked before it
  // lost, never that block. Else it answers the first request for the block
  // asked now. The header requests among them stay owed: their replies are
  // of another kind, answered oldest first (a copy of a block answer may
  // come after a header's reply and seem to pass it).
  const std::size_t at = known ? *known : *first;
  const std::int64_t block = owed_[at];
  const auto end = owed_.begin() + static_cast<std::ptrdiff_t>(at) + 1;
  owed_.erase(std::remove_if(owed_.begin(), end, [](std::int64_t b) { return b != kHeader; }), end);
  if (!known) return {Match::Current, std::nullopt};
  // Dropped, though it may have answered a request for the block asked now
  // that the count keeps owed (a block alike to the one asked before it).
  if (auto* a = std::get_if<Asking>(&mode_); a && at == *first && nowAfterKnown) ++a->late;
  // An answer to any request for a block the check asks shows its bytes:
  // the check's own request, or one sent before whose answer was lost.
  std::optional<std::size_t> check;
  if (const auto* c = std::get_if<Checking>(&mode_))
    for (std::size_t i = 0; i < c->checks.size(); ++i)
      if (c->checks[i].block == block) check = i;
  return {Match::Late, check};
}

void BlockFlow::see(Payload p, std::int64_t at) {
  const std::uint64_t sum = checksum(p);
  const auto [from, to] = seen_.equal_range(sum);
  for (auto it = from; it != to; ++it)
    if (it->second == at) return;
  seen_.emplace(sum, at);
}

std::optional<std::int64_t> BlockFlow::seenElsewhere(Payload p, std::int64_t at) const {
  const auto [from, to] = seen_.equal_range(checksum(p));
  for (auto it = from; it != to; ++it)
    if (it->second != at) return it->second;
  return std::nullopt;
}

// ---- the replies -------------------------------------------------------------------

BlockFlow::Step BlockFlow::onBlock(Payload p) {
  if (!active_) return {Note::Unasked};
  if (auto* a = std::get_if<Asking>(&mode_)) return asking(*a, p);
  if (auto* c = std::get_if<Checking>(&mode_)) return checking(*c, p);
  // Quieting: answers to requests sent before the evidence, and copies: the
  // header's reply shows them all come. A copy may still come later.
  see(p, kHeader);
  return {Note::Late};
}

BlockFlow::Step BlockFlow::asking(Asking& a, Payload p) {
  const Match m = match(p);
  switch (m.kind) {
    case Match::Unasked:
      // An answer beyond the requests: a copy. While a doubt is open it may
      // have been taken for a block. Another copy of it may come later.
      see(p, kHeader);
      if (doubt_) return beyondInDoubt(p);
      return {Note::Unasked};
    case Match::Late: {
      // The meter answers: the count of what brought nothing starts again.
      Step s{Note::Late};
      s.answered = true;
      if (mayAsk(a)) s.requests = {block_};
      return s;
    }
    case Match::Current:
      break;
  }
  return take(p);
}

// A reply taken for the block asked now: stored, or held for a check when
// its bytes may be a copy's.
BlockFlow::Step BlockFlow::take(Payload p) {
  const std::int64_t t = block_;
  if (!holdsBlock(t, p.size(), records_)) {
    Step s{Note::Short};
    s.requests = {t};
    s.again = true;
    return s;
  }
  std::vector<std::uint8_t> bytes(p.begin(), p.end());
  const std::vector<std::uint8_t>* before = t > 0 ? &taken_[static_cast<std::size_t>(t - 1)] : nullptr;
  if (before && sameBytes(p, *before)) {
    // Alike to the block before: the run goes on, the doubt with it.
    openDoubt(t, bytes);
    return taken(t, std::move(bytes), Note::Taken);
  }
  std::vector<Check> checks = runChecks();
  if (seenElsewhere(p, t)) {
    // The bytes of another block: a copy, or a block alike to a far one.
    openDoubt(t, bytes);
    checks.push_back({t, bytes});
  } else if (!doubt_) {
    return taken(t, std::move(bytes), Note::Taken);
  }
  // Held until the check shows the line in step: a run of alike blocks
  // ended, or a copy may have come.
  see(p, t);
  Step s = startCheck(std::move(checks), std::move(bytes), Note::Held);
  s.answered = true;
  return s;
}

void BlockFlow::openDoubt(std::int64_t at, const std::vector<std::uint8_t>& bytes) {
  if (!doubt_)
    doubt_ = Doubt{at, bytes};
  else if (doubt_->alike && *doubt_->alike != bytes)
    doubt_->alike.reset();
}

// While a doubt is open in the asking, it is a run of alike blocks from its
// first to the block taken last: both are asked again.
std::vector<BlockFlow::Check> BlockFlow::runChecks() const {
  std::vector<Check> checks;
  if (!doubt_) return checks;
  const std::int64_t first = doubt_->first, last = block_ - 1;
  checks.push_back({first, taken_[static_cast<std::size_t>(first)]});
  if (last != first) checks.push_back({last, taken_[static_cast<std::size_t>(last)]});
  return checks;
}

BlockFlow::Step BlockFlow::taken(std::int64_t block, std::vector<std::uint8_t> bytes, Note note) {
  Step s{note};
  s.taken = block;
  s.answered = true;
  s.bytes = bytes;
  see(Payload(bytes.data(), bytes.size()), block);
  if (block > 0 && !agrees(Payload(bytes.data(), bytes.size()), taken_[static_cast<std::size_t>(block - 1)]))
    fence_ = block - 1;
  taken_.push_back(std::move(bytes));
  block_ = block + 1;
  mode_ = Asking{};
  if (!isLastBlock(block, records_)) {
    s.requests = {block_};
    return s;
  }
  // Every block taken. Without a doubt open no copy was taken for a block:
  // the measurement is complete. Else the end check: the run's first and
  // last blocks asked again, then the header.
  if (!doubt_) {
    stop();
    s.note = Note::Complete;
    return s;
  }
  Step end = startCheck(runChecks(), std::nullopt, note);
  end.taken = s.taken;
  end.answered = true;
  end.bytes = std::move(s.bytes);
  return end;
}

BlockFlow::Step BlockFlow::startCheck(std::vector<Check> checks,
                                      std::optional<std::vector<std::uint8_t>> held, Note note) {
  Checking& c = mode_.emplace<Checking>();
  c.checks = std::move(checks);
  c.held = std::move(held);
  return checkRound(c, note);
}

BlockFlow::Step BlockFlow::checkRound(Checking& c, Note note) {
  c.headersAhead = headersOwed();
  c.lost = false;
  c.answeredNow = false;
  Step s{note};
  for (const Check& k : c.checks)
    if (!k.answered) s.requests.push_back(k.block);
  s.requests.push_back(kHeader);
  return s;
}

BlockFlow::Step BlockFlow::checking(Checking& c, Payload p) {
  const Match m = match(p);
  if (m.kind == Match::Unasked) {
    // A check runs only while a doubt is open.
    see(p, kHeader);
    return beyondInDoubt(p);
  }
  // The meter answers. Each request is answered once, and a round asks
  // only the checks still unanswered, so these answers come to an end.
  Step s{Note::Late};
  s.answered = true;
  if (m.check && holdsBlock(c.checks[*m.check].block, p.size(), records_)) {
    Check& k = c.checks[*m.check];
    c.answeredNow = c.answeredNow || !k.answered;
    k.answered = true;
  }
  return s;
}

BlockFlow::Step BlockFlow::onHeader() {
  if (!active_) return {};
  const auto header = std::find(owed_.begin(), owed_.end(), kHeader);
  if (header == owed_.end()) return {};
  owed_.erase(owed_.begin(), std::next(header));
  if (auto* c = std::get_if<Checking>(&mode_)) {
    // The meter answers. The round is over, its missing answers to be asked
    // again, or a header asked before the round's own: its reply settles
    // nothing of it.
    Step s;
    s.answered = true;
    if (c->lost) return s;
    if (c->headersAhead > 0) {
      --c->headersAhead;
      return s;
    }
    return checkDone(*c);
  }
  if (auto* q = std::get_if<Quieting>(&mode_)) {
    if (q->headersAhead > 0) {
      --q->headersAhead;
      return {};
    }
    return retake();
  }
  return {};  // a fence: the count is exact again
}

// The header's reply came: every answer to the check's requests has come or
// been lost.
BlockFlow::Step BlockFlow::checkDone(Checking& c) {
  const bool allAnswered =
      std::all_of(c.checks.begin(), c.checks.end(), [](const Check& k) { return k.answered; });
  if (!allAnswered) {
    // Those still missing are asked again on the re-send rhythm, never at
    // once; rounds that bring none of them are counted.
    c.lostRounds = c.answeredNow ? 0 : c.lostRounds + 1;
    if (c.lostRounds >= kMaxLostRounds) {
      stop();
      return {Note::Unanswered};
    }
    c.lost = true;
    Step s{Note::CheckAgain};
    s.answered = true;
    return s;
  }
  // The check holds.
  doubt_.reset();
  if (!c.held) {
    stop();
    Step s{Note::Complete};
    s.answered = true;
    return s;
  }
  std::vector<std::uint8_t> held = std::move(*c.held);
  return taken(block_, std::move(held), Note::Checked);
}

// A reply beyond the requests while a doubt is open: an answer pushed out of
// its place by a copy taken for a block. Were every block of the doubt alike
// and the reply too, the copy displaced alike blocks only; else the blocks
// of the doubt are not the meter's for certain.
BlockFlow::Step BlockFlow::beyondInDoubt(Payload p) {
  if (doubt_->alike && sameBytes(p, *doubt_->alike)) return {Note::Unasked};
  return evidence();
}

// The meter answered twice while a doubt is open: the blocks from its first
// on may be misplaced. They are dropped and, once the header's reply shows
// every answer before it come, asked again; at the same place again and
// again, the download ends there.
BlockFlow::Step BlockFlow::evidence() {
  const std::int64_t d = doubt_->first;
  retakes_ = d <= evidenceAt_ ? retakes_ + 1 : 1;
  evidenceAt_ = d;
  Step s{Note::Evidence};
  s.dropFrom = d;
  s.answered = true;
  if (retakes_ > kMaxRetakes) {
    stop();
    s.note = Note::Stopped;
    return s;
  }
  taken_.resize(static_cast<std::size_t>(d));
  block_ = d;
  doubt_.reset();
  // The line is quiet once a header asked after every request owed has its
  // reply: the check's own header when it is the last request, else a new one.
  Quieting& q = mode_.emplace<Quieting>();
  q.headersAhead = headersOwed();
  if (!owed_.empty() && owed_.back() == kHeader)
    --q.headersAhead;
  else
    s.requests = {kHeader};
  return s;
}

BlockFlow::Step BlockFlow::retake() {
  // Every block request before the header's reply is answered or lost;
  // only header requests sent since (asked again meanwhile) are still owed.
  mode_ = Asking{};
  fence_ = -1;
  Step s{Note::Retake};
  s.answered = true;
  s.requests = {block_};
  return s;
}

BlockFlow::Step BlockFlow::onResendTick() {
  if (!active_) return {};
  Step s;
  if (auto* a = std::get_if<Asking>(&mode_)) {
    if (const auto f = fence(*a)) s.requests.push_back(*f);
    s.requests.push_back(block_);
  } else if (auto* c = std::get_if<Checking>(&mode_); c && c->lost) {
    // The check's answers that were lost, asked again.
    s = checkRound(*c, Note::None);
  } else {
    // A check, or the quiet after evidence: its header's reply is the one
    // awaited.
    s.requests = {kHeader};
  }
  s.again = true;
  return s;
}

// ---- the loss count ----------------------------------------------------------------

bool BlockFlow::mayAsk(const Asking& a) const {
  if (!active_) return false;
  if (!a.asked) return true;
  // While a request for a block taken is owed ahead of it, the next reply
  // may still be that late answer: the block's own answers come after it.
  const auto first = std::find_if(owed_.begin(), owed_.end(), [](std::int64_t b) { return b != kHeader; });
  if (first != owed_.end() && *first != block_) return false;
  // Each request is answered at most once: when the replies dropped as late
  // that may have been its answers are as many as its requests owed, no
  // answer may be left to come.
  const auto owedNow = std::count(owed_.begin(), owed_.end(), block_);
  return a.late >= owedNow;
}

// Ahead of a re-send of the block asked now, once per block: a block taken
// already whose bytes differ from the late answers of the block taken last;
// else, and while a run of alike blocks is in doubt, the header, whose reply
// is of another kind. (In a run, answers lost among the alike replies leave
// the count behind until a fence's reply comes; a block fence's reply is
// lost as often as theirs, and the requests would pile up behind it.)
std::optional<std::int64_t> BlockFlow::fence(const Asking& a) const {
  if (!active_ || a.fenced) return std::nullopt;
  if (block_ == 0 || fence_ < 0 || fence_ >= block_ || doubt_) return kHeader;
  const std::vector<std::uint8_t>& f = taken_[static_cast<std::size_t>(fence_)];
  if (agrees(Payload(f.data(), f.size()), taken_.back())) return kHeader;
  return fence_;
}

}  // namespace vkz
