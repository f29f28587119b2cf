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

bool deliverCallback(std::string_view method, int arg) {
    if (method == "interstitialLoaded" || method == "interstitialClosed") return true; // nothing to do
    if (method == "interstitialShowedToJni") {
        NetLogTool::getInstance().interstitialShowed();
    } else if (method == "interstitialClickedToJni") {
        NetLogTool::getInstance().interstitialClicked();
    } else if (method == "rewardedShowedToJni") {
        NetLogTool::getInstance().rewardedShowed();
    } else if (method == "rewardedClickedToJni") {
        NetLogTool::getInstance().rewardedClicked();
    } else if (method == "rewardedClosed") {
        rewardedClosed(arg >= 1); // a Java boolean true arrives as 1
    } else {
        return false;
    }
    return true;
}

} // namespace bridge

#if BLOCKGAME_HAVE_JNI

extern "C" {

JNIEXPORT void JNICALL Java_com_game_ad_AdSDK_interstitialLoaded(JNIEnv*, jclass) {
    bridge::deliverCallback("interstitialLoaded");
}
JNIEXPORT void JNICALL Java_com_game_ad_AdSDK_interstitialShowedToJni(JNIEnv*, jclass) {
    bridge::deliverCallback("interstitialShowedToJni");
}
JNIEXPORT void JNICALL Java_com_game_ad_AdSDK_interstitialClickedToJni(JNIEnv*, jclass) {
    bridge::deliverCallback("interstitialClickedToJni");
}
JNIEXPORT void JNICALL Java_com_game_ad_AdSDK_rewardedShowedToJni(JNIEnv*, jclass) {
    bridge::deliverCallback("rewardedShowedToJni");
}
JNIEXPORT void JNICALL Java_com_game_ad_AdSDK_rewardedClickedToJni(JNIEnv*, jclass) {
    bridge::deliverCallback("rewardedClickedToJni");
}
JNIEXPORT void JNICALL Java_com_game_ad_AdSDK_rewardedClosed(JNIEnv*, jclass, jint rewarded) {
    bridge::deliverCallback("rewardedClosed", rewarded);
}
JNIEXPORT void JNICALL Java_com_game_ad_AdSDK_interstitialClosed(JNIEnv*, jclass) {
    bridge::deliverCallback("interstitialClosed");
}

} // extern "C"

namespace bridge {

const std::vector<NativeCallback>& nativeCallbacks() {
    static const std::vector<NativeCallback> table = {
        {"interstitialLoaded", "()V", reinterpret_cast<void*>(&Java_com_game_ad_AdSDK_interstitialLoaded)},
        {"interstitialShowedToJni", "()V",
         reinterpret_cast<void*>(&Java_com_game_ad_AdSDK_interstitialShowedToJni)},
        {"interstitialClickedToJni", "()V",
         reinterpret_cast<void*>(&Java_com_game_ad_AdSDK_interstitialClickedToJni)},
        {"rewardedShowedToJni", "()V", reinterpret_cast<void*>(&Java_com_game_ad_AdSDK_rewardedShowedToJni)},
        {"rewardedClickedToJni", "()V",
         reinterpret_cast<void*>(&Java_com_game_ad_AdSDK_rewardedClickedToJni)},
        {"rewardedClosed", "(I)V", reinterpret_cast<void*>(&Java_com_game_ad_AdSDK_rewardedClosed)},
        {"interstitialClosed", "()V", reinterpret_cast<void*>(&Java_com_game_ad_AdSDK_interstitialClosed)},
    };
    return table;
}

} // namespace bridge

#endif
