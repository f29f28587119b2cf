#pragma once
// The native methods of the host class "com/game/ad/AdSDK", exported under the JNI naming rule
// (Java_ + class path with '_' + method name), so a Java host finds them by name in the loaded
// library; JNI_OnLoad also registers them, which is what an embedder that links the game
// statically relies on.

#if BLOCKGAME_HAVE_JNI

#include <jni.h>
#include <vector>

extern "C" {
JNIEXPORT void JNICALL Java_com_game_ad_AdSDK_interstitialLoaded(JNIEnv* env, jclass cls);
JNIEXPORT void JNICALL Java_com_game_ad_AdSDK_interstitialShowedToJni(JNIEnv* env, jclass cls);
JNIEXPORT void JNICALL Java_com_game_ad_AdSDK_interstitialClickedToJni(JNIEnv* env, jclass cls);
JNIEXPORT void JNICALL Java_com_game_ad_AdSDK_rewardedShowedToJni(JNIEnv* env, jclass cls);
JNIEXPORT void JNICALL Java_com_game_ad_AdSDK_rewardedClickedToJni(JNIEnv* env, jclass cls);
JNIEXPORT void JNICALL Java_com_game_ad_AdSDK_rewardedClosed(JNIEnv* env, jclass cls, jint rewarded);
JNIEXPORT void JNICALL Java_com_game_ad_AdSDK_interstitialClosed(JNIEnv* env, jclass cls);
}

namespace bridge {

struct NativeCallback {
    const char* name;
    const char* signature;
    void* function;
};

// Every callback above with its Java name and signature, for RegisterNatives.
const std::vector<NativeCallback>& nativeCallbacks();

} // namespace bridge

#endif
