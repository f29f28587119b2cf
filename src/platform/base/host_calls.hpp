#pragma once
// Calls into the host application: a static method of a host class, named by its JNI class path,
// method name and JNI signature. Two implementations sit behind this one interface: real JNI
// (src/bridge, when a Java VM is present) and a table of native handlers (desktop host, tests).
// A missing class or method writes an error line to the log and yields nothing, false or "".

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

namespace pf {

// What crosses the boundary: nothing (void), a bool (Z), an int (I) or a text (Ljava/lang/String;).
using HostValue = std::variant<std::monostate, bool, int, std::string>;

struct HostCall {
    std::string classPath;
    std::string method;
    std::string signature;
    std::vector<HostValue> args;
};

class HostCalls {
public:
    virtual ~HostCalls() = default;
    // The result's type follows the signature's return type: V → monostate, Z → bool,
    // I → int, Ljava/lang/String; → string. Failures give the empty value of that type.
    virtual HostValue callStatic(const std::string& classPath, const std::string& method,
                                 const std::string& signature, const std::vector<HostValue>& args) = 0;

    // The installed implementation (a NativeHostTable with no handlers until one is set).
    static HostCalls& current();
    static void install(std::shared_ptr<HostCalls> calls);

    // Typed helpers over callStatic.
    static void callVoid(const std::string& cls, const std::string& method, const std::string& sig,
                         const std::vector<HostValue>& args = {});
    static bool callBool(const std::string& cls, const std::string& method, const std::string& sig,
                         const std::vector<HostValue>& args = {});
    static std::string callString(const std::string& cls, const std::string& method, const std::string& sig,
                                  const std::vector<HostValue>& args = {});
};

// The empty result for a JNI signature's return type ("()Z" → false, "()V" → monostate, ...).
HostValue emptyResultFor(const std::string& signature);

// Host calls answered by C++ handlers registered per (class, method, signature). Every call is
// recorded, handled or not (the newest few thousand are kept). An unhandled call logs an error and yields the
// empty result.
class NativeHostTable : public HostCalls {
public:
    using Handler = std::function<HostValue(const std::vector<HostValue>& args)>;

    void setHandler(const std::string& classPath, const std::string& method, const std::string& signature,
                    Handler handler);
    void removeHandler(const std::string& classPath, const std::string& method, const std::string& signature);
    HostValue callStatic(const std::string& classPath, const std::string& method,
                         const std::string& signature, const std::vector<HostValue>& args) override;

    const std::vector<HostCall>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }

private:
    std::map<std::tuple<std::string, std::string, std::string>, Handler> handlers_;
    std::vector<HostCall> calls_;
};

} // namespace pf
