// Timelines, in order:
//   reading    JSON to TimelineData: properties, eases, key values, animations, tracks, events
//   binding    tracks to the named nodes of the tree they run on; easing, colour bytes
//   Timeline   the action: load, play / playRange / goto, the frame step, frame events
//   poses      one frame's values written to the bound nodes
#include "platform/scene/timeline.hpp"

#include "platform/base/log.hpp"
#include "platform/scene/layout.hpp"
#include "platform/scene/layout_json.hpp"
#include "platform/scene/sprite.hpp"
#include "platform/scene/widgets.hpp"

#include <algorithm>
#include <cmath>

namespace pf {
namespace {

using layout_json::member;
using layout_json::Value;
using Property = TimelineTrack::Property;

// Frame times are sums of float frame intervals; this keeps 60 of them at exactly 60 frames.
constexpr double FRAME_EPSILON = 1e-3;
// A step longer than this many loop passes skips the rest instead of replaying each one.
constexpr int MAX_PASSES_PER_STEP = 1000;

// ---- reading -------------------------------------------------------------------------------------

bool readProperty(std::string_view s, Property& out) {
    // The match is exact and case-sensitive, and `out` is written only on a match, so a caller's
    // default survives an unknown name.
    static constexpr std::pair<std::string_view, Property> NAMES[] = {
        {"position", Property::Position}, {"scale", Property::Scale},     {"rotation", Property::Rotation},
        {"opacity", Property::Opacity},   {"visible", Property::Visible}, {"color", Property::Color},
        {"frame", Property::Frame}};
    for (const auto& [name, p] : NAMES)
        if (s == name) {
            out = p;
            return true;
        }
    return false;
}

// Leaves `out` alone on an unknown name. Reader::track relies on this: the key keeps its default
// Linear ease and is still used.
bool readEase(std::string_view s, Ease& out) {
    static constexpr std::pair<std::string_view, Ease> NAMES[] = {{"linear", Ease::Linear},
                                                                  {"easeIn", Ease::EaseIn},
                                                                  {"easeOut", Ease::EaseOut},
                                                                  {"easeInOut", Ease::EaseInOut},
                                                                  {"hold", Ease::Hold}};
    for (const auto& [name, e] : NAMES)
        if (s == name) {
            out = e;
            return true;
        }
    return false;
}

// Turns one JSON value into the three floats, or the frame name, that Timeline::apply reads back
// for the same property. The property must be known first, since it decides which JSON shapes are
// accepted. On false the key may be half filled, so the caller has to drop it.
bool readKeyValue(Property p, const Value& v, TimelineTrack::Key& key) {
    using namespace layout_json;
    auto& out = key.value;
    switch (p) {
    case Property::Position: {
        Vec2 pos;
        if (!readVec2(v, pos)) return false;
        out = {pos.x, pos.y, 0};
        return true;
    }
    case Property::Scale: {
        // A single number scales both axes, so 2 and [2, 2] give the same key. The number is tried
        // first and the pair only when that fails.
        float s = 0;
        Vec2 pair;
        if (readFloat(v, s, -1e4f, 1e4f))
            pair = {s, s};
        else if (!readVec2(v, pair, -1e4f, 1e4f))
            return false;
        out = {pair.x, pair.y, 0};
        return true;
    }
    case Property::Rotation:
        return readFloat(v, out[0]);
    // Read as a byte but kept as a float, so that opacity blends between keys like the other
    // numeric properties; toByte rounds it back when it is written.
    case Property::Opacity: {
        std::uint8_t o = 0;
        if (!readByte(v, o)) return false;
        out[0] = o;
        return true;
    }
    case Property::Visible:
        if (!v.IsBool()) return false;
        out[0] = v.GetBool() ? 1.0f : 0.0f;
        return true;
    case Property::Color: {
        Color3B c;
        if (!readColor(v, c)) return false;
        out = {float(c.r), float(c.g), float(c.b)};
        return true;
    }
    case Property::Frame:
        if (!v.IsString()) return false;
        key.frameName.assign(v.GetString(), v.GetStringLength());
        return true;
    }
    return false;
}

// Fills a TimelineData from the "timeline" object. There are two grades of trouble: a bad item is
// reported and skipped, while a list over the limit sets `tooMany_` and makes the whole read fail.
class Reader {
public:
    explicit Reader(const std::string& file) : problems_(file) {}
    // False when the section is unusable or over the limits; bad items are skipped.
    bool read(const Value& t, TimelineData& data);

private:
    void animations(const Value& v, TimelineData& data);
    void tracks(const Value& v, TimelineData& data);
    void track(const Value& v, std::size_t index, TimelineData& data);
    void events(const Value& v, TimelineData& data);
    // Reports and latches an array over the limit. Exactly MAX_ITEMS elements still pass.
    bool tooMany(const Value& array, const char* what) {
        if (array.Size() <= Timeline::MAX_ITEMS) return false;
        problems_.add("timeline",
                      std::string("more than ") + std::to_string(Timeline::MAX_ITEMS) + " " + what);
        tooMany_ = true;
        return true;
    }

