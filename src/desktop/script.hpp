#pragma once
// The scripted-run language: one command a line, '#' starts a comment. The whole file is checked
// before anything runs, so a typo on line 40 costs nothing; an unknown command or a bad argument
// names its line.
//
//   seed N · wait S · down X Y · move X Y · up X Y · cancel · tap X Y · drag X1 Y1 X2 Y2 S
//   tapnode NAME · slot N · cell R C · dragpiece N R C · host NAME VALUE · callback NAME [ARG]
//   background S · key NAME VALUE · hostcall NAME · screenshot FILE · dump FILE · stop · quit
// Start-up lines, before any other command, set the run up as the command line would (and win
// over it): seed N (seeds the launch, as --seed), scene NAME (--scene), size WxH (--size).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace desktop {

enum class Op {
    Seed,
    Wait,
    Down,
    Move,
    Up,
    Cancel,
    Tap,
    Drag,
    TapNode,
    Slot,
    Cell,
    DragPiece,
    Host,
    Callback,
    Background,
    Key,
    HostCall,
    Scene,
    Size,
    Screenshot,
    Dump,
    Stop,
    Quit
};

struct Command {
    int line = 0;
    Op op = Op::Quit;
    std::vector<double> numbers; // coordinates, seconds, indices, in the order written
    std::string name;         // tapnode, host, callback, key, hostcall, scene; the file of screenshot, dump
    bool flag = false;        // host's yes/no answer
    bool hasValue = false;    // callback given an ARG
    std::int64_t value = 0;   // seed; callback's ARG; key's integer (or 0/1 for a bool)
    bool valueIsBool = false; // key written as true/false
    std::string text;         // the line as written, without its comment
};

struct Script {
    std::vector<Command> commands;
    std::size_t startup = 0; // the leading commands that are start-up lines (seed, scene, size)
    int errorLine = 0;       // 0 when the script is good
    std::string error;
};

Script parseScript(std::string_view text);

// The yes/no host queries `host` may set; `callback` takes the names of bridge::hostCallbacks().
const std::vector<std::string>& hostQueries();

// The bridge calls `hostcall` makes as the game would: the host calls that take nothing.
struct BridgeCall {
    const char* name;
    void (*call)();
};
const std::vector<BridgeCall>& bridgeCalls();
const BridgeCall* findBridgeCall(std::string_view name);

} // namespace desktop
