// Host calls over JNI, in order:
//   helpers          thread attachment, JNI signature parsing and argument checks, the text of a
//                    Java exception, UTF-8 <-> UTF-16 (Java's strings), pending-exception clearing
//   JniHostCalls     the VM and class loader kept, the env per thread, class and static-method
//                    lookup (cached), one static call with its arguments and result
//   installJni       the native callbacks registered on the ad class, the host calls installed,
//                    telemetry's identity provider installed
//   JNI_OnLoad / JNI_OnUnload
#include "bridge/jni_host_calls.hpp"

#if BLOCKGAME_HAVE_JNI

#include "bridge/bridge.hpp"
#include "bridge/jni_callbacks.hpp"
#include "platform/base/log.hpp"

#include <optional>
#include <vector>

namespace bridge {
namespace {

constexpr jint JNI_VERSION = JNI_VERSION_1_6;
constexpr jint LOCAL_FRAME_CAPACITY = 16; // a call holds a few arguments, a result, an exception
// Stands in for text that cannot be converted, in both directions, so a bad character never makes
// a whole conversion fail.
constexpr char32_t REPLACEMENT = 0xFFFD;
constexpr std::string_view STRING_TYPE = "Ljava/lang/String;";

// Detaches, when the thread ends, a thread this layer attached to the VM.
struct ThreadAttachment {
    // Stays null on threads the VM already knew, so their attachment is left alone when they end.
    JavaVM* vm = nullptr;
    ~ThreadAttachment() {
        if (vm) vm->DetachCurrentThread();
    }
};
// One per thread, destroyed on that thread as it ends; this matters because DetachCurrentThread
// acts on the calling thread.
thread_local ThreadAttachment attachment;

// The value types that cross: 'Z' bool, 'I' int, 'S' String, 'V' nothing (result only).
struct Signature {
    std::vector<char> params;
    char result = 'V';
};

// "(ILjava/lang/String;)V" gives params I, S and result V. Any other type, such as a long, an
// array or another class, gives nullopt, and callStatic then refuses the call before JNI sees it.
std::optional<Signature> parseSignature(std::string_view sig) {
    // Starts behind the opening parenthesis, which is checked before the first read.
    std::size_t i = 1;
    auto readType = [&](char& out) {
        if (i >= sig.size()) return false;
        if (sig[i] == 'Z' || sig[i] == 'I' || sig[i] == 'V') {
            out = sig[i++];
            return true;
        }
        if (sig.substr(i, STRING_TYPE.size()) == STRING_TYPE) {
            out = 'S';
            i += STRING_TYPE.size();
            return true;
        }
        return false;
    };
    if (sig.empty() || sig[0] != '(') return std::nullopt;
    Signature parsed;
    while (i < sig.size() && sig[i] != ')') {
        char type = 0;
        // V is readable as a type but valid only as the result, so "(V)V" is refused.
        if (!readType(type) || type == 'V') return std::nullopt;
        parsed.params.push_back(type);
    }
    // The text ended before a closing parenthesis.
    if (i >= sig.size()) return std::nullopt;
    ++i; // ')'
    // The result type must use up the rest of the text; trailing characters make the signature
    // invalid.
    if (!readType(parsed.result) || i != sig.size()) return std::nullopt;
    return parsed;
}

// Types must match exactly, with no conversion: a bool for an 'I' parameter is refused. invoke()
// relies on this, since std::get throws on the wrong alternative.
bool argumentsMatch(const Signature& sig, const std::vector<pf::HostValue>& args) {
    if (args.size() != sig.params.size()) return false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const char type = sig.params[i];
        if ((type == 'Z' && !std::holds_alternative<bool>(args[i])) ||
            (type == 'I' && !std::holds_alternative<int>(args[i])) ||
            (type == 'S' && !std::holds_alternative<std::string>(args[i])))
            return false;
    }
    return true;
}

// Throwable.toString() of a pending exception, cleared on the way; never throws further.
std::string describeThrowable(JNIEnv* env, jthrowable error) {
    // Fallback for when the lookup fails, toString() itself throws or it returns null. The caller
    // must have cleared the exception already, because FindClass may not be called while one is
    // pending.
    std::string text = "an exception";
    jclass throwable = env->FindClass("java/lang/Throwable");
    if (env->ExceptionCheck() || !throwable) {
        env->ExceptionClear();
        return text;
    }
    jmethodID toString = env->GetMethodID(throwable, "toString", "()Ljava/lang/String;");
    if (env->ExceptionCheck() || !toString) {
        env->ExceptionClear();
    } else {
        // This runs Java code that can throw in its turn, so the result is looked at only after
        // the exception check.
        auto description = static_cast<jstring>(env->CallObjectMethod(error, toString));
        if (env->ExceptionCheck()) {
            env->ExceptionClear();
        } else if (description) {
            text = utf8FromJava(env, description);
            env->DeleteLocalRef(description);
        }
    }
    env->DeleteLocalRef(throwable);
    return text;
}

// Picks the shortest form by range. U+20AC takes three bytes: 0xE0 | 2, 0x80 | 0x02 and 0x80 |
// 0x2C, that is E2 82 AC.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// One code point from UTF-8 at `i`, advancing past it; malformed input yields U+FFFD and skips
// one byte (overlong forms, surrogates and values past U+10FFFF count as malformed).
char32_t decodeUtf8(std::string_view text, std::size_t& i) {
    // `i` must be below the text's size. It moves past the lead byte before any check, so every
    // failure still makes progress and the caller's loop ends.
    const auto lead = static_cast<unsigned char>(text[i++]);
    if (lead < 0x80) return lead;
    int extra = 0;
    char32_t cp = 0;
    // The smallest value that needs this length. The bytes C0 80 decode to 0, below 0x80, and are
    // rejected as overlong.
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, cp = lead & 0x07, minimum = 0x10000;
    } else {
        // A continuation byte without a lead, or a byte from 0xF8 up, which starts no valid
        // sequence.
        return REPLACEMENT;
    }
    // The sequence runs past the end. A text ending in E2 82 yields two replacement characters,
    // one for each byte, as the second is then read as a lead of its own.
    if (i + extra > text.size()) return REPLACEMENT;
    for (int k = 0; k < extra; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) return REPLACEMENT;
        cp = (cp << 6) | (next & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return REPLACEMENT;
    // Continuation bytes are skipped only once the whole sequence has proved valid; after a
    // failure they are decoded again one by one.
    i += extra;
    return cp;
}

// Log text such as "com/game/ad/AdSDK.reloadAds()V".
std::string describeCall(const std::string& classPath, const std::string& method,
                         const std::string& signature) {
    return classPath + "." + method + signature;
}

// Converts the arguments, calls the method and converts its result; `empty` on an exception.
pf::HostValue invoke(JNIEnv* e, jclass cls, jmethodID id, const Signature& sig,
                     const std::vector<pf::HostValue>& args, const std::string& what,
                     const pf::HostValue& empty) {
    // One jvalue per argument in signature order, the array form that the CallStatic...MethodA
    // functions take.
    std::vector<jvalue> values(args.size());
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (sig.params[i] == 'Z') {
            values[i].z = std::get<bool>(args[i]) ? JNI_TRUE : JNI_FALSE;
        } else if (sig.params[i] == 'I') {
            values[i].i = std::get<int>(args[i]);
        } else {
            values[i].l = javaFromUtf8(e, std::get<std::string>(args[i]));
            // javaFromUtf8 has already logged and cleared the exception. Strings made for earlier
            // arguments are freed when callStatic pops its local frame.
            if (!values[i].l) return empty;
        }
    }
    // The call function must fit the declared result type. In each case the exception check comes
    // before the answer is used, because a JNI result means nothing while an exception is pending.
    switch (sig.result) {
    case 'Z': {
        const jboolean answer = e->CallStaticBooleanMethodA(cls, id, values.data());
        if (clearPendingException(e, what)) return empty;
        return answer != JNI_FALSE;
    }
    case 'I': {
        const jint answer = e->CallStaticIntMethodA(cls, id, values.data());
        if (clearPendingException(e, what)) return empty;
        return static_cast<int>(answer);
    }
    case 'S': {
        auto answer = static_cast<jstring>(e->CallStaticObjectMethodA(cls, id, values.data()));
        if (clearPendingException(e, what)) return empty;
        // A null Java string becomes an empty text here, so the game cannot tell the two apart.
        return utf8FromJava(e, answer);
    }
    default:
        e->CallStaticVoidMethodA(cls, id, values.data());
        clearPendingException(e, what);
        return empty;
    }
}

} // namespace

