// The host's callbacks into the game: the native methods of the ad host class, exported under the
// JNI naming rule, and the same callbacks by name for hosts that are not Java.
//
// They run on the thread the host calls them on and hand nothing over to another thread; the host
// must call them on the game-loop thread, since they reach the screens and the telemetry client.

#include "bridge/bridge.hpp"
#include "bridge/jni_callbacks.hpp"
#include "platform/base/custom_events.hpp"
#include "platform/base/log.hpp"
#include "telemetry/net_log_tool.hpp"

#include <cstdint>

namespace bridge {

void rewardedClosed(bool rewarded) {
    pf::Log::printf("rewardedClosed %d", rewarded ? 1 : 0);
    std::int32_t result = rewarded ? 1 : 0;
    pf::CustomEvents::instance().dispatch("rewardedClosed", &result);
}

namespace {

void nothing(int) {}
void interstitialShowed(int) {
    NetLogTool::getInstance().interstitialShowed();
}
void interstitialClicked(int) {
    NetLogTool::getInstance().interstitialClicked();
}
void rewardedShowed(int) {
    NetLogTool::getInstance().rewardedShowed();
}
void rewardedClicked(int) {
    NetLogTool::getInstance().rewardedClicked();
}
void rewardedClosedWith(int arg) {
    rewardedClosed(arg >= 1); // a Java boolean true arrives as 1
}

} // namespace

// The host's callbacks, once: Java name, whether it carries an int, handler. The table below,
// the JNI exports and their registration are all expanded from this list.
#define BG_HOST_CALLBACKS(X)                                                                                 \
    X(interstitialLoaded, false, nothing)                                                                    \
    X(interstitialShowedToJni, false, interstitialShowed)                                                    \
    X(interstitialClickedToJni, false, interstitialClicked)                                                  \
    X(rewardedShowedToJni, false, rewardedShowed)                                                            \
    X(rewardedClickedToJni, false, rewardedClicked)                                                          \
    X(rewardedClosed, true, rewardedClosedWith)                                                              \
    X(interstitialClosed, false, nothing)

const std::vector<HostCallback>& hostCallbacks() {
#define BG_TABLE_ENTRY(name, takesArgument, handler) {#name, (takesArgument), &(handler)},
    static const std::vector<HostCallback> table = {BG_HOST_CALLBACKS(BG_TABLE_ENTRY)};
#undef BG_TABLE_ENTRY
    return table;
}

const HostCallback* findHostCallback(std::string_view name) {
    for (const HostCallback& callback : hostCallbacks())
        if (name == callback.name) return &callback;
    return nullptr;
}

bool deliverCallback(std::string_view method, int arg) {
    const HostCallback* callback = findHostCallback(method);
    if (!callback) return false;
    callback->handler(callback->takesArgument ? arg : 0);
    return true;
}

} // namespace bridge

#if BLOCKGAME_HAVE_JNI

#define BG_JNI_PARAMS_false JNIEnv*, jclass
#define BG_JNI_PARAMS_true JNIEnv*, jclass, jint arg
#define BG_JNI_ARG_false 0
#define BG_JNI_ARG_true arg
#define BG_JNI_SIGNATURE_false "()V"
#define BG_JNI_SIGNATURE_true "(I)V"

extern "C" {

#define BG_JNI_EXPORT(name, takesArgument, handler)                                                          \
    JNIEXPORT void JNICALL Java_com_game_ad_AdSDK_##name(BG_JNI_PARAMS_##takesArgument) {                    \
        bridge::deliverCallback(#name, BG_JNI_ARG_##takesArgument);                                          \
    }
BG_HOST_CALLBACKS(BG_JNI_EXPORT)
#undef BG_JNI_EXPORT

} // extern "C"

namespace bridge {

const std::vector<NativeCallback>& nativeCallbacks() {
#define BG_NATIVE_ENTRY(name, takesArgument, handler)                                                        \
    {#name, BG_JNI_SIGNATURE_##takesArgument, reinterpret_cast<void*>(&Java_com_game_ad_AdSDK_##name)},
    static const std::vector<NativeCallback> table = {BG_HOST_CALLBACKS(BG_NATIVE_ENTRY)};
#undef BG_NATIVE_ENTRY
    return table;
}

} // namespace bridge

#endif