    layout_json::Problems problems_;
    // Once set it stays set, so one oversized list rejects the file even if the other sections are
    // fine.
    bool tooMany_ = false;
};

bool Reader::read(const Value& t, TimelineData& data) {
    if (!t.IsObject()) {
        problems_.add("timeline", "must be an object");
        return false;
    }
    if (const Value* m = member(t, "fps"); m && !layout_json::readFloat(*m, data.fps, 1, 240))
        problems_.add("timeline", "'fps' must be a number in 1..240; using 60");
    if (const Value* m = member(t, "duration");
        m && !layout_json::readInt(*m, data.duration, 0, Timeline::MAX_FRAME))
        problems_.add("timeline", "'duration' must be a frame count");
    if (const Value* m = member(t, "animations")) animations(*m, data);
    if (const Value* m = member(t, "tracks")) tracks(*m, data);
    if (const Value* m = member(t, "events")) events(*m, data);
    // A section of the wrong type was only reported, so it does not make the result false; an
    // exceeded limit does.
    return !tooMany_;
}

void Reader::animations(const Value& v, TimelineData& data) {
    if (!v.IsObject()) {
        problems_.add("timeline", "'animations' must be an object");
        return;
    }
    // The section is an object, so its members are counted here; tooMany() takes arrays.
    if (v.MemberCount() > Timeline::MAX_ITEMS) {
        problems_.add("timeline", "too many animations");
        tooMany_ = true;
        return;
    }
    for (auto it = v.MemberBegin(); it != v.MemberEnd(); ++it) {
        const std::string name(it->name.GetString(), it->name.GetStringLength());
        const Value& r = it->value;
        int first = 0, last = 0;
        // Array type and length are tested before r[0] and r[1] are touched, because RapidJSON
        // asserts on a bad index. Both ends are inclusive: [5, 5] is a valid animation of one
        // frame, [5, 4] is refused.
        if (!r.IsArray() || r.Size() != 2 || !layout_json::readInt(r[0], first, 0, Timeline::MAX_FRAME) ||
            !layout_json::readInt(r[1], last, 0, Timeline::MAX_FRAME) || last < first) {
            problems_.add("animation '" + name + "'", "must be [first frame, last frame]");
            continue;
        }
        data.animations.emplace(name, std::make_pair(first, last)); // a repeated name keeps the first
    }
}

void Reader::tracks(const Value& v, TimelineData& data) {
    if (!v.IsArray()) {
        problems_.add("timeline", "'tracks' must be an array");
        return;
    }
    if (tooMany(v, "tracks")) return;
    // Checking `tooMany_` in the loop ends the work at the first track with too many keys, since
    // the result will be thrown away anyway.
    for (rapidjson::SizeType i = 0; i < v.Size() && !tooMany_; ++i)
        track(v[i], i, data);
}

void Reader::track(const Value& v, std::size_t index, TimelineData& data) {
    const std::string where = "track " + std::to_string(index);
    const Value* node = member(v, "node");
    const Value* property = member(v, "property");
    const Value* keys = member(v, "keys");
    TimelineTrack t;
    // The order of the tests matters: each type check comes before the RapidJSON getter that
    // asserts on it, and `t.property` has to be set before any key value can be read.
    if (!node || !node->IsString() || !property || !property->IsString() ||
        !readProperty({property->GetString(), property->GetStringLength()}, t.property) || !keys ||
        !keys->IsArray()) {
        problems_.add(where, "needs 'node', a known 'property' and 'keys'; skipped");
        return;
    }
    t.node.assign(node->GetString(), node->GetStringLength());
    if (tooMany(*keys, "keys in a track")) return;
    for (const Value& k : keys->GetArray()) {
        TimelineTrack::Key key;
        const bool shaped = k.IsArray() && (k.Size() == 2 || k.Size() == 3);
        if (!shaped || !layout_json::readInt(k[0], key.frame, 0, Timeline::MAX_FRAME) ||
            !readKeyValue(t.property, k[1], key)) {
            problems_.add(where + " ('" + t.node + "')", "a key that is not [frame, value] was skipped");
            continue;
        }
        // The third element is optional. A bad ease costs only the ease: the key itself is kept.
        if (k.Size() == 3 &&
            (!k[2].IsString() || !readEase({k[2].GetString(), k[2].GetStringLength()}, key.ease)))
            problems_.add(where + " ('" + t.node + "')", "unknown ease; using linear");
        t.keys.push_back(std::move(key));
    }
    // Timeline::apply finds keys by binary search, so they must be in frame order. The stable sort
    // keeps file order for keys on one frame, which allows a jump: with A then B both on frame 10,
    // frame 9 still heads for A and frame 10 shows B.
    std::stable_sort(t.keys.begin(), t.keys.end(),
                     [](const auto& a, const auto& b) { return a.frame < b.frame; });
    // A track without keys is dropped here because Timeline::apply indexes `keys` without checking
    // for an empty list.
    if (!t.keys.empty()) data.tracks.push_back(std::move(t));
}

void Reader::events(const Value& v, TimelineData& data) {
    if (!v.IsArray()) {
        problems_.add("timeline", "'events' must be an array");
        return;
    }
    if (tooMany(v, "events")) return;
    for (const Value& e : v.GetArray()) {
        int frame = 0;
        if (!e.IsArray() || e.Size() != 2 || !layout_json::readInt(e[0], frame, 0, Timeline::MAX_FRAME) ||
            !e[1].IsString()) {
            problems_.add("timeline", "an event that is not [frame, name] was skipped");
            continue;
        }
        data.events.emplace_back(frame, std::string(e[1].GetString(), e[1].GetStringLength()));
    }
    // Timeline::fire looks events up with lower_bound, which needs this order. Events sharing a
    // frame are all kept and fire in file order.
    std::stable_sort(data.events.begin(), data.events.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

// A document without a "timeline" member yields empty data rather than null; null is returned only
// when Reader::read rejects the section.
std::shared_ptr<const TimelineData> dataOf(const rapidjson::Value& doc, const std::string& file) {
    auto data = std::make_shared<TimelineData>();
    if (const Value* root = member(doc, "root"))
        if (const Value* name = member(*root, "name"); name && name->IsString())
            data->rootName.assign(name->GetString(), name->GetStringLength());
    if (const Value* t = member(doc, "timeline")) {
        Reader reader(file);
        if (!reader.read(*t, *data)) {
            Log::error("timeline " + file + ": not usable");
            return nullptr;
        }
    }
    return data;
}

std::shared_ptr<Timeline> fromDocument(const rapidjson::Document& doc, const std::string& file) {
    auto data = dataOf(doc, file);
    return data ? std::make_shared<Timeline>(std::move(data), file) : nullptr;
}

// ---- binding -------------------------------------------------------------------------------------

// This file's nodes first: layouts attached inside the tree are searched only when that fails.
Node* findByName(Node& node, const std::string& name, bool enterLayouts) {
    for (const auto& child : node.children()) {
        if (!enterLayouts && Layout::isLayoutRoot(*child)) continue;
        if (child->name() == name) return child.get();
        if (Node* hit = findByName(*child, name, enterLayouts)) return hit;
    }
    return nullptr;
}

// Maps linear progress 0..1 between two keys to eased progress. EaseInOut joins two parabolas at
// the middle: 0.25 gives 0.125 and 0.75 gives 0.875. Hold gives 0, which means staying on the
// earlier key's value.
float eased(Ease e, float t) {
    switch (e) {
    case Ease::Linear:
        return t;
    case Ease::EaseIn:
        return t * t;
    case Ease::EaseOut:
        return 1 - (1 - t) * (1 - t);
    case Ease::EaseInOut:
        return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case Ease::Hold:
        return 0;
    }
    return t;
}

// Clamps before converting, since a value such as 256 would otherwise wrap to 0. Halves round up:
// 127.5 becomes 128.
std::uint8_t toByte(float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 255.0f)));
}

} // namespace

