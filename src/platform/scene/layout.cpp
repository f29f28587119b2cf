// The layout loader, in order:
//   the registry of pins and loaded roots   which node is pinned how, which nodes are file roots
//   laying out                              pins applied for a parent's size, child by child
//   building                                JSON objects to nodes: types, their fields, pins
//   parsed files                            each file parsed once, kept by name
//   Layout                                  the public calls: load, applySize, relayout, pins
#include "platform/scene/layout.hpp"

#include "platform/base/context.hpp"
#include "platform/base/files.hpp"
#include "platform/base/log.hpp"
#include "platform/scene/director.hpp"
#include "platform/scene/layout_json.hpp"
#include "platform/scene/sprite.hpp"
#include "platform/scene/widgets.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <unordered_map>

namespace pf {
namespace {

using layout_json::member;
using layout_json::Value;

// ---- the registry of pins and loaded roots ----------------------------------------------------

struct Entry {
    std::optional<Pin> pin;
    Vec2 authoredPosition;
    Vec2 authoredScale{1, 1};
    Vec2 offset;
    bool layoutRoot = false;
    Size design;
};

// Each node's entry lives on the node (Node::layoutData) and dies with it.
class Registry {
public:
    static Registry& instance() {
        static Registry registry;
        return registry;
    }
    Entry* find(const Node& node) { return static_cast<Entry*>(node.layoutData().get()); }
    Entry& at(Node& node) {
        if (!node.layoutData()) node.layoutData() = std::make_shared<Entry>();
        return *static_cast<Entry*>(node.layoutData().get());
    }
};

// ---- laying out --------------------------------------------------------------------------------

void applyPin(Node& node, Entry& e, Size parent) {
    const Pin& p = *e.pin;
    const float sx = std::fabs(e.authoredScale.x) > 0 ? std::fabs(e.authoredScale.x) : 1;
    const float sy = std::fabs(e.authoredScale.y) > 0 ? std::fabs(e.authoredScale.y) : 1;
    Size size = node.contentSize();
    if (p.stretchWidth)
        size.width = std::max(0.0f, parent.width - p.left.value_or(0) - p.right.value_or(0)) / sx;
    if (p.stretchHeight)
        size.height = std::max(0.0f, parent.height - p.bottom.value_or(0) - p.top.value_or(0)) / sy;
    if (!(size == node.contentSize())) node.setContentSize(size);

    const Vec2 anchor = node.anchorPoint();
    const float boxW = size.width * sx, boxH = size.height * sy;
    Vec2 pos = node.position();
    Vec2 offset;
    bool pinnedX = true, pinnedY = true;
    if (p.centerX)
        pos.x = parent.width / 2 + (anchor.x - 0.5f) * boxW;
    else if (p.left || p.stretchWidth)
        pos.x = p.left.value_or(0) + anchor.x * boxW;
    else if (p.right)
        pos.x = parent.width - *p.right - (1 - anchor.x) * boxW;
    else
        pinnedX = false;
    if (p.centerY)
        pos.y = parent.height / 2 + (anchor.y - 0.5f) * boxH;
    else if (p.bottom || p.stretchHeight)
        pos.y = p.bottom.value_or(0) + anchor.y * boxH;
    else if (p.top)
        pos.y = parent.height - *p.top - (1 - anchor.y) * boxH;
    else
        pinnedY = false;
    if (pinnedX) offset.x = pos.x - e.authoredPosition.x;
    if (pinnedY) offset.y = pos.y - e.authoredPosition.y;
    e.offset = offset;
    node.setPosition(pos);
}

void layoutChildren(Node& parent) {
    for (const auto& child : parent.children()) {
        Entry* e = Registry::instance().find(*child);
        if (e && e->pin) applyPin(*child, *e, parent.contentSize());
        layoutChildren(*child);
    }
}

// ---- building ----------------------------------------------------------------------------------

const std::initializer_list<const char*> COMMON_FIELDS = {
    "type",    "name",  "tag",     "position", "anchor", "size",     "scale",          "rotation",
    "opacity", "color", "visible", "z",        "pin",    "children", "cascadeOpacity", "cascadeColor"};

struct TypeInfo {
    const char* name;
    std::initializer_list<const char*> fields;
};
const TypeInfo TYPES[] = {
    {"Node", {}},
    {"Sprite", {"frame", "texture"}},
    {"ColorRect", {}},
    {"Button",
     {"normal", "pressed", "disabled", "enabled", "bright", "title", "titleFont", "titleFontSize",
      "titleColor"}},
    {"Text", {"text", "font", "fontSize", "align", "outline", "outlineColor"}},
    {"BitmapFontLabel", {"text", "font", "fontSize", "align", "outline", "outlineColor"}},
    {"LoadingBar", {"frame", "percent", "direction"}},
};

bool listed(std::initializer_list<const char*> list, std::string_view key) {
    return std::any_of(list.begin(), list.end(), [&](const char* k) { return key == k; });
}

class Builder {
public:
    explicit Builder(const std::string& file) : file_(file), problems_(file) {}

