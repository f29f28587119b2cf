#pragma once
// The timeline of a layout file: keyed tracks on the file's nodes, named animations (frame
// ranges) and frame events, played at the file's rate (60 frames a second).
//
// A timeline is an action: run it on the node built from the same file (runOn, or runAction) and
// it animates the nodes of that tree by name. A timeline started on a node replaces the one that
// ran there before. It is never done: after a play ends it rests on the last frame until it is
// played again.
//
// Timing: a play of frames [first, last] shows frame first + floor(elapsed × fps). The pose of
// the first frame is applied at once when the play starts; every frame passed afterwards, first
// and last included, fires its events exactly once per pass, during the action step. Reaching the
// last frame fires the end callbacks (once per pass when looped). Callbacks may stop, replace or
// replay the timeline or remove its node.

#include "platform/scene/action.hpp"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <rapidjson/fwd.h>
#include <string>
#include <string_view>
#include <vector>

namespace pf {

enum class Ease { Linear, EaseIn, EaseOut, EaseInOut, Hold };

struct TimelineTrack {
    enum class Property { Position, Scale, Rotation, Opacity, Visible, Color, Frame };
    struct Key {
        int frame = 0;
        std::array<float, 3> value{}; // as many as the property has: x y, sx sy, degrees, 0..255, 0/1, r g b
        std::string frameName;        // Frame keys
        Ease ease = Ease::Linear;     // towards the next key
    };
    std::string node;
    Property property = Property::Position;
    std::vector<Key> keys; // sorted by frame
};

struct TimelineData {
    float fps = 60;
    int duration = 0;
    std::string rootName; // tracks on this name animate the node the timeline runs on
    std::map<std::string, std::pair<int, int>> animations;
    std::vector<TimelineTrack> tracks;
    std::vector<std::pair<int, std::string>> events; // sorted by frame, file order within a frame
};

class Timeline : public Action, public std::enable_shared_from_this<Timeline> {
public:
    // The tag a running timeline carries on its node.
    static constexpr int ACTION_TAG = 0x54494d45;
    static constexpr int MAX_FRAME = 1'000'000;
    static constexpr std::size_t MAX_ITEMS = 100'000; // tracks, keys per track, events, animations

    using Callback = std::function<void()>;
    using EventCallback = std::function<void(const std::string& eventName)>;

    // The timeline of a layout file. Null, with a log line, when the file is missing or malformed;
    // a file without one gives an empty timeline. Bad tracks, keys or events are skipped and logged.
    static std::shared_ptr<Timeline> load(const std::string& name);
    static std::shared_ptr<Timeline> loadFromString(std::string_view json, const std::string& name);

    // The timeline part of a parsed file's top-level object, to be shared by every Timeline made
    // from it; null (logged) where load would give null.
    static std::shared_ptr<const TimelineData> readData(const rapidjson::Value& doc, const std::string& name);

    Timeline(std::shared_ptr<const TimelineData> data, std::string file);

    // Runs on `node`, stopping any timeline that ran there (and this one, wherever it ran).
    void runOn(Node& node);

    // A named animation; an unknown name logs and changes nothing.
    void play(const std::string& animation, bool loop);
    void playRange(int first, int last, bool loop);
    void gotoFrameAndPlay(int first, int last, bool loop) { playRange(first, last, loop); }
    // Shows `frame` and stops there; fires nothing.
    void gotoFrameAndPause(int frame);
    void pause() { playing_ = false; }

    // When a play of that animation (or of a range equal to it) reaches its last frame.
    void setAnimationEndCallback(const std::string& animation, Callback callback);
    void clearAnimationEndCallbacks() { endCallbacks_.clear(); }
    // When any play reaches its last frame.
    void setLastFrameCallback(Callback callback) { lastFrame_ = std::move(callback); }
    void setFrameEventCallback(EventCallback callback) { onEvent_ = std::move(callback); }

    int currentFrame() const { return current_; }
    bool isPlaying() const { return playing_; }
    bool isLooping() const { return loop_; }
    int startFrame() const { return first_; }
    int endFrame() const { return last_; }
    int durationFrames() const { return data_->duration; }
    float fps() const { return data_->fps; }
    bool hasAnimation(const std::string& animation) const { return data_->animations.count(animation) > 0; }
    const TimelineData& data() const { return *data_; }
    const std::string& file() const { return file_; }

    // Action
    void startWithTarget(Node* target) override;
    float step(float dt) override;
    bool isDone() const override { return false; }
    void stop() override;
    ActionPtr clone() const override;

private:
    struct Binding {
        const TimelineTrack* track;
        std::weak_ptr<Node> node;
        bool applied = false;
        std::array<float, 3> last{};
        int lastKey = -1;
    };
    void bind();
    void start(int first, int last, bool loop);
    void applyPose(int frame);
    void apply(Binding& b, int frame);
    // Events and end callbacks of `frame`; false when a callback stopped or replaced this play.
    bool fire(int frame, unsigned generation);

    std::shared_ptr<const TimelineData> data_;
    std::string file_;
    std::vector<Binding> bindings_;
    std::map<std::string, Callback> endCallbacks_;
    Callback lastFrame_;
    EventCallback onEvent_;

    int first_ = 0, last_ = 0;
    int current_ = 0;
    int fired_ = -1; // the last frame of this pass whose events have fired
    bool loop_ = false;
    bool playing_ = false;
    bool posed_ = false; // a play or goto has set a pose to show
    double elapsed_ = 0;
    unsigned generation_ = 0; // bumped by every play, goto and stop
};
using TimelinePtr = std::shared_ptr<Timeline>;

} // namespace pf