// ---- Timeline ------------------------------------------------------------------------------------

std::shared_ptr<Timeline> Timeline::load(const std::string& name) {
    rapidjson::Document doc;
    if (!layout_json::readAndParse(name, doc)) return nullptr;
    return fromDocument(doc, name);
}

std::shared_ptr<Timeline> Timeline::loadFromString(std::string_view json, const std::string& name) {
    rapidjson::Document doc;
    if (!layout_json::parseText(json, name, doc)) return nullptr;
    return fromDocument(doc, name);
}

std::shared_ptr<const TimelineData> Timeline::readData(const rapidjson::Value& doc, const std::string& name) {
    return doc.IsObject() ? dataOf(doc, name) : nullptr;
}

// A null `data` is replaced by an empty timeline, so `data_` is never null after construction and
// the other methods use it unchecked.
Timeline::Timeline(std::shared_ptr<const TimelineData> data, std::string file)
    : data_(data ? std::move(data) : std::make_shared<TimelineData>()), file_(std::move(file)) {
    setTag(ACTION_TAG);
}

// The copy shares the read-only data but starts fresh: the callbacks, the current play and the
// pose are not carried over.
ActionPtr Timeline::clone() const {
    return std::make_shared<Timeline>(data_, file_);
}

// shared_from_this() needs the timeline to be owned by a shared_ptr already; on a stack object it
// throws std::bad_weak_ptr.
void Timeline::runOn(Node& node) {
    node.runAction(shared_from_this());
}

