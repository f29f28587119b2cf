package com.game.ad;

import com.game.host.HostRecorder;

/**
 * The host's advertising side: readiness queries and the reload the game calls, and the native
 * callbacks (implemented in the game's library) through which the host reports what its ads did.
 * Call the callbacks on the game's thread.
 */
public class AdSDK {
    /** True when a loading ad can be shown now. */
    public static boolean isLoadingAdReady() {
        HostRecorder.call("isLoadingAdReady");
        return HostRecorder.flag("isLoadingAdReady", false);
    }

    /** True when a background-return ad can be shown now. */
    public static boolean isBackgroundAdReady() {
        HostRecorder.call("isBackgroundAdReady");
        return HostRecorder.flag("isBackgroundAdReady", false);
    }

    /** True when a game-over ad can be shown now. */
    public static boolean isGameOverAdReady() {
        HostRecorder.call("isGameOverAdReady");
        return HostRecorder.flag("isGameOverAdReady", false);
    }

    /** True when a rewarded ad can be shown now. */
    public static boolean isRewardedReady() {
        HostRecorder.call("isRewardedReady");
        return HostRecorder.flag("isRewardedReady", false);
    }

    /** Refills the ads. */
    public static void reloadAds() {
        HostRecorder.call("reloadAds");
    }

    /** An interstitial ad has loaded (the game ignores it). */
    public static native void interstitialLoaded();

    /** An interstitial ad was shown (a telemetry report). */
    public static native void interstitialShowedToJni();

    /** An interstitial ad was clicked (a telemetry report). */
    public static native void interstitialClickedToJni();

    /** A rewarded ad was shown (a telemetry report). */
    public static native void rewardedShowedToJni();

    /** A rewarded ad was clicked (a telemetry report). */
    public static native void rewardedClickedToJni();

    /** A rewarded ad closed: 1 (or more) when the reward was earned, 0 when not. */
    public static native void rewardedClosed(int rewarded);

    /** An interstitial ad closed (the game ignores it). */
    public static native void interstitialClosed();
}
