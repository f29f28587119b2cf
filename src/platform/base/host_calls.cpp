/*
 * Routes calls meant for the host application to one installed table, which is made on first use
 * when none is set. The typed helpers go through current() to the virtual callStatic and unpack
 * the variant it returns. The native table records the call, finds a handler by the exact class,
 * method and signature, and checks the answer's type against the signature. A call with no handler
 * or a wrong answer logs an error and gives the signature's empty value.
 */
#include "platform/base/host_calls.hpp"

#include "platform/base/context.hpp"
#include "platform/base/log.hpp"

namespace pf {
namespace {

// Until a program installs its host (and after a reset): a table with no handlers.
struct InstalledHost {
    std::shared_ptr<HostCalls> calls;
};
std::shared_ptr<HostCalls>& installed() {
    std::shared_ptr<HostCalls>& calls = Context::value<InstalledHost>(Context::Stage::base).calls;
    // Checked on every access, so callers can dereference the result even when the slot is empty.
    if (!calls) calls = std::make_shared<NativeHostTable>();
    return calls;
}

std::string describe(const std::string& cls, const std::string& method, const std::string& sig) {
    return cls + "." + method + sig;
}

} // namespace

HostValue emptyResultFor(const std::string& signature) {
    std::size_t close = signature.rfind(')');
    // The return type is what follows the last ')': "(I)Z" gives "Z", hence false. Without a ')'
    // it is empty and the result is monostate, as for "V".
    std::string ret = close == std::string::npos ? std::string() : signature.substr(close + 1);
    if (ret == "Z") return false;
    if (ret == "I") return 0;
    if (ret == "Ljava/lang/String;") return std::string();
    return std::monostate{};
}

HostCalls& HostCalls::current() {
    return *installed();
}

void HostCalls::install(std::shared_ptr<HostCalls> calls) {
    // Null puts back an empty table, so the slot never holds null.
    installed() = calls ? std::move(calls) : std::make_shared<NativeHostTable>();
}

void HostCalls::callVoid(const std::string& cls, const std::string& method, const std::string& sig,
                         const std::vector<HostValue>& args) {
    current().callStatic(cls, method, sig, args);
}

bool HostCalls::callBool(const std::string& cls, const std::string& method, const std::string& sig,
                         const std::vector<HostValue>& args) {
    HostValue v = current().callStatic(cls, method, sig, args);
    const bool* b = std::get_if<bool>(&v);
    // An answer that holds no bool counts as false.
    return b && *b;
}

std::string HostCalls::callString(const std::string& cls, const std::string& method, const std::string& sig,
                                  const std::vector<HostValue>& args) {
    HostValue v = current().callStatic(cls, method, sig, args);
    std::string* s = std::get_if<std::string>(&v);
    return s ? std::move(*s) : std::string();
}

void NativeHostTable::setHandler(const std::string& classPath, const std::string& method,
                                 const std::string& signature, Handler handler) {
    // An empty std::function would throw when called, so it removes the entry instead.
    if (!handler) {
        removeHandler(classPath, method, signature);
        return;
    }
    handlers_[{classPath, method, signature}] = std::move(handler);
}

void NativeHostTable::removeHandler(const std::string& classPath, const std::string& method,
                                    const std::string& signature) {
    handlers_.erase({classPath, method, signature});
}

HostValue NativeHostTable::callStatic(const std::string& classPath, const std::string& method,
                                      const std::string& signature, const std::vector<HostValue>& args) {
    // Kept for the state dump and tests; a long session (a query a frame) must not grow it forever.
    constexpr std::size_t MAX_KEPT = 4096;
    // At 4096 records the oldest 2048 go, so the erase is paid once in 2048 calls.
    if (calls_.size() >= MAX_KEPT) calls_.erase(calls_.begin(), calls_.begin() + MAX_KEPT / 2);
    calls_.push_back({classPath, method, signature, args});
    HostValue empty = emptyResultFor(signature);
    auto it = handlers_.find({classPath, method, signature});
    if (it == handlers_.end()) {
        Log::error("host call failed: " + describe(classPath, method, signature) + " not found");
        return empty;
    }
    // A copy, so a handler may replace or remove itself while it runs.
    Handler handler = it->second;
    HostValue result = handler(args);
    // Compares which alternative is held, not its value: a "()Z" handler must return a bool, a
    // "()V" one monostate.
    if (result.index() != empty.index()) {
        Log::error("host call failed: " + describe(classPath, method, signature) +
                   " answered a value of the wrong type");
        return empty;
    }
    return result;
}

} // namespace pf