void Timeline::startWithTarget(Node* target) {
    if (!target) return;
    // Leave wherever this ran (runAction twice would otherwise step it twice a frame).
    if (target_) target_->stopAction(this);
    target->stopAction(this);
    // Repeats until no action with the tag is left, so the new timeline does not share the node
    // with an older one.
    while (Action* older = target->getActionByTag(ACTION_TAG))
        target->stopAction(older);
    Action::startWithTarget(target);
    setTag(ACTION_TAG);
    bind();
    // play or goto may be called before the timeline has a node, when there are no bindings to
    // write to. `posed_` remembers that, and the pose is shown now. A timeline that was never
    // played leaves the nodes as they are.
    if (posed_) applyPose(current_);
}

// Bumping the generation makes a step that is in the middle of its callbacks give up. The play
// state is kept, so a timeline started on another node carries on from the same `elapsed_`.
void Timeline::stop() {
    target_ = nullptr;
    bindings_.clear();
    ++generation_;
}

// Resolves track names once per start, so a node added or renamed later is not picked up until the
// timeline is started again. Bindings hold pointers into `data_->tracks`, which stay valid because
// the data is const and held by this object.
void Timeline::bind() {
    bindings_.clear();
    if (!target_) return;
    for (const auto& track : data_->tracks) {
        Node* node = nullptr;
        // An empty name, the file's root name and the target's present name all mean the target
        // itself, and they win over a descendant with the same name. The root name still works
        // when the built node has been renamed.
        if (track.node.empty() || track.node == data_->rootName || track.node == target_->name())
            node = target_;
        if (!node) node = findByName(*target_, track.node, false);
        if (!node) node = findByName(*target_, track.node, true);
        if (!node) continue; // a missing node: its track does nothing
        bindings_.push_back({&track, node->weak_from_this()});
    }
}

// An empty callback removes the entry, so fire() never calls an empty std::function from this map,
// which would throw. The name is not checked here; one that matches no animation is simply never
// reached.
void Timeline::setAnimationEndCallback(const std::string& animation, Callback callback) {
    if (callback)
        endCallbacks_[animation] = std::move(callback);
    else
        endCallbacks_.erase(animation);
}

void Timeline::play(const std::string& animation, bool loop) {
    auto it = data_->animations.find(animation);
    if (it == data_->animations.end()) {
        Log::error("timeline " + file_ + ": no animation '" + animation + "'");
        return;
    }
    start(it->second.first, it->second.second, loop);
}