std::string utf8FromUtf16(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        // A high surrogate followed by a low one forms a single code point: D83D DE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
            // The low half is used up too; otherwise the next round would see it as a lone
            // surrogate.
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            appendUtf8(out, REPLACEMENT); // a surrogate without its partner
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

std::u16string utf16FromUtf8(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    // No increment here: decodeUtf8 moves `i` by at least one byte each time.
    for (std::size_t i = 0; i < text.size();) {
        const char32_t cp = decodeUtf8(text, i);
        if (cp >= 0x10000) {
            // Splits the 20 bits above 0x10000 into two halves of ten. For U+1F600 the rest is
            // 0xF600, giving D800 + 0x3D and DC00 + 0x200.
            out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

// Works on UTF-16 units because JNI's own UTF functions use modified UTF-8, which encodes
// characters above U+FFFF as surrogate pairs. Null, or an exception on the way, gives an empty
// string.
std::string utf8FromJava(JNIEnv* env, jstring text) {
    if (!text) return {};
    const jsize length = env->GetStringLength(text);
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        return {};
    }
    std::u16string units(static_cast<std::size_t>(length), u'\0');
    static_assert(sizeof(jchar) == sizeof(char16_t));
    // Copies the units into our own buffer, so there is no borrowed pointer to release.
    if (length > 0) env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(units.data()));
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        return {};
    }
    return utf8FromUtf16(units);
}

// Returns a local reference that belongs to the current JNI frame, or nullptr after logging when
// the string cannot be made.
jstring javaFromUtf8(JNIEnv* env, std::string_view text) {
    const std::u16string units = utf16FromUtf8(text);
    jstring result =
        env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
    if (clearPendingException(env, "making a Java string")) return nullptr;
    return result;
}

// Call it after each JNI call that can throw. True means there was an exception, so that call's
// result must not be used.
bool clearPendingException(JNIEnv* env, const std::string& what) {
    if (!env->ExceptionCheck()) return false;
    // Fetched before clearing, which would lose it, and cleared before describing, because
    // describeThrowable makes JNI calls of its own.
    jthrowable error = env->ExceptionOccurred();
    env->ExceptionClear();
    std::string description = describeThrowable(env, error);
    env->DeleteLocalRef(error);
    pf::Log::error("host call failed: " + what + " threw " + description);
    return true;
}

// Failures here are not fatal: without a loader or its loadClass method, loadClass() falls back to
// FindClass.
JniHostCalls::JniHostCalls(JavaVM* vm, jobject classLoader) : vm_(vm) {
    JNIEnv* e = env();
    if (!e) return;
    jclass loaderClass = e->FindClass("java/lang/ClassLoader");
    if (!clearPendingException(e, "finding java.lang.ClassLoader") && loaderClass) {
        loadClassMethod_ = e->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
        if (clearPendingException(e, "finding ClassLoader.loadClass")) loadClassMethod_ = nullptr;
        e->DeleteLocalRef(loaderClass);
    }
    if (classLoader) {
        // The caller's reference may be local and end with its call; a global one stays valid on
        // every thread until release().
        classLoader_ = e->NewGlobalRef(classLoader);
        return;
    }
    // Here FindClass still sees the loader of the library's caller; keep that loader for lookups
    // from other threads, where FindClass would only see the system class loader.
    for (const char* path : {className_appActivity, className_adSDK}) {
        // No loader is kept yet, so this lookup goes through FindClass. The class found is also
        // cached for later calls.
        jclass cls = hostClass(e, path);
        if (!cls) continue;
        // The class of a class object is java.lang.Class, where getClassLoader is declared.
        jclass classClass = e->GetObjectClass(cls);
        jmethodID getLoader = e->GetMethodID(classClass, "getClassLoader", "()Ljava/lang/ClassLoader;");
        if (!clearPendingException(e, "finding Class.getClassLoader") && getLoader) {
            jobject loader = e->CallObjectMethod(cls, getLoader);
            if (!clearPendingException(e, "asking a host class for its loader") && loader) {
                classLoader_ = e->NewGlobalRef(loader);
                e->DeleteLocalRef(loader);
            }
        }
        e->DeleteLocalRef(classClass);
        // The first host class found settles it; the ad class is tried only when the activity
        // class is missing.
        break;
    }
}

// Drops the global references, which would otherwise keep the classes and the loader alive. Method
// ids go with their classes, since an id is valid only while its class stays loaded. `e` must
// belong to the calling thread.
void JniHostCalls::release(JNIEnv* e) {
    std::lock_guard lock(cacheMutex_);
    for (auto& [path, cls] : classes_)
        e->DeleteGlobalRef(cls);
    classes_.clear();
    methods_.clear();
    if (classLoader_) e->DeleteGlobalRef(classLoader_);
    classLoader_ = nullptr;
}

// Asked for again on each use, since a JNIEnv is valid only on its own thread. A thread the VM
// already knows gets its env directly; a detached one is attached and marked, so that
// ThreadAttachment detaches it at its end.
JNIEnv* JniHostCalls::env() {
    JNIEnv* e = nullptr;
    const jint status = vm_->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION);
    if (status == JNI_OK) return e;
    if (status == JNI_EDETACHED &&
        vm_->AttachCurrentThread(reinterpret_cast<void**>(&e), nullptr) == JNI_OK) {
        attachment.vm = vm_;
        return e;
    }
    pf::Log::error("JNI: no environment for this thread");
    return nullptr;
}

