#include "desktop/script_runner.hpp"

#include "board/script_probe.hpp"
#include "bridge/bridge.hpp"
#include "desktop/desktop_host.hpp"
#include "desktop/finger.hpp"
#include "desktop/recorder.hpp"
#include "platform/base/file_writer.hpp"
#include "platform/base/files.hpp"
#include "platform/base/kvstore.hpp"
#include "platform/base/log.hpp"
#include "platform/base/number_text.hpp"
#include "platform/base/random.hpp"
#include "platform/scene/director.hpp"

#include <cmath>
#include <csignal>
#include <ostream>

namespace desktop {
namespace {

constexpr int BAD_LINE = 2;
constexpr int FAILED_LINE = 1;

pf::TouchDispatcher& touches() {
    return pf::Director::instance().touches();
}

std::string pointText(pf::Vec2 p) {
    return pf::formatFloat(p.x) + ' ' + pf::formatFloat(p.y); // a script can drag exactly there
}

} // namespace

int framesFor(double seconds) {
    return static_cast<int>(std::lround(seconds / FRAME_SECONDS));
}

void ScriptRunner::frames(int count) {
    for (int i = 0; i < count && !session_.closed(); ++i)
        session_.frame();
}

void ScriptRunner::drag(pf::Vec2 from, pf::Vec2 to, double seconds) {
    touches().began(0, from);
    const int steps = std::max(1, framesFor(seconds));
    for (int i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        touches().moved(0, from + (to - from) * t);
        session_.frame();
    }
    touches().ended(0, to);
}

RunResult ScriptRunner::run(const Script& script, const std::string& scriptName) {
    RunResult result;
    if (script.errorLine > 0) {
        result.status = BAD_LINE;
        result.message = scriptName + " line " + std::to_string(script.errorLine) + ": " + script.error;
        return result;
    }
    for (std::size_t i = script.startup; i < script.commands.size(); ++i) {
        const Command& c = script.commands[i];
        if (session_.closed()) break;
        int status = 0;
        std::string error = execute(c, status, result.quit);
        if (!error.empty()) {
            result.status = status;
            result.message = scriptName + " line " + std::to_string(c.line) + ": " + error;
            return result;
        }
        if (result.quit) break;
    }
    return result;
}

std::string ScriptRunner::execute(const Command& c, int& status, bool& quit) {
    const auto& n = c.numbers;
    // Touches reach the recorder as they happen; the other input is these lines themselves.
    const bool input = c.op == Op::Seed || c.op == Op::Host || c.op == Op::Callback || c.op == Op::Key ||
                       c.op == Op::HostCall;
    if (recorder_ && input) recorder_->command(c.text);
    switch (c.op) {
    case Op::Seed:
        pf::Random::seed(static_cast<std::uint32_t>(c.value));
        return "";
    case Op::Wait:
        frames(framesFor(n[0]));
        return "";
    case Op::Down:
        touches().began(0, {float(n[0]), float(n[1])});
        return "";
    case Op::Move:
        touches().moved(0, {float(n[0]), float(n[1])});
        return "";
    case Op::Up:
        touches().ended(0, {float(n[0]), float(n[1])});
        return "";
    case Op::Cancel:
        touches().cancelled(0);
        return "";
    case Op::Tap:
        touches().began(0, {float(n[0]), float(n[1])});
        touches().ended(0, {float(n[0]), float(n[1])});
        return "";
    case Op::Drag:
        drag({float(n[0]), float(n[1])}, {float(n[2]), float(n[3])}, n[4]);
        return "";
    case Op::TapNode:
        return tapNode(c.name, status);
    case Op::Slot:
    case Op::Cell: {
        const std::optional<PlayScreenProbe> probe = PlayScreenProbe::ofRunningScene();
        status = BAD_LINE;
        if (!probe) return "the running scene is not a play screen";
        const int a = int(n[0]);
        auto p = c.op == Op::Slot ? probe->slotWorldPosition(a) : probe->cellWorldPosition(a, int(n[1]));
        if (!p)
            return c.op == Op::Slot ? "no tray slot " + std::to_string(a)
                                    : "no board cell " + std::to_string(a) + " " + std::to_string(int(n[1]));
        status = 0;
        if (c.op == Op::Slot)
            out_ << "slot " << a << ' ' << pointText(*p) << std::endl;
        else
            out_ << "cell " << a << ' ' << int(n[1]) << ' ' << pointText(*p) << std::endl;
        return "";
    }
    case Op::DragPiece:
        return dragPiece(c, status);
    case Op::Host:
        if (!host_ || !host_->setAnswer(c.name, c.flag)) {
            status = BAD_LINE;
            return "the host has no query " + c.name;
        }
        return "";
    case Op::Callback:
        if (host_ ? !host_->deliver(c.name, static_cast<int>(c.value))
                  : !bridge::deliverCallback(c.name, static_cast<int>(c.value))) {
            status = BAD_LINE;
            return "unknown callback " + c.name;
        }
        return "";
    case Op::Background:
        if (recorder_) recorder_->background(n[0]);
        session_.background(n[0]);
        return "";
    case Op::Key:
        if (c.valueIsBool)
            pf::KeyValueStore::instance().setBool(c.name, c.value != 0);
        else
            pf::KeyValueStore::instance().setInt(c.name, static_cast<int>(c.value));
        return "";
    case Op::Screenshot: {
        std::string error;
        if (session_.screenshot(c.name, error)) return "";
        status = FAILED_LINE;
        return error;
    }
    case Op::Dump:
        if (pf::Files::writeAtomically(c.name, stateDump({host_, audio_}))) return "";
        status = FAILED_LINE;
        return "cannot write " + c.name;
    case Op::HostCall:
        findBridgeCall(c.name)->call(); // the parser let only known names through
        return "";
    case Op::Scene:
    case Op::Size:
        return ""; // start-up lines, applied before the launch
    case Op::Stop:
        // The game holds still at this moment of its time, its saves on disk, for a test to kill
        // it there or let it go on (SIGCONT).
        pf::FileWriter::instance().flush();
        pf::Log::write("script: stopped, every save on disk");
        std::raise(SIGSTOP);
        return "";
    case Op::Quit:
        quit = true;
        return "";
    }
    return "";
}

std::string ScriptRunner::tapNode(const std::string& name, int& status) {
    if (tapNamedNode(name)) return "";
    status = BAD_LINE;
    return "no visible node named " + name + " in the running scene or the overlay";
}

std::string ScriptRunner::dragPiece(const Command& c, int& status) {
    status = BAD_LINE;
    const std::optional<PlayScreenProbe> probe = PlayScreenProbe::ofRunningScene();
    if (!probe) return "the running scene is not a play screen";
    const int slot = int(c.numbers[0]), row = int(c.numbers[1]), col = int(c.numbers[2]);
    switch (desktop::dragPiece(session_, *probe, slot, row, col)) {
    case DragResult::NoSlot:
        return "no tray slot " + std::to_string(slot);
    case DragResult::NoCell:
        return "no board cell " + std::to_string(row) + " " + std::to_string(col);
    case DragResult::NoPiece:
        // An empty or locked slot is the screen's answer, not a broken script: say so and go on.
        out_ << "dragpiece " << slot << ": no piece to drag" << std::endl;
        break;
    case DragResult::Released:
        break;
    }
    status = 0;
    return "";
}

} // namespace desktop