void Timeline::playRange(int first, int last, bool loop) {
    // These bounds are relied on in step(), where the capped frame count must still land beyond
    // `last_`.
    if (first < 0 || last < first || last > MAX_FRAME) {
        Log::error("timeline " + file_ + ": bad frame range " + std::to_string(first) + ".." +
                   std::to_string(last));
        return;
    }
    start(first, last, loop);
}

// Shows the first frame at once but fires nothing: `fired_` is set one before `first`, so the next
// step, even one with dt 0, fires that frame's events. The new generation tells a step that called
// us from a callback to stop working on the old play.
void Timeline::start(int first, int last, bool loop) {
    ++generation_;
    first_ = first;
    last_ = last;
    loop_ = loop;
    elapsed_ = 0;
    fired_ = first - 1;
    current_ = first;
    playing_ = true;
    posed_ = true;
    // Forgetting what was written forces every bound property to be set again, even if its value
    // equals the last one, so a replay also undoes changes the game made in between.
    for (auto& b : bindings_)
        b.applied = false;
    applyPose(first);
}

void Timeline::gotoFrameAndPause(int frame) {
    ++generation_;
    playing_ = false;
    // Unlike playRange, an out-of-range frame is clamped instead of refused. The range collapses
    // to this one frame, which is then what startFrame() and endFrame() report.
    current_ = std::clamp(frame, 0, MAX_FRAME);
    first_ = last_ = current_;
    posed_ = true;
    for (auto& b : bindings_)
        b.applied = false;
    applyPose(current_);
}

float Timeline::step(float dt) {
    // Written as !(dt >= 0) so that NaN is turned away along with negative steps; a NaN added to
    // `elapsed_` would stay there.
    if (!playing_ || !target_ || !(dt >= 0)) return 0;
    elapsed_ += dt;
    const unsigned generation = generation_;
    // The range includes both ends, hence the + 1: the last frame is shown for a full frame before
    // a loop wraps.
    const double span = (last_ - first_ + 1) / double(data_->fps);
    for (int pass = 0;; ++pass) {
        const double frames = std::floor(elapsed_ * data_->fps + FRAME_EPSILON);
        // The cap keeps a huge elapsed time from overflowing the integer conversion. MAX_FRAME + 1
        // is enough, as `first_` is at least 0 and `last_` at most MAX_FRAME, so the sum still
        // counts as past the end.
        const long long reached = first_ + static_cast<long long>(std::min(frames, double(MAX_FRAME) + 1));
        const int upto = static_cast<int>(std::min<long long>(reached, last_));
        while (fired_ < upto) {
            // Frame number and pose are updated before the callbacks run, so they see
            // currentFrame() and the nodes as of the frame being fired.
            current_ = ++fired_;
            applyPose(current_);
            // Cleared before the end callbacks run, not after, so that a callback which starts a
            // new play is not overruled by this one.
            if (current_ == last_ && !loop_) playing_ = false;
            // fire() is false when a callback replaced or stopped the play, and the members then
            // belong to something else. A plain pause() keeps the generation, so it is caught by
            // `playing_`.
            if (!fire(current_, generation) || !playing_) return 0;
        }
        if (reached <= last_) return 0;
        // Looped past the last frame: the next pass starts.
        elapsed_ -= span;
        fired_ = first_ - 1;
        // After too many passes only the remainder within one span is kept, so the pass that
        // follows ends on the right frame of the loop. The next line guarantees an exit should
        // rounding reach past the end once more.
        if (pass == MAX_PASSES_PER_STEP) elapsed_ = std::fmod(elapsed_, span);
        if (pass > MAX_PASSES_PER_STEP) return 0;
    }
}

