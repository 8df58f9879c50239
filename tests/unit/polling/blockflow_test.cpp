// Which request a data-block reply answers and what the download does
// next, by bytes and counts alone: a meter that answers late, answers lost,
// a block asked again, blocks byte for byte alike, replies cut short, and a
// meter that answers twice, with and without a lost answer to even the count.
#include "polling/blockflow.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace vkz {
namespace {

// A script of line events, one word each. Every request a step names is
// sent (requested) at once, as the download sends it.
//   X>N[..]  a block reply with bytes X; N the step's note: T taken,
//            L late (dropped), U beyond the requests, S cut short (asked
//            again), H held for a check, C checked (the held reply taken),
//            E evidence, X stopped; [..] the requests the step sends (h the
//            header), when given
//   h>N[..]  a header reply: - nothing, A check asked again (at the next
//            re-send), C checked, R the blocks asked again (retake), D
//            complete, N the check's answers lost round after round (the
//            download ends)
//   t[..]    the poll tick's re-send
//   r        the block asked now is requested once more (a bare re-send)
//   n:N      the block asked now is N     d:N  the doubt opens at N (d:-)
//   drop:N   the last step drops the blocks from N on
// Payloads: A to F different blocks; a = A cut short.
struct Script {
  const char* name;
  int records;
  const char* events;
};

void PrintTo(const Script& s, std::ostream* os) {
  *os << s.name;
}

std::vector<std::uint8_t> bytesOf(char id) {
  if (id == 'a') {
    std::vector<std::uint8_t> b = bytesOf('A');
    b.resize(30);
    return b;
  }
  std::vector<std::uint8_t> b(80);
  for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(id * 7 + i);
  return b;
}

BlockFlow::Note noteOf(char c) {
  using N = BlockFlow::Note;
  switch (c) {
    case 'T':
      return N::Taken;
    case 'L':
      return N::Late;
    case 'U':
      return N::Unasked;
    case 'S':
      return N::Short;
    case 'H':
      return N::Held;
    case 'C':
      return N::Checked;
    case 'A':
      return N::CheckAgain;
    case 'E':
      return N::Evidence;
    case 'R':
      return N::Retake;
    case 'D':
      return N::Complete;
    case 'X':
      return N::Stopped;
    case 'N':
      return N::Unanswered;
    default:
      return N::None;
  }
}

std::string requestsText(const std::vector<std::int64_t>& r) {
  std::string s = "[";
  for (std::size_t i = 0; i < r.size(); ++i)
    s += (i ? "," : "") + (r[i] == BlockFlow::kHeader ? std::string("h") : std::to_string(r[i]));
  return s + "]";
}

// The scripts of a meter that keeps doubling at one place and of a check
// whose answers are always lost count on them.
static_assert(BlockFlow::kMaxRetakes == 5 && BlockFlow::kMaxLostRounds == 10);

class BlockFlowScripts : public ::testing::TestWithParam<Script> {};

TEST_P(BlockFlowScripts, EveryReplyIsMatchedToItsRequest) {
  BlockFlow flow;
  BlockFlow::Step last = flow.start(GetParam().records);
  const auto send = [&](const BlockFlow::Step& s) {
    for (std::int64_t r : s.requests) flow.requested(r);
    last = s;
  };
  send(last);
  std::istringstream in(GetParam().events);
  std::string ev;
  int step = 0;
  while (in >> ev) {
    ++step;
    const std::string at = "event " + std::to_string(step) + " (" + ev + ")";
    if (ev == "r") {
      flow.requested(flow.block());
    } else if (ev.rfind("n:", 0) == 0) {
      ASSERT_EQ(flow.block(), std::stoll(ev.substr(2))) << at;
    } else if (ev.rfind("d:", 0) == 0) {
      if (ev == "d:-")
        ASSERT_FALSE(flow.doubt()) << at;
      else
        ASSERT_EQ(flow.doubt(), std::optional<std::int64_t>(std::stoll(ev.substr(2)))) << at;
    } else if (ev.rfind("drop:", 0) == 0) {
      ASSERT_EQ(last.dropFrom, std::optional<std::int64_t>(std::stoll(ev.substr(5)))) << at;
    } else {
      BlockFlow::Step s;
      std::size_t rest = 1;
      if (ev[0] == 't') {
        s = flow.onResendTick();
        ASSERT_TRUE(s.again) << at;
      } else if (ev[0] == 'h') {
        s = flow.onHeader();
        rest = 3;
        ASSERT_EQ(s.note, noteOf(ev[2])) << at;
      } else {
        const auto bytes = bytesOf(ev[0]);
        s = flow.onBlock(Payload(bytes.data(), bytes.size()));
        rest = 3;
        ASSERT_EQ(s.note, noteOf(ev[2])) << at;
        if (s.taken) {
          ASSERT_EQ(s.bytes, bytes) << at;
        }
      }
      if (rest < ev.size() && ev[rest] == '[') {
        ASSERT_EQ(requestsText(s.requests), ev.substr(rest)) << at;
      }
      send(s);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Line, BlockFlowScripts,
    ::testing::Values(
        Script{"InOrder", 30, "A>T[1] B>T[2] C>D"},
        // A late meter answers block 0 and its re-send: the second answer
        // comes after block 1 is asked and is dropped. It might have been
        // block 1's own answer (were block 1 alike and the first answer
        // lost), so block 1 is asked again at once.
        Script{"LateAnswerAfterTheNextBlockIsAsked", 30, "r A>T[1] A>L[1] B>T[2] B>L[2] C>D"},
        // Block 0 asked three times, two answers lost: a reply that differs
        // from it is block 1's, and shows those answers lost.
        Script{"LostAnswersShowWhenAnotherReplyComes", 30, "r r A>T[1] B>T[2] C>D"},
        // A reply cut short is no block: asked again, a re-send. A late
        // answer cut short is still that late answer.
        Script{"CutShortAnswerIsAskedAgain", 20, "a>S[0] A>T[1] B>D"},
        Script{"CutShortLateAnswer", 20, "r A>T[1] a>L[1] B>D"},
        // Block 2's answer is lost; the poll tick's re-send goes behind a
        // request for block 0, which differs from block 1. Block 0's answer
        // shows the first request for block 2 lost: the next reply is block 2.
        Script{"FenceShowsTheLostAnswer", 50, "A>T[1] B>T[2] t[0,2] A>L n:2 C>T[3] D>T[4] E>D"},
        // While every block taken is alike, the header is the fence.
        Script{"HeaderIsTheFenceWhileAllIsAlike", 30, "A>T[1] t[h,1] h>- A>T[2] d:1 A>T[1,2,h] A>L A>L h>D"},
        // Blocks alike (a paused span): taken as they come, the run checked
        // once, its first and last blocks asked again: when it ends, or at
        // the end.
        Script{"AlikeRunCheckedAtTheEnd", 30, "A>T[1] A>T[2] d:1 A>T[1,2,h] A>L A>L h>D"},
        Script{"AlikeRunCheckedWhenItEnds", 50,
               "A>T[1] A>T[2] A>T[3] d:1 B>H[1,2,h] n:3 A>L A>L h>C[4] d:- C>D"},
        // After a re-send, a block alike to the one before may be either:
        // taken as the late answer, and the block asked again.
        Script{"AlikeAfterAResendCostsOneRequest", 30,
               "r A>T[1] A>L[1] A>T[2] A>L[2] A>T[1,2,h] A>L A>L A>L h>D"},
        // A check whose answers are lost is asked again at the next re-send,
        // never at once; only the answers still missing.
        Script{"CheckAnswersLost", 40, "A>T[1] A>T[2] A>T[3] B>H[1,2,h] h>A[] t[1,2,h] A>L A>L h>D"},
        Script{"OneCheckAnswerLost", 40, "A>T[1] A>T[2] A>T[3] B>H[1,2,h] A>L h>A[] t[2,h] A>L h>D"},
        // A line that loses every other answer: the round with two blocks
        // loses one, the next asks only that one.
        Script{"EveryOtherCheckAnswerLost", 40,
               "A>T[1] A>T[2] A>T[3] B>H[1,2,h] A>L h>A[] t[2,h] h>A[] t[2,h] A>L h>D"},
        // A line that loses every answer of a check, its header's replies
        // coming: kMaxLostRounds rounds, then the download ends.
        Script{"CheckAnswersLostRoundAfterRound", 40,
               "A>T[1] A>T[2] A>T[3] B>H[1,2,h] h>A[] t[1,2,h] h>A[] t[1,2,h] h>A[] t[1,2,h] h>A[] t[1,2,h] "
               "h>A[] t[1,2,h] h>A[] t[1,2,h] h>A[] t[1,2,h] h>A[] t[1,2,h] h>A[] t[1,2,h] h>N"},
        // A lost answer in a run of alike blocks: the header is the fence, and
        // the block's own answer ends the run.
        Script{"FenceAfterALossInAnAlikeRun", 50,
               "C>T[1] A>T[2] A>T[3] d:2 t[h,3] h>- B>H[2,h] A>L h>C[4] D>D"},
        // A block fence's reply, after the block asked before it was lost, is
        // a late answer: the requests before it were lost, never that block.
        Script{"BlockFenceReplyShowsTheLoss", 50, "C>T[1] A>T[2] B>T[3] t[1,3] A>L n:3 D>T[4] E>D"},
        // A block alike to a far one is held and asked again: its second
        // answer agrees, and it is taken.
        Script{"AlikeToAFarBlock", 40, "A>T[1] B>T[2] A>H[2,h] A>L h>C[3] C>D"},
        // The first block answered twice: the copy is taken for block 1 (an
        // alike block as far as its bytes tell), block 1's answer ends the
        // run and is held, and block 2's answer, on its way, disagrees with
        // the check: evidence. Block 1 on is dropped and asked again once
        // the header's reply shows the line quiet; the answers seen out of
        // their place are checked when they come again.
        Script{"FirstBlockAnsweredTwice", 40,
               "A>T[1] A>T[2] d:1 B>H[1,h] C>E drop:1 n:1 B>L h>R[1] B>H[1,h] B>L h>C[2] C>H[2,h] C>L h>C[3] "
               "D>D"},
        // The same with block 2's answer lost, which evens the count: the
        // check's answer disagrees all the same.
        Script{"AnsweredTwiceThenALostAnswer", 40,
               "A>T[1] A>T[2] B>H[1,h] B>E drop:1 h>R[1] B>H[1,h] B>L h>C[2] C>T[3] D>D"},
        // A copy of block 0 that comes a second late, while block 3 is
        // asked: held (its bytes are block 0's), and block 3's own answer,
        // on its way, disagrees with it.
        Script{"LateCopyOfAFarBlock", 50,
               "A>T[1] B>T[2] C>T[3] A>H[3,h] D>E drop:3 D>L h>R[3] D>H[3,h] D>L h>C[4] E>D"},
        // Block 0 asked again and its answer doubled: the copy is taken for
        // block 1, and the second answer to block 1's request disagrees.
        Script{"CopyAfterAResend", 30,
               "r A>T[1] A>L[1] A>T[2] B>H[1,h] B>E C>L B>L h>R[1] B>H[1,h] B>L h>C[2] C>H[2,h] C>L h>D"},
        // With no doubt open, the last block completes the download; a copy
        // of it, or a late answer, changes nothing.
        Script{"CopyOfTheLastBlockChangesNothing", 30, "A>T[1] B>T[2] C>D C>U"},
        Script{"LateAnswerOfTheLastBlockChangesNothing", 20, "A>T[1] r B>D B>U"},
        // The last block copied into its own place, then its own answer.
        Script{"LastBlockAfterACopy", 30, "A>T[1] B>T[2] B>T[2,h] d:2 C>E drop:2 h>R[2] C>H[2,h] C>L h>D"},
        // The end check's header reply lost: asked again.
        Script{"LostEndCheckHeader", 30, "A>T[1] A>T[2] A>T[1,2,h] A>L A>L t[h] h>D"},
        // Block 2 lies between two blocks of the same bytes (A-B-A): block 1's
        // answer comes twice, the copy is taken for block 2 (alike to block
        // 1), block 2's own answer is lost, and block 3's carries block 1's
        // bytes. The check asks the run's first block again: its own bytes
        // disagree, and the blocks from it on are asked again.
        Script{"CopyAndLossBetweenTwoAlikeBlocks", 50,
               "C>T[1] A>T[2] A>T[3] d:2 A>T[4] D>H[2,3,h] B>E[] drop:2 A>L h>R[2] B>H[2,h] B>L h>C[3] "
               "A>H[3,h] A>L h>C[4] D>D"},
        // A meter that doubles at place after place: each is evidence of its
        // own, and the place moves on (the download stops it, on its clock).
        Script{"DoublingThatMovesOn", 60,
               "A>T[1] A>T[2] B>H[1,h] C>E drop:1 h>R[1] B>H[1,h] B>L h>C[2] C>H[2,h] C>L h>C[3] C>T[4] "
               "d:3 D>H[3,h] E>E drop:3 h>R[3] D>H[3,h] D>L h>C[4] E>H[4,h] E>L h>C[5] F>D"},
        // Evidence at the same place, again and again (kMaxRetakes times,
        // then once more): the download ends there, keeping the blocks
        // before it.
        Script{"KeepsDoublingAtOnePlace", 30,
               "A>T[1] A>T[2] B>H[1,h] C>E h>R[1] A>T[2] B>H[1,h] C>E h>R[1] A>T[2] B>H[1,h] C>E h>R[1] "
               "A>T[2] B>H[1,h] C>E h>R[1] A>T[2] B>H[1,h] C>E h>R[1] A>T[2] B>H[1,h] C>X drop:1"}),
    [](const ::testing::TestParamInfo<Script>& i) { return std::string(i.param.name); });

TEST(BlockFlow, NoDownloadTakesNothingAndANewOneForgetsTheOldRequests) {
  const auto bytes = bytesOf('A');
  const Payload p(bytes.data(), bytes.size());
  BlockFlow flow;
  flow.requested(0);
  EXPECT_EQ(flow.onBlock(p).note, BlockFlow::Note::Unasked);
  EXPECT_TRUE(flow.onResendTick().requests.empty());
  EXPECT_TRUE(flow.start(0).requests.empty());
  EXPECT_FALSE(flow.active());
  flow.start(30);
  flow.requested(0);
  flow.requested(0);
  flow.start(30);
  EXPECT_EQ(flow.owed(), 0u);
  EXPECT_EQ(flow.onBlock(p).note, BlockFlow::Note::Unasked);
  flow.stop();
  EXPECT_EQ(flow.onBlock(p).note, BlockFlow::Note::Unasked);
}

}  // namespace
}  // namespace vkz
