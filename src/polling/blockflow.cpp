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

void BlockFlow::requested(std::int64_t what) {
  if (!active_ || what > block_) return;
  if (what == block_)
    askedNow_ = true;
  else if (mode_ == Mode::Asking)
    fencedNow_ = true;
  owed_.push_back(what);
}

bool BlockFlow::agrees(Payload p, const std::vector<std::uint8_t>& taken) {
  const std::size_t n = std::min(p.size(), taken.size());
  return std::equal(p.begin(), p.begin() + static_cast<std::ptrdiff_t>(n), taken.begin());
}

// ---- matching ----------------------------------------------------------------------

// The bytes an answer to a request for `block` agrees with: a block taken,
// or the reply held for the block asked now; none for the block asked now
// otherwise.
const std::vector<std::uint8_t>* BlockFlow::expectOf(std::int64_t block) const {
  if (block >= 0 && block < static_cast<std::int64_t>(taken_.size()))
    return &taken_[static_cast<std::size_t>(block)];
  if (block == block_ && held_) return &*held_;
  return nullptr;
}

BlockFlow::Match BlockFlow::match(Payload p) {
  // The requests the reply may answer: those whose bytes are not known yet
  // (the block asked now) and those whose bytes it agrees with.
  std::optional<std::size_t> first;
  bool mayBeNow = false, mayBeKnown = false;
  for (std::size_t i = 0; i < owed_.size(); ++i) {
    if (owed_[i] == kHeader) continue;
    const std::vector<std::uint8_t>* expect = expectOf(owed_[i]);
    if (expect && !agrees(p, *expect)) continue;
    if (!first) first = i;
    (expect ? mayBeKnown : mayBeNow) = true;
  }
  if (!first) return {Match::Unasked, std::nullopt};
  // It answers the first of them as far as the count goes (the most stay
  // owed); the requests before it were lost. The header requests among them
  // stay owed: their replies are of another kind, answered oldest first (a
  // copy of a block answer may come after a header's reply and seem to
  // pass it).
  const std::int64_t block = owed_[*first];
  const bool firstIsNow = !expectOf(block);
  const auto end = owed_.begin() + static_cast<std::ptrdiff_t>(*first) + 1;
  owed_.erase(std::remove_if(owed_.begin(), end, [](std::int64_t b) { return b != kHeader; }), end);
  if (!mayBeKnown) return {Match::Current, std::nullopt};
  // Dropped, though it may have answered a request for the block asked now
  // that the count keeps owed.
  if (mayBeNow && !firstIsNow) ++lateNow_;
  // An answer to any request for a block the check asks shows its bytes:
  // the check's own request, or one sent before whose answer was lost.
  std::optional<std::size_t> check;
  if (mode_ == Mode::Checking)
    for (std::size_t c = 0; c < checks_.size(); ++c)
      if (checks_[c].block == block) check = c;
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
  switch (mode_) {
    case Mode::Asking:
      return asking(p);
    case Mode::Checking:
      return checking(p);
    case Mode::Quieting:
      // Answers to requests sent before the evidence, and copies: the
      // header's reply shows them all come. A copy may still come later.
      see(p, kHeader);
      return {Note::Late};
  }
  return {};
}

