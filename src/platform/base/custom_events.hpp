#pragma once
// Custom events by name with a payload pointer, delivered synchronously: every listener of the
// name has run when dispatch() returns. Listeners may add or remove listeners while being called.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pf {

struct CustomEvent {
    std::string name;
    void* userData = nullptr; // valid only while the event is delivered
};

class CustomEvents {
public:
    using Listener = std::function<void(CustomEvent&)>;
    using Id = std::uint64_t;

    static CustomEvents& instance();

    Id addListener(const std::string& name, Listener listener);
    void removeListener(Id id);
    void removeAll();
    void dispatch(const std::string& name, void* userData = nullptr);
    std::size_t listenerCount(const std::string& name) const;

private:
    struct Entry {
        Id id;
        std::string name;
        Listener listener;
        bool removed = false;
    };
    std::vector<Entry> entries_;
    Id nextId_ = 1;
    int dispatchDepth_ = 0;
};

} // namespace pf
