/*
 * Turns the text of a script into a list of commands, or into the first error together with its
 * line number. parseScript cuts the text into lines, drops comments and hands the words of each
 * line to parseArguments, which picks the operation, checks the arguments and fills the Command;
 * checkRanges then bounds the plain numeric ones. The runner leans on these checks: it converts
 * the numbers to float and int, and looks bridge calls up again by name, without testing them a
 * second time.
 */
#include "desktop/script.hpp"

#include "bridge/bridge.hpp"
#include "desktop/app_factory.hpp"
#include "desktop/options.hpp"
#include "platform/base/number_text.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>

namespace desktop {
namespace {

// At 1/60 s a frame, 3600 s makes 216000 frames, well inside the int that framesFor returns.
constexpr double MAX_GAME_SECONDS = 3600;                     // wait, drag: an hour of frames
constexpr double MAX_BACKGROUND_SECONDS = 10.0 * 366 * 86400; // ten years away from the game
constexpr double MAX_COORDINATE = 100000;                     // world units, far off any screen
constexpr double MAX_INDEX = 1000;                            // tray slots and board cells

// What a line made of numbers alone must look like. The count is exact, so `drag` with four or
// with six arguments is refused.
struct CommandShape {
    Op op;
    int numbers;   // real (or integer) arguments
    bool integers; // the numbers must be whole
};

// std::less<> lets find() take a string_view directly, without building a std::string for each
// lookup.
const std::map<std::string, CommandShape, std::less<>>& numericCommands() {
    static const std::map<std::string, CommandShape, std::less<>> table = {
        {"wait", {Op::Wait, 1, false}},
        {"down", {Op::Down, 2, false}},
        {"move", {Op::Move, 2, false}},
        {"up", {Op::Up, 2, false}},
        {"cancel", {Op::Cancel, 0, false}},
        {"tap", {Op::Tap, 2, false}},
        {"drag", {Op::Drag, 5, false}},
        {"slot", {Op::Slot, 1, true}},
        {"cell", {Op::Cell, 2, true}},
        {"dragpiece", {Op::DragPiece, 3, true}},
        {"background", {Op::Background, 1, false}},
        {"stop", {Op::Stop, 0, false}},
        {"quit", {Op::Quit, 0, false}},
    };
    return table;
}

// Splits at runs of blanks and tabs, so no empty word comes out. The words are views into `line`
// and hold only as long as the text behind it. A '\r' is not a separator here: the line must have
// gone through trim first.
std::vector<std::string_view> tokens(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

// '\r' is dropped at the end alone: parseScript splits at '\n', so a file with CRLF line ends
// leaves one there.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

bool parseReal(std::string_view s, double& out) {
    const auto v = pf::parseDouble(s); // exact and the same on every build, unlike from_chars
    if (v) out = *v;
    return v.has_value();
}

// The whole word must be the number: "12x" stops at the x and fails, as do an empty word, a
// leading '+' and a value beyond 64 bits. `out` may already be changed when this returns false.
bool parseInt(std::string_view s, std::int64_t& out) {
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && ptr == s.data() + s.size();
}

bool known(const std::vector<std::string>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::string quoted(std::string_view s) {
    std::string out(1, '"'); // appended, not "\"" + ...: GCC 12 warns falsely on that at -O3
    out.append(s);
    out += '"';
    return out;
}

// Bounds that keep every later conversion (to float, to int, to a frame count) defined.
std::string checkRanges(const Command& c, const std::vector<std::string_view>& args) {
    // The seconds stand last in all three timed commands, hence back(). The argument count was
    // checked before, so for these `numbers` is not empty.
    const bool timed = c.op == Op::Wait || c.op == Op::Background || c.op == Op::Drag;
    const double maxSeconds = c.op == Op::Background ? MAX_BACKGROUND_SECONDS : MAX_GAME_SECONDS;
    if (timed && (c.numbers.back() < 0 || c.numbers.back() > maxSeconds))
        return "bad argument " + quoted(args.back()) + ": seconds must be from 0 to " +
               std::to_string(std::int64_t(maxSeconds));
    const bool indices = c.op == Op::Slot || c.op == Op::Cell || c.op == Op::DragPiece;
    // How many leading numbers are positions or indices: for `drag 10 20 300 400 0.5` the first
    // four, with 0.5 checked as time above; for wait and background none.
    const std::size_t points = c.op == Op::Drag ? 4 : timed ? 0 : c.numbers.size();
    // The limit works on the absolute value, so `slot -1` passes here and is left for the running
    // screen to answer.
    const double limit = indices ? MAX_INDEX : MAX_COORDINATE;
    for (std::size_t i = 0; i < points; ++i)
        if (std::abs(c.numbers[i]) > limit)
            return "bad argument " + quoted(args[i]) + ": out of range (at most " +
                   std::to_string(std::int64_t(limit)) + " either way)";
    return "";
}

// Fills `c` from the words after the command name; the error text when they do not fit.
std::string parseArguments(std::string_view name, const std::vector<std::string_view>& args,
                           std::string_view rest, Command& c) {
    // Gives "" when the count fits, else the message. Each branch calls it before it touches
    // args[0] or args[1], which would otherwise read past the end.
    auto count = [&](std::size_t n) -> std::string {
        if (args.size() == n) return "";
        return quoted(name) + " takes " + std::to_string(n) + " argument" + (n == 1 ? "" : "s") + ", got " +
               std::to_string(args.size());
    };
    if (auto it = numericCommands().find(name); it != numericCommands().end()) {
        c.op = it->second.op;
        if (auto e = count(std::size_t(it->second.numbers)); !e.empty()) return e;
        for (auto a : args) {
            double v = 0;
            std::int64_t whole = 0;
            // Whole numbers go through parseInt, so `slot 1.5` is an error instead of being cut to
            // 1. They are then stored as double like the rest, exactly for any index that
            // checkRanges lets through.
            if (it->second.integers ? !parseInt(a, whole) : !parseReal(a, v))
                return "bad argument " + quoted(a) + ": expected " +
                       (it->second.integers ? "an integer" : "a number");
            c.numbers.push_back(it->second.integers ? double(whole) : v);
        }
        return checkRanges(c, args);
    }
    if (name == "seed") {
        c.op = Op::Seed;
        if (auto e = count(1); !e.empty()) return e;
        // The value is read as 64 bits so that -1 and 4294967296 are seen as out of range rather
        // than wrapped into a valid 32-bit seed.
        if (!parseInt(args[0], c.value) || c.value < 0 || c.value > std::numeric_limits<std::uint32_t>::max())
            return "bad argument " + quoted(args[0]) + ": expected a seed from 0 to 4294967295";
        return "";
    }
    if (name == "tapnode") {
        c.op = Op::TapNode;
        if (auto e = count(1); !e.empty()) return e;
        c.name = args[0];
        return "";
    }
    if (name == "host") {
        c.op = Op::Host;
        if (auto e = count(2); !e.empty()) return e;
        if (!known(hostQueries(), args[0])) return "unknown host query " + quoted(args[0]);
        if (args[1] != "true" && args[1] != "false")
            return "bad argument " + quoted(args[1]) + ": expected true or false";
        c.name = args[0];
        c.flag = args[1] == "true";
        return "";
    }
    if (name == "callback") {
        c.op = Op::Callback;
        if (args.empty() || args.size() > 2) return quoted(name) + " takes a name and at most one argument";
        const bridge::HostCallback* callback = bridge::findHostCallback(args[0]);
        if (!callback) return "unknown callback " + quoted(args[0]);
        c.name = args[0];
        const bool takesArg = callback->takesArgument;
        // Both mismatches end here: an argument that is missing and one the callback does not
        // take. After this line, takesArg also means that args[1] exists.
        if (takesArg != (args.size() == 2))
            return quoted(c.name) + (takesArg ? " needs its integer argument" : " takes no argument");
        if (takesArg && (!parseInt(args[1], c.value) || c.value < std::numeric_limits<std::int32_t>::min() ||
                         c.value > std::numeric_limits<std::int32_t>::max()))
            return "bad argument " + quoted(args[1]) + ": expected a 32-bit integer";
        c.hasValue = takesArg;
        return "";
    }
    if (name == "key") {
        c.op = Op::Key;
        if (auto e = count(2); !e.empty()) return e;
        c.name = args[0];
        // `true` and `1` both give the value 1; valueIsBool keeps them apart, because the runner
        // stores one as a bool and the other as an int. The key's name is not checked against any
        // list.
        if (args[1] == "true" || args[1] == "false") {
            c.valueIsBool = true;
            c.value = args[1] == "true";
        } else if (!parseInt(args[1], c.value) || c.value < std::numeric_limits<std::int32_t>::min() ||
                   c.value > std::numeric_limits<std::int32_t>::max()) {
            return "bad argument " + quoted(args[1]) + ": expected true, false or a 32-bit integer";
        }
        return "";
    }
    if (name == "hostcall") {
        c.op = Op::HostCall;
        if (auto e = count(1); !e.empty()) return e;
        // The runner calls through the result of the same lookup without a null test, so an
        // unknown name has to be stopped here.
        if (!findBridgeCall(args[0])) return "unknown bridge call " + quoted(args[0]);
        c.name = args[0];
        return "";
    }
    if (name == "scene") {
        c.op = Op::Scene;
        if (auto e = count(1); !e.empty()) return e;
        if (!isSceneName(std::string(args[0])))
            return "unknown scene " + quoted(args[0]) + " (one of: " + sceneNames() + ")";
        c.name = args[0];
        return "";
    }
    if (name == "size") {
        c.op = Op::Size;
        if (auto e = count(1); !e.empty()) return e;
        pf::Size size;
        if (!parseFrameSize(std::string(args[0]), size))
            return "bad argument " + quoted(args[0]) + ": expected WxH, from 1x1 to 8192x8192";
        c.numbers = {size.width, size.height};
        return "";
    }
    // No word count is checked: for `dump my runs/a b.txt` the words are three, but `rest` is the
    // whole path. A path cannot hold '#', since parseScript cuts the line there first.
    if (name == "screenshot" || name == "dump") {
        c.op = name == "dump" ? Op::Dump : Op::Screenshot;
        if (rest.empty()) return quoted(name) + " needs a file name";
        c.name = rest; // the rest of the line, so a path may hold spaces
        return "";
    }
    return "unknown command " + quoted(name);
}

} // namespace

const std::vector<std::string>& hostQueries() {
    static const std::vector<std::string> names = {"isLoadingAdReady", "isBackgroundAdReady",
                                                   "isGameOverAdReady", "isRewardedReady", "isAdReady"};
    return names;
}

const std::vector<BridgeCall>& bridgeCalls() {
    static const std::vector<BridgeCall> calls = {
        {"showBanner", &showBanner},           {"showLoadingAd", &showLoadingAd},
        {"showGameOverAd", &showGameOverAd},   {"showBackgroundAd", &showBackgroundAd},
        {"showRewarded", &showRewarded},       {"reloadAds", &reloadAds},
        {"showLeaderBoard", &showLeaderBoard},
    };
    return calls;
}

// The pointer leads into the static table, which is not changed after it is built, so it stays
// valid for the rest of the run.
const BridgeCall* findBridgeCall(std::string_view name) {
    for (const BridgeCall& call : bridgeCalls())
        if (name == call.name) return &call;
    return nullptr;
}

// Stops at the first bad line and returns no commands then, so a caller cannot run the good half
// of a broken script. Names and texts are copied into the Command, so the Script may outlive
// `text`.
Script parseScript(std::string_view text) {
    Script script;
    bool started = false; // a command other than a start-up line was seen
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3); // editors on some systems add it
    int lineNo = 0;
    std::size_t start = 0;
    // `<=` lets an empty text, or the empty piece after a final '\n', take one pass; the breaks on
    // end == text.size() are what end the loop.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNo;
        // "  wait 0.5 # settle" becomes "wait 0.5" after this cut and the trim: the name is
        // `wait`, the one argument "0.5".
        if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        line = trim(line);
        if (line.empty()) {
            if (end == text.size()) break;
            continue;
        }
        auto words = tokens(line);
        const std::string_view name = words.front();
        std::vector<std::string_view> args(words.begin() + 1, words.end());
        Command c;
        c.line = lineNo;
        c.text = line;
        // The trimmed line begins with its name, so cutting name.size() characters leaves exactly
        // what follows it.
        std::string error = parseArguments(name, args, trim(line.substr(name.size())), c);
        if (!error.empty()) {
            script.commands.clear();
            script.errorLine = lineNo;
            script.error = std::move(error);
            return script;
        }
        // `seed` is the one start-up command that may also come later. In `seed 5`, `wait 1`,
        // `seed 6` the first is counted as start-up; the last stays an ordinary command that
        // reseeds when the run reaches it.
        const bool startupLine = c.op == Op::Seed || c.op == Op::Scene || c.op == Op::Size;
        if (!startupLine) started = true;
        if (started && (c.op == Op::Scene || c.op == Op::Size)) {
            script.commands.clear();
            script.errorLine = lineNo;
            script.error = quoted(name) + " is a start-up line: it must come before every other command";
            return script;
        }
        // The count is also the index of the first command to run, as start-up lines can only lead
        // the list.
        if (!started) ++script.startup;
        script.commands.push_back(std::move(c));
        if (end == text.size()) break;
    }
    return script;
}

} // namespace desktop
