package com.game.ad;

/** An ad class whose queries and reload throw; its native callbacks are the game's own. */
public class AdSDK {
    private static RuntimeException broke(String method) {
        return new RuntimeException(method + " broke");
    }

    /** Throws. */
    public static boolean isLoadingAdReady() {
        throw broke("isLoadingAdReady");
    }

    /** Throws. */
    public static boolean isBackgroundAdReady() {
        throw broke("isBackgroundAdReady");
    }

    /** Throws. */
    public static boolean isGameOverAdReady() {
        throw broke("isGameOverAdReady");
    }

    /** Throws. */
    public static boolean isRewardedReady() {
        throw broke("isRewardedReady");
    }

    /** Throws. */
    public static void reloadAds() {
        throw broke("reloadAds");
    }

    /** See the host's AdSDK. */
    public static native void interstitialLoaded();

    /** See the host's AdSDK. */
    public static native void interstitialShowedToJni();

    /** See the host's AdSDK. */
    public static native void interstitialClickedToJni();

    /** See the host's AdSDK. */
    public static native void rewardedShowedToJni();

    /** See the host's AdSDK. */
    public static native void rewardedClickedToJni();

    /** See the host's AdSDK. */
    public static native void rewardedClosed(int rewarded);

    /** See the host's AdSDK. */
    public static native void interstitialClosed();
}