// Returns a local reference, or nullptr when the class is missing. The two routes want different
// names: ClassLoader.loadClass takes "com.game.ad.AdSDK", FindClass takes "com/game/ad/AdSDK".
jclass JniHostCalls::loadClass(JNIEnv* e, const std::string& classPath) {
    if (classLoader_ && loadClassMethod_) {
        std::string dotted = classPath;
        for (char& c : dotted)
            if (c == '/') c = '.';
        jstring name = javaFromUtf8(e, dotted);
        if (!name) return nullptr;
        auto cls = static_cast<jclass>(e->CallObjectMethod(classLoader_, loadClassMethod_, name));
        // Noted before clearing, because the returned value cannot be relied on after an
        // exception.
        const bool missing = e->ExceptionCheck();
        e->ExceptionClear(); // ClassNotFoundException: reported as "not found" by the caller
        e->DeleteLocalRef(name);
        return missing ? nullptr : cls;
    }
    jclass cls = e->FindClass(classPath.c_str());
    const bool missing = e->ExceptionCheck();
    e->ExceptionClear(); // NoClassDefFoundError: reported as "not found" by the caller
    return missing ? nullptr : cls;
}

// The cache owns the returned global reference: callers must not delete it, and it is valid until
// release(). A failed lookup is not cached, so a missing class is searched for again on the next
// call.
jclass JniHostCalls::hostClass(JNIEnv* e, const std::string& classPath) {
    {
        std::lock_guard lock(cacheMutex_);
        if (auto it = classes_.find(classPath); it != classes_.end()) return it->second;
    }
    // Loaded without holding the lock, so two threads may load the same class at once; emplace
    // then keeps the first reference.
    jclass local = loadClass(e, classPath);
    if (!local) return nullptr;
    auto global = static_cast<jclass>(e->NewGlobalRef(local));
    e->DeleteLocalRef(local);
    if (!global) return nullptr;
    std::lock_guard lock(cacheMutex_);
    auto [it, inserted] = classes_.emplace(classPath, global);
    if (!inserted) e->DeleteGlobalRef(global); // another thread got there first
    return it->second;
}

