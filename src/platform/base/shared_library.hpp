#pragma once
// A library opened while the game runs rather than when the program starts: the network's and the
// sound's libraries (and everything they bring) cost the first frame nothing. Opened once on the
// game thread and never closed (their own exit handlers run at exit); its functions are looked up
// by name into a table the caller keeps.

#include <cstring>
#include <memory>
#include <string>

namespace pf {

class SharedLibrary {
public:
    explicit SharedLibrary(std::string file) : file_(std::move(file)) {}

    // Opens the file; false when it (or a library it needs) is missing, the reason in error().
    bool open();
    // Looks `name` up into `function`; false when the library has no such function.
    template <class F> bool bind(F& function, const char* name) {
        static_assert(sizeof(F) == sizeof(void*));
        void* address = find(name);
        std::memcpy(&function, &address, sizeof address);
        return address != nullptr;
    }
    const std::string& file() const { return file_; }
    const std::string& error() const { return error_; }

private:
    void* find(const char* name);

    std::string file_;
    std::string error_;
    void* handle_ = nullptr;
};

// The table of functions `Calls` from the library in `file`, each looked up by
// `bindAll(library, table)`; null, with the reason in `error`, when the file or a function is
// missing.
template <class Calls, class BindAll>
std::shared_ptr<const Calls> openCalls(const std::string& file, std::string& error, BindAll bindAll) {
    SharedLibrary library(file);
    auto calls = std::make_shared<Calls>();
    if (library.open() && bindAll(library, *calls)) return calls;
    error = library.error();
    return nullptr;
}

} // namespace pf