// Runs the frame's events first, then, on the last frame, the end callbacks of matching animations
// in name order, and the general last-frame callback at the end. A callback that ends the play
// suppresses the ones after it.
bool Timeline::fire(int frame, unsigned generation) {
    // Checked after each callback: a new play, goto or stop changes the generation, and the node
    // may have left the running scene.
    auto still = [&] { return generation == generation_ && target_ && target_->isRunning(); };
    const auto& events = data_->events;
    auto it = std::lower_bound(events.begin(), events.end(), frame,
                               [](const auto& e, int f) { return e.first < f; });
    for (; it != events.end() && it->first == frame; ++it) {
        // The callback is copied so that it can replace or clear `onEvent_` while it is running.
        if (auto callback = onEvent_) {
            const std::string name = it->second; // the data outlives us; the copy is for the callee
            callback(name);
            if (!still()) return false;
        }
    }
    if (frame != last_) return true;
    // Collected before any is called, because a callback may add or erase entries and that would
    // upset the iteration over the map.
    std::vector<Callback> ends;
    for (const auto& [name, callback] : endCallbacks_) {
        auto a = data_->animations.find(name);
        // Matched by range, not by the name given to play(): two animations with the same first
        // and last frame both get their callbacks, and so does an equal playRange().
        if (a != data_->animations.end() && a->second == std::make_pair(first_, last_))
            ends.push_back(callback);
    }
    if (lastFrame_) ends.push_back(lastFrame_);
    for (auto& callback : ends) {
        callback();
        if (!still()) return false;
    }
    return true;
}

// ---- poses ---------------------------------------------------------------------------------------

void Timeline::applyPose(int frame) {
    for (auto& b : bindings_)
        apply(b, frame);
}

// Picks the key in force at `frame` and writes its value, blended towards the next key where the
// property allows it. The property is left alone when this binding has nothing new to say.
void Timeline::apply(Binding& b, int frame) {
    // The binding does not keep its node alive; once the node is gone the track does nothing. The
    // locked pointer holds it for the length of this call.
    auto node = b.node.lock();
    if (!node) return;
    const auto& keys = b.track->keys;
    auto after =
        std::upper_bound(keys.begin(), keys.end(), frame, [](int f, const auto& k) { return f < k.frame; });
    // `after` is the first key beyond `frame`, so the one before it is in force. With keys at 0,
    // 30 and 60, frame 45 uses index 1. Before the first key, index 0 is used, so its value
    // already applies; past the last key, the last value holds.
    const int index = after == keys.begin() ? 0 : static_cast<int>(after - keys.begin()) - 1;
    const auto& key = keys[index];
    const Property p = b.track->property;

    if (p == Property::Visible || p == Property::Frame) {
        // Steps: written when a new key takes over, so the game may change them between keys.
        if (b.applied && b.lastKey == index) return;
        b.applied = true;
        b.lastKey = index;
        if (p == Property::Visible) {
            node->setVisible(key.value[0] != 0);
        } else if (auto* sprite = dynamic_cast<Sprite*>(node.get());
                   sprite && sprite->frameName() != key.frameName) {
            // If no picture is found the sprite keeps the one it has. The key already counts as
            // applied, so the lookup is not repeated on every frame.
            if (auto picture = findPicture(key.frameName)) sprite->setSpriteFrame(picture);
        }
        return;
    }

    std::array<float, 3> v = key.value;
    const bool between = after != keys.begin() && after != keys.end() && key.ease != Ease::Hold;
    if (between) {
        const auto& next = *after;
        // The divisor is at least 1, because `next` lies strictly after `frame` and `key` at or
        // before it. With easeIn from 0 at frame 0 to 100 at frame 10, frame 5 gives t = 0.25 and
        // the value 25.
        const float t = eased(key.ease, float(frame - key.frame) / float(next.frame - key.frame));
        for (int i = 0; i < 3; ++i)
            v[i] = key.value[i] + (next.value[i] - key.value[i]) * t;
    }
    // Written only when the timeline's own value changes, so it does not fight the game's code
    // over a property it holds still.
    if (b.applied && v == b.last) return;
    b.applied = true;
    b.last = v;
    switch (p) {
    case Property::Position: {
        // The offset is added after the comparison above, so `last` holds the file's own
        // coordinates, not the shifted ones.
        const Vec2 offset = Layout::pinOffset(*node);
        node->setPosition(v[0] + offset.x, v[1] + offset.y);
        break;
    }
    case Property::Scale:
        node->setScale(v[0], v[1]);
        break;
    case Property::Rotation:
        node->setRotation(v[0]);
        break;
    case Property::Opacity:
        node->setOpacity(toByte(v[0]));
        break;
    case Property::Color:
        node->setColor({toByte(v[0]), toByte(v[1]), toByte(v[2])});
        break;
    // Both returned earlier; they are listed so that the switch names every Property.
    case Property::Visible:
    case Property::Frame:
        break;
    }
}

} // namespace pf