BlockFlow::Step BlockFlow::asking(Payload p) {
  const Match m = match(p);
  switch (m.kind) {
    case Match::Unasked:
      // An answer beyond the requests: a copy. While a doubt is open it may
      // have been taken for a block. Another copy of it may come later.
      see(p, kHeader);
      if (doubt_) return beyondInDoubt(p);
      return {Note::Unasked};
    case Match::Late: {
      Step s{Note::Late};
      if (mayAsk()) s.requests = {block_};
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
  std::vector<Check> checks;
  if (doubt_) checks.push_back({t - 1, *before});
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
  held_ = std::move(bytes);
  return startCheck(std::move(checks), Note::Held);
}

void BlockFlow::openDoubt(std::int64_t at, const std::vector<std::uint8_t>& bytes) {
  if (!doubt_) {
    doubt_ = at;
    doubtBytes_ = bytes;
  } else if (doubtBytes_ && *doubtBytes_ != bytes) {
    doubtBytes_.reset();
  }
}

BlockFlow::Step BlockFlow::taken(std::int64_t block, std::vector<std::uint8_t> bytes, Note note) {
  Step s{note};
  s.taken = block;
  s.bytes = bytes;
  see(Payload(bytes.data(), bytes.size()), block);
  if (block > 0 && !agrees(Payload(bytes.data(), bytes.size()), taken_[static_cast<std::size_t>(block - 1)]))
    fence_ = block - 1;
  taken_.push_back(std::move(bytes));
  block_ = block + 1;
  askedNow_ = fencedNow_ = false;
  lateNow_ = 0;
  if (!isLastBlock(block, records_)) {
    s.requests = {block_};
    return s;
  }
  // Every block taken. Without a doubt open no copy was taken for a block:
  // the measurement is complete. Else the end check: the run's last block
  // asked again, then the header.
  if (!doubt_) {
    stop();
    s.note = Note::Complete;
    return s;
  }
  closing_ = true;
  Step end = startCheck({{block, taken_.back()}}, note);
  end.taken = s.taken;
  end.bytes = std::move(s.bytes);
  return end;
}

BlockFlow::Step BlockFlow::startCheck(std::vector<Check> checks, Note note) {
  mode_ = Mode::Checking;
  checks_ = std::move(checks);
  beyond_ = false;
  headersAhead_ = static_cast<std::size_t>(std::count(owed_.begin(), owed_.end(), kHeader));
  Step s{note};
  for (const Check& c : checks_) s.requests.push_back(c.block);
  s.requests.push_back(kHeader);
  return s;
}

BlockFlow::Step BlockFlow::checking(Payload p) {
  const Match m = match(p);
  if (m.kind == Match::Unasked) {
    see(p, kHeader);
    if (doubt_) return beyondInDoubt(p);
    // No block was taken for the copy: nothing to undo.
    beyond_ = true;
    return {Note::Unasked};
  }
  if (m.check && holdsBlock(checks_[*m.check].block, p.size(), records_)) checks_[*m.check].answered = true;
  return {Note::Late};
}

BlockFlow::Step BlockFlow::onHeader() {
  if (!active_) return {};
  const auto header = std::find(owed_.begin(), owed_.end(), kHeader);
  if (header == owed_.end()) return {};
  owed_.erase(owed_.begin(), std::next(header));
  if (mode_ == Mode::Asking) return {};  // a fence: the count is exact again
  // A header asked before the check's (or the quiet's) own requests:
  // their answers are still to come.
  if (headersAhead_ > 0) {
    --headersAhead_;
    return {};
  }
  return mode_ == Mode::Checking ? checkDone() : retake();
}

// The header's reply came: every answer to the check's requests has come or
// been lost.
BlockFlow::Step BlockFlow::checkDone() {
  const bool allAnswered =
      std::all_of(checks_.begin(), checks_.end(), [](const Check& c) { return c.answered; });
  if (!allAnswered && !beyond_) {
    for (Check& c : checks_) c.answered = false;
    Step s = startCheck(std::move(checks_), Note::CheckAgain);
    s.again = true;
    return s;
  }
  // The check holds (a reply beyond the requests with no doubt open is a
  // copy no block was taken for).
  mode_ = Mode::Asking;
  checks_.clear();
  doubt_.reset();
  doubtBytes_.reset();
  if (closing_) {
    stop();
    return {Note::Complete};
  }
  std::vector<std::uint8_t> held = std::move(*held_);
  held_.reset();
  return taken(block_, std::move(held), Note::Checked);
}

// A reply beyond the requests while a doubt is open: an answer pushed out of
// its place by a copy taken for a block. Were every block of the doubt alike
// and the reply too, the copy displaced alike blocks only; else the blocks
// of the doubt are not the meter's for certain.
BlockFlow::Step BlockFlow::beyondInDoubt(Payload p) {
  if (doubtBytes_ && sameBytes(p, *doubtBytes_)) return {Note::Unasked};
  return evidence();
}

// The meter answered twice while a doubt is open: the blocks from its first
// on may be misplaced. They are dropped and, once the header's reply shows
// every answer before it come, asked again; at the same place again and
// again, the download ends there.
BlockFlow::Step BlockFlow::evidence() {
  const std::int64_t d = *doubt_;
  retakes_ = d <= evidenceAt_ ? retakes_ + 1 : 1;
  evidenceAt_ = d;
  Step s{Note::Evidence};
  s.dropFrom = d;
  if (retakes_ > kMaxRetakes) {
    stop();
    s.note = Note::Stopped;
    return s;
  }
  taken_.resize(static_cast<std::size_t>(d));
  block_ = d;
  doubt_.reset();
  doubtBytes_.reset();
  checks_.clear();
  held_.reset();
  closing_ = false;
  mode_ = Mode::Quieting;
  // The line is quiet once a header asked after every request owed has its
  // reply: the check's own header when it is the last request, else a new one.
  headersAhead_ = static_cast<std::size_t>(std::count(owed_.begin(), owed_.end(), kHeader));
  if (!owed_.empty() && owed_.back() == kHeader)
    --headersAhead_;
  else
    s.requests = {kHeader};
  return s;
}

BlockFlow::Step BlockFlow::retake() {
  // Every block request before the header's reply is answered or lost;
  // only header requests sent since (asked again meanwhile) are still owed.
  mode_ = Mode::Asking;
  askedNow_ = fencedNow_ = false;
  lateNow_ = 0;
  fence_ = -1;
  Step s{Note::Retake};
  s.requests = {block_};
  return s;
}

BlockFlow::Step BlockFlow::onResendTick() {
  if (!active_) return {};
  Step s;
  s.again = true;
  if (mode_ == Mode::Asking) {
    if (const auto f = fence()) s.requests.push_back(*f);
    s.requests.push_back(block_);
  } else {
    // A check, or the quiet after evidence: its header's reply is the one
    // awaited.
    s.requests = {kHeader};
  }
  return s;
}

// ---- the loss count ----------------------------------------------------------------

bool BlockFlow::mayAsk() const {
  if (!active_ || mode_ != Mode::Asking) return false;
  if (!askedNow_) return true;
  // While a request for a block taken is owed ahead of it, the next reply
  // may still be that late answer: the block's own answers come after it.
  const auto first = std::find_if(owed_.begin(), owed_.end(), [](std::int64_t b) { return b != kHeader; });
  if (first != owed_.end() && *first != block_) return false;
  // Each request is answered at most once: when the replies dropped as late
  // that may have been its answers are as many as its requests owed, no
  // answer may be left to come.
  const auto owedNow = std::count(owed_.begin(), owed_.end(), block_);
  return lateNow_ >= owedNow;
}

// Ahead of a re-send of the block asked now, once per block: a block taken
// already whose bytes differ from the late answers of the block taken last;
// else the header, whose reply is of another kind.
std::optional<std::int64_t> BlockFlow::fence() const {
  if (!active_ || fencedNow_) return std::nullopt;
  if (block_ == 0 || fence_ < 0 || fence_ >= block_) return kHeader;
  const std::vector<std::uint8_t>& f = taken_[static_cast<std::size_t>(fence_)];
  if (agrees(Payload(f.data(), f.size()), taken_.back())) return kHeader;
  return fence_;
}

}  // namespace vkz
