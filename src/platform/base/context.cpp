#include "platform/base/context.hpp"

namespace pf {

Context& Context::instance() {
    static Context* context = new Context(); // never destroyed: accessors may be reached at exit
    return *context;
}

void Context::onReset(Stage stage, std::function<void()> restart) {
    std::lock_guard lock(mutex_);
    entries_.push_back({stage, std::move(restart)});
}

void Context::reset() {
    std::vector<Entry> entries;
    {
        std::lock_guard lock(mutex_);
        entries = entries_;
    }
    // What a restart makes on first use registers itself fresh; it is not reset again here.
    for (Stage stage : {Stage::game, Stage::scenes, Stage::base})
        for (auto it = entries.rbegin(); it != entries.rend(); ++it)
            if (it->stage == stage) it->restart();
}

} // namespace pf
