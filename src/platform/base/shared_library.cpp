#include "platform/base/shared_library.hpp"

#include <dlfcn.h>

namespace pf {

bool SharedLibrary::open() {
    if (handle_) return true;
    // Every function at once: a missing one shows here, not in the middle of a frame.
    handle_ = dlopen(file_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* why = dlerror();
        error_ = why ? why : "cannot be opened";
    }
    return handle_ != nullptr;
}

void* SharedLibrary::find(const char* name) {
    if (!handle_) return nullptr;
    dlerror();
    void* address = dlsym(handle_, name);
    if (!address) error_ = file_ + " has no " + name;
    return address;
}

} // namespace pf
