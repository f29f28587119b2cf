#pragma once
// The native methods of the host class "com/game/ad/AdSDK" (bridge::hostCallbacks()), exported
// under the JNI naming rule (Java_ + class path with '_' + method name), so a Java host finds them
// by name in the loaded library; JNI_OnLoad also registers them, which is what an embedder that
// links the game statically relies on.

#if BLOCKGAME_HAVE_JNI

#include <jni.h>
#include <vector>

namespace bridge {

struct NativeCallback {
    const char* name;
    const char* signature;
    void* function;
};

// Every bridge::hostCallbacks() entry with its Java signature and exported function, for
// RegisterNatives.
const std::vector<NativeCallback>& nativeCallbacks();

} // namespace bridge

#endif
