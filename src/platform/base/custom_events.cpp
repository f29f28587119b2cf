#include "platform/base/custom_events.hpp"

#include "platform/base/context.hpp"

#include <algorithm>

namespace pf {

CustomEvents& CustomEvents::instance() {
    return Context::own<CustomEvents>(Context::Stage::base, [](CustomEvents& e) { e.removeAll(); });
}

CustomEvents::Id CustomEvents::addListener(const std::string& name, Listener listener) {
    Id id = nextId_++;
    entries_.push_back({id, name, std::move(listener)});
    return id;
}

void CustomEvents::removeListener(Id id) {
    for (auto& e : entries_)
        if (e.id == id) e.removed = true;
    if (dispatchDepth_ == 0) std::erase_if(entries_, [](const Entry& e) { return e.removed; });
}

void CustomEvents::removeAll() {
    for (auto& e : entries_)
        e.removed = true;
    if (dispatchDepth_ == 0) entries_.clear();
}

void CustomEvents::dispatch(const std::string& name, void* userData) {
    CustomEvent event{name, userData};
    // Listeners added during delivery wait for the next event; removed ones are skipped.
    const std::size_t count = entries_.size();
    ++dispatchDepth_;
    for (std::size_t i = 0; i < count; ++i) {
        if (entries_[i].removed || entries_[i].name != name) continue;
        Listener listener = entries_[i].listener; // the vector may grow under the call
        listener(event);
    }
    --dispatchDepth_;
    if (dispatchDepth_ == 0) std::erase_if(entries_, [](const Entry& e) { return e.removed; });
}

std::size_t CustomEvents::listenerCount(const std::string& name) const {
    return static_cast<std::size_t>(std::count_if(
        entries_.begin(), entries_.end(), [&](const Entry& e) { return !e.removed && e.name == name; }));
}

} // namespace pf