jmethodID JniHostCalls::staticMethod(JNIEnv* e, jclass cls, const std::string& classPath,
                                     const std::string& method, const std::string& signature) {
    // The signature is part of the key because Java methods can be overloaded under one name.
    const auto key = std::make_tuple(classPath, method, signature);
    {
        std::lock_guard lock(cacheMutex_);
        if (auto it = methods_.find(key); it != methods_.end()) return it->second;
    }
    jmethodID id = e->GetStaticMethodID(cls, method.c_str(), signature.c_str());
    if (e->ExceptionCheck()) {
        e->ExceptionClear(); // NoSuchMethodError: reported as "not found" by the caller
        return nullptr;
    }
    std::lock_guard lock(cacheMutex_);
    // Two threads may both reach this for one key; they store the same id, so the order does not
    // matter.
    methods_[key] = id;
    return id;
}

// A refused, missing or throwing method returns the signature's empty value, so the caller learns
// of the failure only from the log.
pf::HostValue JniHostCalls::callStatic(const std::string& classPath, const std::string& method,
                                       const std::string& signature, const std::vector<pf::HostValue>& args) {
    const pf::HostValue empty = pf::emptyResultFor(signature);
    const std::string what = describeCall(classPath, method, signature);
    const std::optional<Signature> sig = parseSignature(signature);
    // Checked before any JNI work, since JNI does not verify arguments itself and a mismatch is
    // undefined behaviour.
    if (!sig || !argumentsMatch(*sig, args)) {
        pf::Log::error("host call failed: " + what + " cannot be called with these arguments");
        return empty;
    }
    JNIEnv* e = env();
    if (!e) return empty;
    clearPendingException(e, "a JNI call before " + what); // a stale exception poisons every call
    // Local references made during the call are freed together at the pop. Without the frame they
    // would pile up on a native thread that stays attached and does not return to Java.
    if (e->PushLocalFrame(LOCAL_FRAME_CAPACITY) != 0) {
        clearPendingException(e, what);
        // The push failed, so there is no frame to pop on this path.
        return empty;
    }
    pf::HostValue result = empty;
    jclass cls = hostClass(e, classPath);
    jmethodID id = cls ? staticMethod(e, cls, classPath, method, signature) : nullptr;
    if (!id) {
        pf::Log::error("host call failed: " + what + " not found");
    } else {
        result = invoke(e, cls, id, *sig, args, what, empty);
    }
    // The result is already a C++ value, so no Java reference has to outlive the frame. `cls` is
    // the cache's global reference and is not affected.
    e->PopLocalFrame(nullptr);
    return result;
}

