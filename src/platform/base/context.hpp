#pragma once
// The one context of a run: every service the game reaches through an instance() or getInstance()
// is kept here, and reset() starts them all afresh at once: between tests, when the desktop program
// shuts down, when a phone activity is re-created in a process that lives on, when a browser tab
// restarts the game.
//
// The context sits at the bottom of the stack, so it cannot name what the rooms above keep. Each
// room registers instead: its accessor asks the context for its state the first time it is used
// and says how that state starts afresh.
//
//     Director& Director::instance() {
//         return Context::own<Director>(Context::Stage::scenes, [](Director& d) { d.reset(); });
//     }
//     bool& BaseScene::loadingShowed() {              // false again after reset()
//         return pf::Context::value<LoadingAdFlag>(pf::Context::Stage::game).shown;
//     }
//
// A room that holds something no accessor of this kind can hold (a worker thread that must outlive
// the exit, say) registers a function with onReset(). reset() runs the rooms above the platform
// first (their screens, flags and hooks let go), then the scenes (the director drops its screens,
// whose saves land), then the base services (file writer, store, HTTP, events, the installed host,
// audio, clock); within a stage the last registered goes first.

#include <functional>
#include <mutex>
#include <vector>

namespace pf {

class Context {
public:
    enum class Stage { game, scenes, base };

    static Context& instance();

    // The T of this run, made on first use, kept until the process ends; reset() hands it to `restart`.
    // One call site per T: its accessor.
    template <class T> static T& own(Stage stage, void (*restart)(T&)) {
        static T object;
        static const bool added = (instance().onReset(stage, [restart] { restart(object); }), true);
        (void)added;
        return object;
    }
    // State that starts afresh as a new T{}.
    template <class T> static T& value(Stage stage) {
        return own<T>(stage, [](T& state) { state = T{}; });
    }
    // A T made on first use and deleted by reset(), the next use making a new one; never deleted at
    // exit, as late host callbacks may still reach it then.
    template <class T> static T& remade(Stage stage) {
        T*& object = own<Made<T>>(stage, &Made<T>::drop).object;
        if (!object) object = new T();
        return *object;
    }
    // Deletes the remade T now; the next remade<T>() makes a new one.
    template <class T> static void drop(Stage stage) { Made<T>::drop(own<Made<T>>(stage, &Made<T>::drop)); }

    void onReset(Stage stage, std::function<void()> restart);
    // Everything registered starts afresh, in the order above. Safe to call at any time on the game
    // thread, also before anything was made.
    void reset();

private:
    Context() = default;
    template <class T> struct Made {
        T* object = nullptr;
        static void drop(Made& made) {
            delete made.object;
            made.object = nullptr;
        }
    };
    struct Entry {
        Stage stage;
        std::function<void()> restart;
    };
    std::mutex mutex_; // accessors may be first used off the game thread (the file writer, HTTP)
    std::vector<Entry> entries_;
};

} // namespace pf
