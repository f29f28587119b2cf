#pragma once
// Runs a parsed script against a session: the frames, touches, host answers and files of the
// scripted-run language. Touches of the script are finger 0.

#include "desktop/script.hpp"
#include "desktop/state_dump.hpp"
#include "platform/scene/design_resolution.hpp" // FRAME_INTERVAL

#include <iosfwd>
#include <string>

namespace desktop {

class Recorder;

inline constexpr float FRAME_SECONDS = float(pf::FRAME_INTERVAL); // one fixed game step

// What the script drives: the headless run or the window.
class Session {
public:
    virtual ~Session() = default;
    // One frame of FRAME_SECONDS game time.
    virtual void frame() = 0;
    // The application goes to the background for `seconds` of wall-clock time and comes back.
    virtual void background(double seconds) = 0;
    // Draws the current frame and writes it as PNG.
    virtual bool screenshot(const std::string& path, std::string& error) = 0;
    // The player closed the window: the script stops.
    virtual bool closed() const { return false; }
};

struct RunResult {
    int status = 0;      // 0, or 2 for a bad line, 1 for a line that could not be carried out
    std::string message; // names the line when status is not 0
    bool quit = false;   // the script said `quit`
};

// Whole frames covering `seconds`, rounded to the nearest.
int framesFor(double seconds);

class ScriptRunner {
public:
    // `host` answers `host` lines and shows in dumps; `audio` adds the mixer's side to dumps.
    ScriptRunner(Session& session, DesktopHost* host, const pf::SdlAudio* audio, std::ostream& out)
        : session_(session), host_(host), audio_(audio), out_(out) {}
    // The lines of input that are not touches go to `recorder` as they run.
    void setRecorder(Recorder* recorder) { recorder_ = recorder; }

    // Runs the commands after the start-up lines (the program applied those before the launch).
    RunResult run(const Script& script, const std::string& scriptName);

private:
    // "" when the command ran; else what went wrong, with `status` set.
    std::string execute(const Command& c, int& status, bool& quit);
    std::string tapNode(const std::string& name, int& status);
    std::string dragPiece(const Command& c, int& status);
    void frames(int count);
    void drag(pf::Vec2 from, pf::Vec2 to, double seconds);

    Session& session_;
    DesktopHost* host_;
    const pf::SdlAudio* audio_;
    std::ostream& out_;
    Recorder* recorder_ = nullptr;
};

} // namespace desktop