// False, with the current host left in place, when there is no VM or no env for this thread. A
// missing ad class is only logged: its callbacks stay unregistered but calls to the host still
// work.
bool installJni(JavaVM* vm, jobject classLoader) {
    if (!vm) return false;
    auto calls = std::make_shared<JniHostCalls>(vm, classLoader);
    JNIEnv* e = calls->env();
    if (!e) return false;
    if (jclass adSdk = calls->hostClass(e, className_adSDK)) {
        for (const NativeCallback& callback : nativeCallbacks()) {
            // The casts serve jni.h headers that declare these fields as plain char*.
            JNINativeMethod entry{const_cast<char*>(callback.name), const_cast<char*>(callback.signature),
                                  callback.function};
            // One at a time, so a host lacking one native method still gets the others.
            if (e->RegisterNatives(adSdk, &entry, 1) != JNI_OK)
                clearPendingException(e, std::string("registering ") + className_adSDK + "." + callback.name);
        }
    } else {
        pf::Log::error(std::string("JNI: host class ") + className_adSDK +
                       " not found; its callbacks stay unregistered");
    }
    // On a repeated install the old object's global references must be dropped while it is still
    // current and an env is at hand. The cast gives null when another kind of host is installed.
    if (auto* previous = dynamic_cast<JniHostCalls*>(&pf::HostCalls::current())) previous->release(e);
    pf::HostCalls::install(calls);
    installTelemetryIdentity();
    return true;
}

} // namespace bridge

// Runs when Java loads the library. No class loader is passed, so the JniHostCalls constructor
// takes one from a host class. JNI_ERR makes the load fail.
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    return bridge::installJni(vm) ? bridge::JNI_VERSION : JNI_ERR;
}

extern "C" JNIEXPORT void JNICALL JNI_OnUnload(JavaVM* vm, void* /*reserved*/) {
    JNIEnv* e = nullptr;
    // Only asks for an existing env and attaches nothing; without one the references are left as
    // they are.
    if (vm->GetEnv(reinterpret_cast<void**>(&e), bridge::JNI_VERSION) == JNI_OK) {
        // Comes before the install below, after which current() would no longer return this
        // object.
        if (auto* calls = dynamic_cast<bridge::JniHostCalls*>(&pf::HostCalls::current())) calls->release(e);
    }
    pf::HostCalls::install(nullptr); // back to the empty handler table
}

#endif
