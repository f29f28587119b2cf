#include "desktop/state_dump.hpp"

#include "desktop/desktop_host.hpp"
#include "platform/backend/sdl/sdl_audio.hpp"
#include "platform/base/audio.hpp"
#include "platform/base/clock.hpp"
#include "platform/base/http.hpp"
#include "platform/base/kvstore.hpp"
#include "platform/base/open_url.hpp"
#include "platform/scene/director.hpp"
#include "platform/scene/dump_writer.hpp"
#include "platform/scene/sprite.hpp"
#include "platform/scene/widgets.hpp"

namespace desktop {
namespace {

void strings(pf::DumpWriter& out, const std::vector<std::string>& list) {
    out.beginArray();
    for (const auto& s : list)
        out.string(s);
    out.endArray();
}

void hostValue(pf::DumpWriter& out, const pf::HostValue& v) {
    if (const auto* b = std::get_if<bool>(&v))
        out.boolean(*b);
    else if (const auto* i = std::get_if<int>(&v))
        out.integer(*i);
    else if (const auto* s = std::get_if<std::string>(&v))
        out.string(*s);
    else
        out.null();
}

// What the node shows: a label's text, a button's picture and title, a sprite's frame.
void writeContent(pf::DumpWriter& out, const pf::Node& node) {
    if (const auto* label = dynamic_cast<const pf::Label*>(&node)) {
        out.key("text").string(label->text());
    } else if (const auto* button = dynamic_cast<const pf::Button*>(&node)) {
        out.key("frame").string(button->frameName());
        if (const std::string title = button->titleText(); !title.empty()) out.key("text").string(title);
        out.key("enabled").boolean(button->isEnabled());
    } else if (const auto* sprite = dynamic_cast<const pf::Sprite*>(&node)) {
        out.key("frame").string(sprite->frameName());
        if (const auto* bar = dynamic_cast<const pf::LoadingBar*>(&node))
            out.key("percent").number(bar->percent());
    }
}

void writeNodes(pf::DumpWriter& out, const pf::Node& node) {
    if (!node.isVisible()) return;
    if (!node.name().empty()) {
        out.beginObject();
        out.key("name").string(node.name());
        out.key("type").string(nodeType(node));
        const pf::Vec2 p = node.worldPosition();
        out.key("position").point(p.x, p.y);
        writeContent(out, node);
        out.endObject();
    }
    for (const auto& child : node.children())
        writeNodes(out, *child);
}

void writeSounds(pf::DumpWriter& out, const pf::SdlAudio* audio) {
    const pf::AudioRecord& record = pf::Audio::record();
    out.beginObject();
    out.key("effects");
    strings(out, record.effects);
    out.key("music");
    strings(out, record.music);
    out.key("currentMusic").string(record.currentMusic);
    out.key("musicPaused").boolean(record.musicPaused);
    out.key("allPaused").boolean(record.allPaused);
    if (audio) {
        out.key("device").beginObject();
        out.key("open").boolean(audio->isOpen());
        out.key("driver").string(audio->driver());
        out.key("effectsPlayed").integer(audio->effectsPlayed());
        out.key("musicPlayed").integer(audio->musicPlayed());
        out.endObject();
    }
    out.endObject();
}

void writeHost(pf::DumpWriter& out, const DesktopHost& host) {
    out.beginObject();
    out.key("answers").beginObject();
    for (const auto& [query, value] : host.answers())
        out.key(query).boolean(value);
    out.endObject();
    out.key("adsShown");
    strings(out, host.adsShown());
    out.key("leaderboard").beginArray();
    for (int s : host.leaderboard())
        out.integer(s);
    out.endArray();
    out.key("shared");
    strings(out, host.shared());
    out.key("openedUrls");
    strings(out, pf::OpenUrl::opened());
    out.key("callbacks");
    strings(out, host.callbacks());
    out.key("banner").boolean(host.bannerVisible());
    out.key("ad");
    if (const std::string kind = host.adShowing(); kind.empty()) {
        out.null();
    } else {
        out.beginObject();
        out.key("kind").string(kind);
        out.key("secondsLeft").number(host.adSecondsLeft());
        out.endObject();
    }
    out.endObject();
}

} // namespace

std::string nodeType(const pf::Node& node) {
    if (const auto* scene = dynamic_cast<const pf::Scene*>(&node)) return scene->className();
    return node.typeName();
}

std::string stateDump(const DumpSources& sources) {
    pf::Director& director = pf::Director::instance();
    pf::DumpWriter out;
    out.beginObject();
    pf::Scene* running = director.runningScene();
    out.key("scene");
    running ? out.string(running->className()) : out.null();
    out.key("sceneStack").beginArray();
    for (const auto& s : director.sceneStack())
        out.string(s->className());
    out.endArray();
    out.key("screen").beginObject();
    if (running) running->writeDump(out);
    out.endObject();
    out.key("frame").integer(static_cast<long long>(director.frameCount()));
    out.key("clock").integer(pf::Clock::now());
    const pf::Size visible = director.visibleSize();
    out.key("visibleSize").point(visible.width, visible.height);

    out.key("nodes").beginArray();
    if (running) writeNodes(out, *running);
    out.endArray();
    out.key("overlay").beginArray(); // what the desktop host draws over every scene
    for (const auto& child : director.overlay().children())
        writeNodes(out, *child);
    out.endArray();

    out.key("keys").beginObject();
    for (const auto& [key, value] : pf::KeyValueStore::instance().all()) {
        out.key(key);
        if (const auto* b = std::get_if<bool>(&value))
            out.boolean(*b);
        else
            out.integer(std::get<int>(value));
    }
    out.endObject();

    out.key("hostCalls").beginArray();
    if (auto* table = dynamic_cast<pf::NativeHostTable*>(&pf::HostCalls::current())) {
        for (const auto& call : table->calls()) {
            out.beginObject();
            out.key("class").string(call.classPath);
            out.key("method").string(call.method);
            out.key("signature").string(call.signature);
            out.key("args").beginArray();
            for (const auto& a : call.args)
                hostValue(out, a);
            out.endArray();
            out.endObject();
        }
    }
    out.endArray();
    if (sources.host) {
        out.key("host");
        writeHost(out, *sources.host);
    }
    out.key("sounds");
    writeSounds(out, sources.audio);
    out.key("telemetry");
    strings(out, pf::HttpClient::instance().sent());
    out.endObject();
    return out.text() + "\n";
}

} // namespace desktop
