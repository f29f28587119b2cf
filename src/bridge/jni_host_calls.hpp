#pragma once
// Host calls through JNI: static methods of the host's Java classes, called on the calling
// thread's JNIEnv (a thread the VM does not know is attached on first use and detached when it
// ends).
//
// Host classes are looked up once and kept as global references. FindClass on a thread the VM
// did not start sees only the system class loader, so lookups go through the class loader of the
// host classes (the one that loaded the library, captured at install, or one the embedder hands
// in) and fall back to FindClass.
//
// Texts cross as real UTF-8 both ways, converted through UTF-16 (GetStringRegion / NewString):
// JNI's own "UTF" functions use modified UTF-8, which encodes NUL and characters outside the
// Basic Multilingual Plane (emoji) differently.
//
// After every JNI step that can throw, a pending exception is logged with its description and
// cleared; the call then yields the empty result. A missing class or method logs an error line.

#if BLOCKGAME_HAVE_JNI

#include "platform/base/host_calls.hpp"

#include <jni.h>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <tuple>

namespace bridge {

class JniHostCalls : public pf::HostCalls {
public:
    // `classLoader` (any reference kind, may be null): where host classes are looked up. Without
    // one, the loader of the host classes found now through FindClass is used.
    explicit JniHostCalls(JavaVM* vm, jobject classLoader = nullptr);
    // Keeps its global references: at process exit the VM may be gone. release() frees them.
    ~JniHostCalls() override = default;
    JniHostCalls(const JniHostCalls&) = delete;
    JniHostCalls& operator=(const JniHostCalls&) = delete;

    pf::HostValue callStatic(const std::string& classPath, const std::string& method,
                             const std::string& signature, const std::vector<pf::HostValue>& args) override;

    // The calling thread's env, attaching the thread when needed; nullptr when that fails.
    JNIEnv* env();
    // A host class by JNI path ("com/game/ad/AdSDK") as a global reference owned by this object;
    // nullptr (error logged) when the class cannot be found.
    jclass hostClass(JNIEnv* env, const std::string& classPath);
    JavaVM* vm() const { return vm_; }
    // Frees the cached global references (before the library unloads or a new install).
    void release(JNIEnv* env);

private:
    jclass loadClass(JNIEnv* env, const std::string& classPath);
    jmethodID staticMethod(JNIEnv* env, jclass cls, const std::string& classPath, const std::string& method,
                           const std::string& signature);

    JavaVM* vm_;
    jobject classLoader_ = nullptr; // global reference
    jmethodID loadClassMethod_ = nullptr;
    std::mutex cacheMutex_; // guards the caches only, never held across a call into Java
    std::map<std::string, jclass> classes_;
    std::map<std::tuple<std::string, std::string, std::string>, jmethodID> methods_;
};

// Real UTF-8 from a Java string (unpaired surrogates become U+FFFD); "" for null or on failure.
std::string utf8FromJava(JNIEnv* env, jstring text);
// A new local Java string from UTF-8 (malformed bytes become U+FFFD); nullptr on failure.
jstring javaFromUtf8(JNIEnv* env, std::string_view text);

std::string utf8FromUtf16(std::u16string_view text);
std::u16string utf16FromUtf8(std::string_view text);

// Logs and clears a pending exception, naming `what` failed. True when there was one.
bool clearPendingException(JNIEnv* env, const std::string& what);

// Installs JNI host calls on `vm` and registers the native callbacks of the ad host class. Called
// by JNI_OnLoad when a Java application loads the library; an embedder that creates the VM itself
// calls it once (with a class loader when the host classes are not on the system class path).
bool installJni(JavaVM* vm, jobject classLoader = nullptr);

} // namespace bridge

#endif
