#pragma once
// Sprite frames (a rectangle of a texture, by name) and the texture, sprite-frame and animation
// caches. Sheets are JSON: {"texture": "<image beside the sheet, or a resource name>",
// "frames": {"<name>": {"rect": [x, y, w, h]}}} with rect in texture pixels from the top-left.
// A frame may also give "size": [w, h], the size it is drawn at (default the rect's), and
// "placed": [x, y, w, h], where in that box the rect's pixels go (top-left origin; default the
// whole box): a packer trims transparent borders or stores pictures smaller than they are shown.
// A frame's own "texture" (named as the sheet's) puts it in another texture than the sheet's, so a
// sheet may be split into parts that different screens decode.

#include "platform/scene/render.hpp"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace pf {

struct SpriteFrame {
    std::string name;
    TexturePtr texture;
    Rect rect; // texture pixels, origin top-left
    Size originalSize;
    Rect placed; // where `rect` is drawn inside originalSize, top-left origin; empty: all of it

    // Where the rect's pixels go in a box of `box` points, in the box's bottom-left coordinates.
    Rect placedIn(Size box) const;
};
using SpriteFramePtr = std::shared_ptr<SpriteFrame>;

class TextureCache {
public:
    static TextureCache& instance();
    // Loads through the search paths once; null (and a log line) when missing or undecodable.
    TexturePtr get(const std::string& name);
    // The same, but the pixels are decoded only when the texture is first drawn or restored.
    TexturePtr reserve(const std::string& name);
    bool contains(const std::string& name) const { return textures_.count(name) > 0; }
    // Drops the pixels of a cached texture (frames and nodes keep pointing at it) or decodes them
    // again. Unknown names are ignored; restore is false when the texture stays without pixels.
    void release(const std::string& name);
    bool restore(const std::string& name);
    // True when the cached texture holds its pixels (false for an unknown name).
    bool resident(const std::string& name) const;
    void clear() { textures_.clear(); }

private:
    TexturePtr load(const std::string& name, bool deferred);
    std::map<std::string, TexturePtr> textures_;
};

class SpriteFrameCache {
public:
    static SpriteFrameCache& instance();
    // Adds every frame of a sheet; `textureName` overrides the one named inside. False (and a log
    // line) when the sheet or its texture is missing or malformed; frames already added stay.
    bool addSheet(const std::string& sheetName, const std::string& textureName = "");
    // The same from a sheet's text; `sheetName` places a bare texture name and names the sheet in
    // the log.
    bool addSheetFromString(std::string_view text, const std::string& sheetName,
                            const std::string& textureName = "");
    void add(const SpriteFramePtr& frame);
    SpriteFramePtr get(const std::string& name) const; // null when unknown
    bool contains(const std::string& name) const { return frames_.count(name) > 0; }
    std::vector<std::string> names() const;
    void clear() {
        frames_.clear();
        missed_.clear();
    }
    // True the first time a name that is not in the cache is asked for (until clear()).
    bool firstMiss(const std::string& name) { return missed_.insert(name).second; }

private:
    std::map<std::string, SpriteFramePtr> frames_;
    std::set<std::string> missed_;
};

struct Animation {
    std::vector<SpriteFramePtr> frames;
    float delayPerFrame = 1.0f / 15;
    bool restoreOriginalFrame = false;
};
using AnimationPtr = std::shared_ptr<Animation>;

class AnimationCache {
public:
    static AnimationCache& instance();
    void add(const std::string& name, AnimationPtr animation) { animations_[name] = std::move(animation); }
    AnimationPtr get(const std::string& name) const {
        auto it = animations_.find(name);
        return it == animations_.end() ? nullptr : it->second;
    }
    void clear() { animations_.clear(); }

private:
    std::map<std::string, AnimationPtr> animations_;
};

} // namespace pf