    NodePtr build(const Value& v, int depth);
    bool failed() const { return failed_; }

private:
    void fail(const std::string& why) {
        if (!failed_) Log::error("layout " + file_ + ": " + why);
        failed_ = true;
    }
    void bad(const std::string& where, const std::string& what) { problems_.add(where, what); }

    NodePtr make(const std::string& type);
    void typeFields(Node& node, const std::string& type, const Value& v, const std::string& where);
    void commonFields(Node& node, const std::string& type, const Value& v, const std::string& where);
    void readPin(Node& node, const Value& v, const std::string& where);
    std::string text(const Value& v, const char* key, const std::string& where, bool& present);
    // A font name, size and colour under these keys, each handed on only when present and valid.
    template <class Font, class Size, class Colour>
    void fontFields(const Value& v, const std::string& where, const char* const (&keys)[3], Font font,
                    Size size, Colour colour);

    const std::string& file_;
    layout_json::Problems problems_;
    std::size_t count_ = 0;
    bool failed_ = false;
};

NodePtr Builder::make(const std::string& type) {
    if (type == "Sprite") return Sprite::create();
    if (type == "ColorRect") return ColorRect::create(Color3B::white());
    if (type == "Button") return Button::create();
    if (type == "Text") return Label::create();
    if (type == "BitmapFontLabel") return BitmapFontLabel::create();
    if (type == "LoadingBar") return LoadingBar::create();
    return Node::create();
}

std::string Builder::text(const Value& v, const char* key, const std::string& where, bool& present) {
    present = false;
    const Value* m = member(v, key);
    if (!m) return {};
    if (!m->IsString()) {
        bad(where, std::string("'") + key + "' must be a text");
        return {};
    }
    present = true;
    return std::string(m->GetString(), m->GetStringLength());
}

template <class Font, class Size, class Colour>
void Builder::fontFields(const Value& v, const std::string& where, const char* const (&keys)[3], Font font,
                         Size size, Colour colour) {
    bool has = false;
    const std::string name = text(v, keys[0], where, has);
    if (has) font(name);
    if (const Value* m = member(v, keys[1])) {
        float points = 0;
        if (layout_json::readFloat(*m, points, 1, Label::MAX_FONT_SIZE))
            size(points);
        else
            bad(where, std::string("'") + keys[1] + "' must be a number in 1..512");
    }
    if (const Value* m = member(v, keys[2])) {
        Color3B c;
        if (layout_json::readColor(*m, c))
            colour(c);
        else
            bad(where, std::string("'") + keys[2] + "' must be [r, g, b] in 0..255");
    }
}

void Builder::typeFields(Node& node, const std::string& type, const Value& v, const std::string& where) {
    bool has = false;
    if (auto* sprite = dynamic_cast<Sprite*>(&node)) {
        std::string picture = text(v, "frame", where, has);
        if (!has && type == "Sprite") picture = text(v, "texture", where, has);
        if (has) {
            if (auto* bar = dynamic_cast<LoadingBar*>(sprite))
                bar->loadTexture(picture);
            else if (auto frame = findPicture(picture))
                sprite->setSpriteFrame(frame);
        }
    }
    if (auto* bar = dynamic_cast<LoadingBar*>(&node)) {
        if (const Value* m = member(v, "percent")) {
            float percent = 0;
            if (layout_json::readFloat(*m, percent, -1e6f, 1e6f))
                bar->setPercent(percent);
            else
                bad(where, "'percent' must be a number");
        }
        const std::string dir = text(v, "direction", where, has);
        if (has && dir == "right")
            bar->setDirection(LoadingBar::Direction::RightToLeft);
        else if (has && dir != "left")
            bad(where, "'direction' must be \"left\" or \"right\"");
    }
    if (auto* button = dynamic_cast<Button*>(&node)) {
        button->loadTextureNormal(text(v, "normal", where, has));
        button->loadTexturePressed(text(v, "pressed", where, has));
        button->loadTextureDisabled(text(v, "disabled", where, has));
        for (const char* key : {"enabled", "bright"}) {
            const Value* m = member(v, key);
            if (m && !m->IsBool()) bad(where, std::string("'") + key + "' must be true or false");
            if (!m || !m->IsBool()) continue;
            if (key == std::string_view("enabled"))
                button->setEnabled(m->GetBool());
            else
                button->setBright(m->GetBool());
        }
        fontFields(
            v, where, {"titleFont", "titleFontSize", "titleColor"},
            [&](const std::string& f) { button->setTitleFontName(f); },
            [&](float z) { button->setTitleFontSize(z); }, [&](Color3B c) { button->setTitleColor(c); });
        const std::string title = text(v, "title", where, has);
        if (has) button->setTitleText(title);
    }
    if (auto* label = dynamic_cast<Label*>(&node)) {
        fontFields(
            v, where, {"font", "fontSize", "color"}, [&](const std::string& f) { label->setFontName(f); },
            [&](float z) { label->setFontSize(z); }, [&](Color3B c) { label->setTextColor(c); });
        const std::string align = text(v, "align", where, has);
        if (has) {
            if (align == "left")
                label->setAlignment(TextAlign::Left);
            else if (align == "right")
                label->setAlignment(TextAlign::Right);
            else if (align == "center")
                label->setAlignment(TextAlign::Center);
            else
                bad(where, "'align' must be \"left\", \"center\" or \"right\"");
        }
        Color3B outlineColor = Color3B::black();
        if (const Value* m = member(v, "outlineColor"); m && !layout_json::readColor(*m, outlineColor))
            bad(where, "'outlineColor' must be [r, g, b] in 0..255");
        if (const Value* m = member(v, "outline")) {
            int width = 0;
            if (layout_json::readInt(*m, width, 0, 64))
                label->enableOutline(outlineColor, width);
            else
                bad(where, "'outline' must be an integer in 0..64");
        }
        const std::string str = text(v, "text", where, has);
        if (has) label->setText(str);
    }
}

void Builder::readPin(Node& node, const Value& v, const std::string& where) {
    if (!v.IsObject()) {
        bad(where, "'pin' must be an object");
        return;
    }
    Pin pin;
    std::pair<const char*, std::optional<float>*> edges[] = {
        {"left", &pin.left}, {"right", &pin.right}, {"top", &pin.top}, {"bottom", &pin.bottom}};
    for (auto& [key, slot] : edges) {
        const Value* m = member(v, key);
        if (!m) continue;
        float d = 0;
        if (layout_json::readFloat(*m, d))
            *slot = d;
        else
            bad(where, std::string("pin '") + key + "' must be a number");
    }
    std::pair<const char*, bool*> centres[] = {{"centerX", &pin.centerX}, {"centerY", &pin.centerY}};
    for (auto& [key, slot] : centres) {
        const Value* m = member(v, key);
        if (m && m->IsBool())
            *slot = m->GetBool();
        else if (m)
            bad(where, std::string("pin '") + key + "' must be true or false");
    }
    if (const Value* m = member(v, "stretch")) {
        const std::string_view s =
            m->IsString() ? std::string_view(m->GetString(), m->GetStringLength()) : "";
        pin.stretchWidth = s == "width" || s == "both";
        pin.stretchHeight = s == "height" || s == "both";
        if (!pin.stretchWidth && !pin.stretchHeight)
            bad(where, "pin 'stretch' must be \"width\", \"height\" or \"both\"");
    }
    for (auto it = v.MemberBegin(); it != v.MemberEnd(); ++it) {
        const std::string_view key(it->name.GetString(), it->name.GetStringLength());
        if (!listed({"left", "right", "top", "bottom", "centerX", "centerY", "stretch"}, key))
            bad(where, "unknown pin field '" + std::string(key) + "'");
    }
    if (!pin.empty()) Layout::setPin(node, pin);
}

void Builder::commonFields(Node& node, const std::string& type, const Value& v, const std::string& where) {
    using namespace layout_json;
    if (const Value* m = member(v, "tag")) {
        int tag = 0;
        if (readInt(*m, tag, INT32_MIN, INT32_MAX))
            node.setTag(tag);
        else
            bad(where, "'tag' must be an integer");
    }
    if (const Value* m = member(v, "size")) {
        Vec2 s;
        if (readVec2(*m, s, 0, MAX_COORDINATE)) {
            if (auto* label = dynamic_cast<Label*>(&node))
                label->setDimensions({s.x, s.y});
            else
                node.setContentSize({s.x, s.y});
        } else {
            bad(where, "'size' must be [w, h], not negative");
        }
    }
    if (const Value* m = member(v, "anchor")) {
        Vec2 a;
        if (readVec2(*m, a, -100, 100))
            node.setAnchorPoint(a);
        else
            bad(where, "'anchor' must be [ax, ay]");
    }
    if (const Value* m = member(v, "position")) {
        Vec2 p;
        if (readVec2(*m, p))
            node.setPosition(p);
        else
            bad(where, "'position' must be [x, y]");
    }
    if (const Value* m = member(v, "scale")) {
        float s = 0;
        Vec2 pair;
        if (readFloat(*m, s, -1e4f, 1e4f))
            node.setScale(s);
        else if (readVec2(*m, pair, -1e4f, 1e4f))
            node.setScale(pair.x, pair.y);
        else
            bad(where, "'scale' must be a number or [sx, sy]");
    }
    if (const Value* m = member(v, "rotation")) {
        float r = 0;
        if (readFloat(*m, r))
            node.setRotation(r);
        else
            bad(where, "'rotation' must be a number");
    }
    if (const Value* m = member(v, "opacity")) {
        std::uint8_t o = 255;
        if (readByte(*m, o))
            node.setOpacity(o);
        else
            bad(where, "'opacity' must be a number in 0..255");
    }
    if (const Value* m = member(v, "color"); m && !dynamic_cast<Label*>(&node)) {
        Color3B c;
        if (readColor(*m, c))
            node.setColor(c);
        else
            bad(where, "'color' must be [r, g, b] in 0..255");
    }
    std::pair<const char*, void (Node::*)(bool)> flags[] = {
        {"visible", &Node::setVisible},
        {"cascadeOpacity", &Node::setCascadeOpacityEnabled},
        {"cascadeColor", &Node::setCascadeColorEnabled}};
    for (auto& [key, setter] : flags) {
        const Value* m = member(v, key);
        if (m && m->IsBool())
            (node.*setter)(m->GetBool());
        else if (m)
            bad(where, std::string("'") + key + "' must be true or false");
    }
    if (const Value* m = member(v, "z")) {
        int z = 0;
        if (readInt(*m, z, -1'000'000, 1'000'000))
            node.setLocalZOrder(z);
        else
            bad(where, "'z' must be an integer");
    }
    if (const Value* m = member(v, "pin")) readPin(node, *m, where);

    const TypeInfo* info = nullptr;
    for (const auto& t : TYPES)
        if (type == t.name) info = &t;
    for (auto it = v.MemberBegin(); it != v.MemberEnd(); ++it) {
        const std::string_view key(it->name.GetString(), it->name.GetStringLength());
        if (!listed(COMMON_FIELDS, key) && !(info && listed(info->fields, key)))
            bad(where, "unknown field '" + std::string(key) + "'");
    }
}

NodePtr Builder::build(const Value& v, int depth) {
    if (depth > Layout::MAX_DEPTH) {
        fail("nodes nested deeper than " + std::to_string(Layout::MAX_DEPTH));
        return nullptr;
    }
    if (++count_ > Layout::MAX_NODES) {
        fail("more than " + std::to_string(Layout::MAX_NODES) + " nodes");
        return nullptr;
    }
    bool has = false;
    std::string name = text(v, "name", "a node", has);
    std::string where = has ? "node '" + name + "'" : "a node";
    std::string type = text(v, "type", where, has);
    if (!has) {
        bad(where, "no 'type'; built as a Node");
        type = "Node";
    } else if (std::none_of(std::begin(TYPES), std::end(TYPES),
                            [&](const TypeInfo& t) { return type == t.name; })) {
        bad(where, "unknown type '" + type + "'; built as a Node");
        type = "Node";
    }

    NodePtr node = make(type);
    node->setName(name);
    node->setCascadeOpacityEnabled(true);
    node->setCascadeColorEnabled(true);
    typeFields(*node, type, v, where);
    commonFields(*node, type, v, where);

    if (const Value* children = member(v, "children")) {
        if (!children->IsArray()) {
            bad(where, "'children' must be an array");
            return node;
        }
        for (const Value& c : children->GetArray()) {
            if (!c.IsObject()) {
                bad(where, "a child that is not an object was skipped");
                continue;
            }
            NodePtr child = build(c, depth + 1);
            if (failed_) return nullptr;
            node->addChild(child);
        }
    }
    return node;
}

// The pictures a layout names that are not loaded yet, as files: decoded side by side while the
// tree is built, the first frame of a screen waits for the slowest of them, not for their sum.
void picturesToLoad(const Value& v, std::vector<std::string>& out) {
    if (!v.IsObject()) return;
    for (const char* key : {"texture", "frame"})
        if (const Value* m = member(v, key); m && m->IsString()) {
            const std::string name = m->GetString();
            if (name.empty() || SpriteFrameCache::instance().get(name) ||
                TextureCache::instance().contains(name))
                continue;
            if (std::string full = Files::instance().fullPath(name); !full.empty())
                out.push_back(std::move(full));
        }
    if (const Value* children = member(v, "children"); children && children->IsArray())
        for (const Value& child : children->GetArray())
            picturesToLoad(child, out);
}

NodePtr buildTree(const rapidjson::Document& doc, const std::string& file) {
    const Value* root = member(doc, "root");
    if (!root || !root->IsObject()) {
        Log::error("layout " + file + ": no 'root' node object");
        return nullptr;
    }
    Size design;
    if (const Value* m = member(doc, "size")) {
        Vec2 s;
        if (layout_json::readVec2(*m, s, 0, layout_json::MAX_COORDINATE))
            design = {s.x, s.y};
        else
            Log::error("layout " + file + ": 'size' must be [w, h], not negative");
    }
    std::vector<std::string> pictures;
    picturesToLoad(*root, pictures);
    RenderBackend& renderer = Director::instance().renderer();
    if (pictures.size() > 1) renderer.decodeAhead(pictures);
    Builder builder(file);
    NodePtr node = builder.build(*root, 0);
    renderer.dropDecodedAhead();
    if (builder.failed() || !node) return nullptr;
    if (!member(*root, "size")) node->setContentSize(design);
    Entry& e = Registry::instance().at(*node);
    if (e.pin) Log::error("layout " + file + ": the root's 'pin' is ignored (whoever attaches it places it)");
    e.pin.reset();
    e.layoutRoot = true;
    e.design = design;
    Layout::relayout(*node);
    return node;
}

// ---- parsed files ----------------------------------------------------------------------------

struct Parsed {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type time;
    std::shared_ptr<rapidjson::Document> doc;
    std::shared_ptr<const TimelineData> timeline; // null: the file's timeline is not usable
};

class ParsedFiles {
public:
    static ParsedFiles& instance() {
        return Context::value<ParsedFiles>(Context::Stage::scenes); // parsed afresh after a reset
    }

