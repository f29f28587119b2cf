// The turn's table: every event from every phase, taken or refused, and the states the turn keeps
// beside its phase (the pause, an owed game-over check, a rotate press lifted into a drag).

#include "board/rules/turn.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace rules;

namespace {

using P = TurnPhase;
using E = TurnEvent;

// One letter per phase, in the enum's order.
constexpr char kLetters[] = "IPHDdRCSFKOA";

// A turn brought to `phase` by the events a game sends to reach it.
Turn turnIn(P phase) {
    std::vector<E> path;
    switch (phase) {
    case P::Idle:
        break;
    case P::Pressed:
        path = {E::Press};
        break;
    case P::Holding:
        path = {E::Pick};
        break;
    case P::Dragging:
        path = {E::Pick, E::Move};
        break;
    case P::Dropped:
        path = {E::Pick, E::Drop};
        break;
    case P::Returned:
        path = {E::Pick, E::Return};
        break;
    case P::Clearing:
        path = {E::Pick, E::Drop, E::Clear};
        break;
    case P::Shifting:
        path = {E::Pick, E::Drop, E::Clear, E::Shift};
        break;
    case P::Refilling:
        path = {E::Pick, E::Drop, E::Clear, E::Refill};
        break;
    case P::Checking:
        path = {E::Pick, E::Drop, E::Clear, E::Refill, E::Check};
        break;
    case P::Over:
        path = {E::Stuck};
        break;
    case P::Away:
        path = {E::Leave};
        break;
    }
    Turn turn;
    for (E e : path)
        EXPECT_TRUE(turn.on(e));
    EXPECT_EQ(turn.phase(), phase);
    return turn;
}

} // namespace

// Rows: the phase the turn is in (I idle, P pressed, H holding, D dragging, d dropped, R returned,
// C clearing, S shifting, F refilling, K checking, O over, A away). Columns: the event sent, in the
// order Pick Press Lift Tap Move Drop Return Rest Clear Shift Refill Check Fits Stuck Start Leave
// Pause Resume Due; the letter is the phase it leads to, '-' a refusal (nothing changes).
TEST(TurnTable, EveryEventFromEveryPhase) {
    const char* expected[kTurnPhases] = {
        /* I */ "HP--------F-IOIAI-I",
        /* P */ "--HIP-R------OIAP--",
        /* H */ "----DdR------OIAH--",
        /* D */ "----DdR------OIAD--",
        /* d */ "--------C----OIAd-d",
        /* R */ "-------I--F--OIAR-R",
        /* C */ "---------SF--OIAC-C",
        /* S */ "H---------FS-OIAS-S",
        /* F */ "-----------K-OIAF-F",
        /* K */ "HP--------F-IOIAK-K",
        /* O */ "------O------OIA---",
        /* A */ "-------------OIA---",
    };
    for (int p = 0; p < kTurnPhases; ++p)
        for (int e = 0; e < kTurnEvents; ++e) {
            SCOPED_TRACE(std::string("from ") + phaseName(P(p)) + ", event " + std::to_string(e));
            Turn turn = turnIn(P(p));
            const bool could = turn.can(E(e));
            const bool took = turn.on(E(e));
            const char want = expected[p][e];
            EXPECT_EQ(took, want != '-');
            EXPECT_EQ(could, took) << "can() answers as on() does";
            EXPECT_EQ(kLetters[int(turn.phase())], want == '-' ? kLetters[p] : want);
        }
}

TEST(TurnTable, PlayStateFollowsThePhase) {
    for (int p = 0; p < kTurnPhases; ++p) {
        SCOPED_TRACE(phaseName(P(p)));
        const PlayState want = P(p) == P::Over ? GAME_OVER : P(p) == P::Away ? NOT_PLAYING : PLAYING;
        EXPECT_EQ(turnIn(P(p)).playState(), want);
    }
}

// A pause refuses every new touch and every move of a held piece; the rest of the turn goes on
// (a drop under way still ends, the check still falls due).
TEST(TurnTable, ThePauseRefusesTouchesUntilResumedOrANewGame) {
    Turn turn;
    ASSERT_TRUE(turn.on(E::Pause));
    EXPECT_TRUE(turn.paused());
    EXPECT_FALSE(turn.on(E::Pause)) << "paused once";
    for (E refused : {E::Pick, E::Press})
        EXPECT_FALSE(turn.on(refused));
    EXPECT_EQ(turn.phase(), P::Idle);
    EXPECT_TRUE(turn.on(E::Due));
    ASSERT_TRUE(turn.on(E::Resume));
    EXPECT_FALSE(turn.paused());
    EXPECT_FALSE(turn.on(E::Resume));

    Turn held = turnIn(P::Holding);
    ASSERT_TRUE(held.on(E::Pause));
    EXPECT_FALSE(held.on(E::Move));
    EXPECT_TRUE(held.on(E::Drop)) << "a release while paused still ends the turn";
    ASSERT_TRUE(held.on(E::Start));
    EXPECT_FALSE(held.paused());

    for (P phase : {P::Over, P::Away}) {
        Turn ended = turnIn(phase);
        EXPECT_FALSE(ended.on(E::Pause)) << phaseName(phase);
    }
}

TEST(TurnTable, ACheckDueUnderAHeldPieceIsOwedUntilTakenOrANewGame) {
    for (P phase : {P::Pressed, P::Holding, P::Dragging}) {
        SCOPED_TRACE(phaseName(phase));
        Turn turn = turnIn(phase);
        EXPECT_FALSE(turn.on(E::Due));
        EXPECT_TRUE(turn.checkOwed());
        EXPECT_EQ(turn.phase(), phase);
        EXPECT_TRUE(turn.takeOwedCheck());
        EXPECT_FALSE(turn.takeOwedCheck()) << "settled once";
    }
    for (E clears : {E::Start, E::Leave}) {
        Turn turn = turnIn(P::Holding);
        turn.on(E::Due);
        turn.on(clears);
        EXPECT_FALSE(turn.checkOwed());
    }
    Turn over = turnIn(P::Over);
    EXPECT_FALSE(over.on(E::Due));
    EXPECT_FALSE(over.checkOwed()) << "nothing is owed once the game is over";
}

TEST(TurnTable, APressLiftedIntoADragIsKnownUntilThePieceLands) {
    for (E ends : {E::Drop, E::Return, E::Start, E::Leave}) {
        Turn turn = turnIn(P::Pressed);
        EXPECT_FALSE(turn.liftedFromPress());
        ASSERT_TRUE(turn.on(E::Lift));
        EXPECT_TRUE(turn.liftedFromPress());
        turn.on(E::Move);
        EXPECT_TRUE(turn.liftedFromPress());
        turn.on(ends);
        EXPECT_FALSE(turn.liftedFromPress());
    }
    Turn picked = turnIn(P::Holding);
    EXPECT_FALSE(picked.liftedFromPress()) << "a pick is no press";
}
