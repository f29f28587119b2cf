#include "platform/scene/sprite_frame.hpp"

#include "platform/base/bounded_json.hpp"
#include "platform/base/context.hpp"
#include "platform/base/files.hpp"
#include "platform/base/log.hpp"
#include "platform/scene/director.hpp"

#include <rapidjson/document.h>

namespace pf {

Rect SpriteFrame::placedIn(Size box) const {
    if (placed.size.width <= 0 || placed.size.height <= 0 || originalSize.width <= 0 ||
        originalSize.height <= 0)
        return {0, 0, box.width, box.height};
    const float sx = box.width / originalSize.width, sy = box.height / originalSize.height;
    return {placed.minX() * sx, (originalSize.height - placed.maxY()) * sy, placed.size.width * sx,
            placed.size.height * sy};
}

TextureCache& TextureCache::instance() {
    return Context::own<TextureCache>(Context::Stage::scenes, [](TextureCache& c) { c.clear(); });
}

TexturePtr TextureCache::get(const std::string& name) {
    return load(name, false);
}

TexturePtr TextureCache::reserve(const std::string& name) {
    return load(name, true);
}

TexturePtr TextureCache::load(const std::string& name, bool deferred) {
    if (auto it = textures_.find(name); it != textures_.end()) return it->second;
    const std::string full = Files::instance().fullPath(name);
    if (full.empty()) {
        Log::error("texture not found: " + name);
        return nullptr;
    }
    RenderBackend& renderer = Director::instance().renderer();
    TexturePtr texture = deferred ? renderer.loadTextureDeferred(full) : renderer.loadTexture(full);
    if (!texture) {
        Log::error("texture could not be decoded: " + name);
        return nullptr;
    }
    texture->path = name;
    textures_[name] = texture;
    return texture;
}

void TextureCache::release(const std::string& name) {
    if (auto it = textures_.find(name); it != textures_.end() && it->second->resident())
        Director::instance().renderer().releasePixels(*it->second);
}

bool TextureCache::restore(const std::string& name) {
    auto it = textures_.find(name);
    if (it == textures_.end()) return false;
    return it->second->resident() || Director::instance().renderer().restorePixels(*it->second);
}

bool TextureCache::resident(const std::string& name) const {
    auto it = textures_.find(name);
    return it != textures_.end() && it->second->resident();
}

SpriteFrameCache& SpriteFrameCache::instance() {
    return Context::own<SpriteFrameCache>(Context::Stage::scenes, [](SpriteFrameCache& c) { c.clear(); });
}

namespace {

std::string directoryOf(const std::string& name) {
    auto slash = name.find_last_of('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

// A rectangle that lies inside a texture of this size; anything else would draw from outside it.
bool readRect(const rapidjson::Value& v, const Texture& texture, Rect& out) {
    if (!v.IsArray() || v.Size() != 4) return false;
    double n[4];
    for (rapidjson::SizeType i = 0; i < 4; ++i) {
        if (!v[i].IsNumber()) return false;
        n[i] = v[i].GetDouble();
    }
    if (n[0] < 0 || n[1] < 0 || n[2] < 0 || n[3] < 0) return false;
    if (n[0] + n[2] > texture.width || n[1] + n[3] > texture.height) return false;
    out = {float(n[0]), float(n[1]), float(n[2]), float(n[3])};
    return true;
}

// Two or four numbers, none negative.
bool readNumbers(const rapidjson::Value& v, rapidjson::SizeType count, double* out) {
    if (!v.IsArray() || v.Size() != count) return false;
    for (rapidjson::SizeType i = 0; i < count; ++i) {
        if (!v[i].IsNumber()) return false;
        out[i] = v[i].GetDouble();
        if (!(out[i] >= 0 && out[i] < 1e6)) return false;
    }
    return true;
}

// The optional drawn size and placement; false when present but unusable.
bool readPlacement(const rapidjson::Value& v, SpriteFrame& frame) {
    frame.originalSize = frame.rect.size;
    if (const auto size = v.FindMember("size"); size != v.MemberEnd()) {
        double n[2];
        if (!readNumbers(size->value, 2, n) || n[0] <= 0 || n[1] <= 0) return false;
        frame.originalSize = {float(n[0]), float(n[1])};
    }
    if (const auto placed = v.FindMember("placed"); placed != v.MemberEnd()) {
        double n[4];
        if (!readNumbers(placed->value, 4, n) || n[2] <= 0 || n[3] <= 0 ||
            n[0] + n[2] > frame.originalSize.width || n[1] + n[3] > frame.originalSize.height)
            return false;
        frame.placed = {float(n[0]), float(n[1]), float(n[2]), float(n[3])};
    } else if (frame.originalSize != frame.rect.size) {
        frame.placed = {0, 0, frame.originalSize.width, frame.originalSize.height};
    }
    return true;
}

} // namespace

bool SpriteFrameCache::addSheet(const std::string& sheetName, const std::string& textureName) {
    auto text = Files::instance().read(sheetName);
    if (!text) {
        Log::error("sprite sheet not found: " + sheetName);
        return false;
    }
    return addSheetFromString(*text, sheetName, textureName);
}

bool SpriteFrameCache::addSheetFromString(std::string_view text, const std::string& sheetName,
                                          const std::string& textureName) {
    rapidjson::Document doc;
    std::string why;
    if (!json::parseBounded(text, doc, why)) {
        Log::error("sprite sheet malformed: " + sheetName + ": " + why);
        return false;
    }
    if (!doc.IsObject() || !doc.HasMember("frames") || !doc["frames"].IsObject()) {
        Log::error("sprite sheet malformed: " + sheetName + ": no \"frames\" object");
        return false;
    }
    std::string texName = textureName;
    if (texName.empty()) {
        if (!doc.HasMember("texture") || !doc["texture"].IsString()) {
            Log::error("sprite sheet names no texture: " + sheetName);
            return false;
        }
        texName = doc["texture"].GetString();
        // A bare file name sits beside the sheet.
        if (texName.find('/') == std::string::npos) texName = directoryOf(sheetName) + texName;
    }
    TexturePtr sheetTexture = TextureCache::instance().get(texName);
    if (!sheetTexture) return false;
    for (auto it = doc["frames"].MemberBegin(); it != doc["frames"].MemberEnd(); ++it) {
        // A frame may lie in a texture of its own (a part of the sheet that one screen shows).
        TexturePtr texture = sheetTexture;
        if (it->value.IsObject())
            if (const auto own = it->value.FindMember("texture"); own != it->value.MemberEnd()) {
                std::string ownName = own->value.IsString() ? own->value.GetString() : "";
                if (!ownName.empty() && ownName.find('/') == std::string::npos)
                    ownName = directoryOf(sheetName) + ownName;
                texture = ownName.empty() ? nullptr : TextureCache::instance().get(ownName);
            }
        Rect rect;
        if (!texture || !it->value.IsObject() || !it->value.HasMember("rect") ||
            !readRect(it->value["rect"], *texture, rect)) {
            Log::error("sprite sheet " + sheetName + ": bad frame " + it->name.GetString());
            continue;
        }
        auto frame = std::make_shared<SpriteFrame>();
        frame->name = it->name.GetString();
        frame->texture = texture;
        frame->rect = rect;
        if (!readPlacement(it->value, *frame)) {
            Log::error("sprite sheet " + sheetName + ": bad size or placement of frame " +
                       it->name.GetString());
            continue;
        }
        frames_[frame->name] = std::move(frame);
    }
    return true;
}

void SpriteFrameCache::add(const SpriteFramePtr& frame) {
    if (frame) frames_[frame->name] = frame;
}

SpriteFramePtr SpriteFrameCache::get(const std::string& name) const {
    auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : it->second;
}

std::vector<std::string> SpriteFrameCache::names() const {
    std::vector<std::string> out;
    for (const auto& [name, frame] : frames_)
        out.push_back(name);
    return out;
}

AnimationCache& AnimationCache::instance() {
    return Context::own<AnimationCache>(Context::Stage::scenes, [](AnimationCache& c) { c.clear(); });
}

} // namespace pf