    // Failures are not kept: a missing or broken file is looked for, and logged, every time.
    // A copy: the document stays alive while a tree is built from it, whatever the cache does.
    std::optional<Parsed> get(const std::string& name) {
        const std::string path = Files::instance().fullPath(name);
        if (path.empty()) {
            Log::error("layout not found: " + name);
            return std::nullopt;
        }
        // A file in an application package has neither: it never changes while the game runs.
        std::error_code ec;
        auto size = std::filesystem::file_size(path, ec);
        if (ec) size = 0;
        auto time = std::filesystem::last_write_time(path, ec);
        if (ec) time = {};
        if (auto it = files_.find(path);
            it != files_.end() && it->second.size == size && it->second.time == time)
            return it->second;

        files_.erase(path);
        const auto text = Files::instance().readResource(path);
        if (!text) {
            Log::error("layout not found: " + name);
            return std::nullopt;
        }
        Parsed p{size, time, std::make_shared<rapidjson::Document>(), nullptr};
        if (!layout_json::parseText(*text, name, *p.doc)) return std::nullopt;
        p.timeline = Timeline::readData(*p.doc, name);
        if (files_.size() >= Layout::MAX_CACHED_FILES) files_.clear(); // far more than the game has
        return files_[path] = std::move(p);
    }

private:
    std::unordered_map<std::string, Parsed> files_;
};

} // namespace

// ---- Layout --------------------------------------------------------------------------------------

NodePtr Layout::load(const std::string& name) {
    rapidjson::Document doc;
    if (!layout_json::readAndParse(name, doc)) return nullptr;
    return buildTree(doc, name);
}

NodePtr Layout::loadFromString(std::string_view json, const std::string& name) {
    rapidjson::Document doc;
    if (!layout_json::parseText(json, name, doc)) return nullptr;
    return buildTree(doc, name);
}

LoadedLayout Layout::loadWithTimeline(const std::string& name) {
    const std::optional<Parsed> parsed = ParsedFiles::instance().get(name);
    if (!parsed) return {};
    LoadedLayout out;
    out.root = buildTree(*parsed->doc, name);
    if (parsed->timeline) out.timeline = std::make_shared<Timeline>(parsed->timeline, name);
    return out;
}

void Layout::applySize(Node& root, Size size) {
    if (!(size.width >= 0) || !(size.height >= 0)) return;
    root.setContentSize(size);
    layoutChildren(root);
}

void Layout::relayout(Node& root) {
    layoutChildren(root);
}

void Layout::setPin(Node& node, const Pin& pin) {
    if (node.weak_from_this().expired()) {
        Log::error("pins need a node owned by a shared pointer ('" + node.name() + "')");
        return;
    }
    Entry& e = Registry::instance().at(node);
    e.pin = pin;
    e.authoredPosition = node.position();
    e.authoredScale = {node.scaleX(), node.scaleY()};
    e.offset = {};
}

std::optional<Pin> Layout::pinOf(const Node& node) {
    const Entry* e = Registry::instance().find(node);
    return e ? e->pin : std::nullopt;
}

Vec2 Layout::pinOffset(const Node& node) {
    const Entry* e = Registry::instance().find(node);
    return e && e->pin ? e->offset : Vec2{};
}

bool Layout::isLayoutRoot(const Node& node) {
    const Entry* e = Registry::instance().find(node);
    return e && e->layoutRoot;
}

Size Layout::designSize(const Node& root) {
    const Entry* e = Registry::instance().find(root);
    return e && e->layoutRoot ? e->design : Size{};
}

} // namespace pf
