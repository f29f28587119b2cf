#pragma once
// The end of a game's part of a play screen: the continue offer, the revive's count and the reward
// an ad is shown for, the new-record banner, the result panel with its rolling score, and the
// rating invitation. One state says which of its popups is leaving, and so refuses a second
// answer or a second play again until its "out" has ended.
//
// The screen decides what follows an answer (the revive, the real end, a new game); this part
// holds the popups and their locks.

#include "board/panel.hpp"

#include <cstdint>
#include <functional>
#include <string>

class GameEnd {
public:
    static constexpr int REWARD_REVIVE = 1; // pendingReward: the next rewarded ad pays the revive
    static constexpr const char* RECORD_LAYOUT = "res/csb/New_record.csb";
    static constexpr const char* CONTINUE_LAYOUT = "res/csb/popup_continue.csb";
    static constexpr const char* RATING_LAYOUT = "res/csb/popup_support.csb";
    static constexpr int RATING_Z = 1400;

    // The result panel, the banner and the offer onto `root`, hidden. The offer's close and ad
    // buttons, once per offer, play the button sound and call `answer(false)` and `answer(true)`
    // (after the revive is set as the reward due), then the offer leaves.
    void buildPopups(pf::Node* root, const std::string& resultLayout, std::function<void(bool)> answer);
    // The result panel's buttons (play again, once, with the button sound, the panel leaving, then
    // `playAgain`; the leaderboard, the store page and the share of `best()` go to the host) and the
    // rating invitation onto `top`.
    void buildButtons(pf::Node* top, std::function<void()> playAgain, std::function<int()> best);
    // Centres the panel, the offer and the invitation, and lays the banner out, on the visible area.
    void place();
    // Each showing of the screen: fresh timelines for the banner, the offer and the panel; the
    // offer's countdown running out calls `ranOut`. A popup still leaving from the last visit (home
    // pressed inside its "out") has lost that "out": it finishes leaving now, or its lock would
    // refuse every answer or play again for good.
    void reset(const std::string& resultLayout, std::function<void()> ranOut);

    // The result panel (the cup for a record), over the rating invitation when it is due.
    void showResults(bool record, bool rateDue);

    // The offer answered: false, and nothing, when it was answered (or ran out) already.
    bool answerOffer();
    // The offer's "out"; unlocked and hidden at its end.
    void closeOffer();
    // Play again: false while the panel is already leaving; else its "out" starts.
    bool leaveResults();
    bool offerAnswered() const { return leaving_ == Leaving::Offer; }
    bool resultsLeaving() const { return leaving_ == Leaving::Results; }

    int reviveCount() const { return reviveCount_; }
    void setReviveCount(int count) { reviveCount_ = count; }
    int pendingReward() const { return pendingReward_; }
    void setPendingReward(int reward) { pendingReward_ = reward; }
    // What the ad closing now paid for, settled once: a repeated callback finds nothing.
    int takeReward();
    // "rewardedClosed" reaches `onClosed(earned)` until this part goes (once, however often asked).
    void listenForRewards(std::function<void(bool)> onClosed);

    GameEnd() = default;
    GameEnd(const GameEnd&) = delete;
    GameEnd& operator=(const GameEnd&) = delete;
    ~GameEnd();

    // Seconds left on the offer's countdown while it runs, else null.
    void writeCountdown(pf::DumpWriter& out) const;

    // The panel's score: 0, before its roll.
    void zeroRoll();
    // One tick of the roll to `score` over 1 s; false, the score shown, once it is over.
    bool rollTick(float dt, int score);

    ui::Panel& results() { return results_; }
    ui::Panel& recordBanner() { return banner_; }
    ui::Panel& offer() { return offer_; }
    ui::Panel& rating() { return rating_; }
    const ui::Panel& results() const { return results_; }
    const ui::Panel& recordBanner() const { return banner_; }
    const ui::Panel& offer() const { return offer_; }
    const ui::Panel& rating() const { return rating_; }

private:
    enum class Leaving : std::uint8_t {
        None,
        Offer,   // answered or run out; the offer is leaving
        Results, // play again was pressed; the panel is leaving
    };

    ui::Panel results_, banner_, offer_, rating_;
    Leaving leaving_ = Leaving::None;
    int reviveCount_ = 0;
    int pendingReward_ = 0;
    float rollElapsed_ = 0;
    std::uint64_t rewardListener_ = 0;
};
