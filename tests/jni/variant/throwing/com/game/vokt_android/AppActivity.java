package com.game.vokt_android;

/** A host whose every method the bridge calls throws. */
public class AppActivity {
    private static RuntimeException broke(String method) {
        return new RuntimeException(method + " broke");
    }

    /** Throws. */
    public static String getDeviceID() {
        throw broke("getDeviceID");
    }

    /** Throws. */
    public static String getIdfa() {
        throw broke("getIdfa");
    }

    /** Throws. */
    public static String getAppVersionName() {
        throw broke("getAppVersionName");
    }

    /** Throws. */
    public static void vibrate(int ms) {
        throw broke("vibrate");
    }

    /** Throws. */
    public static void share(int score) {
        throw broke("share");
    }

    /** Throws. */
    public static void submitScoreToLeaderBoard(int score) {
        throw broke("submitScoreToLeaderBoard");
    }

    /** Throws. */
    public static void showLeaderBoard() {
        throw broke("showLeaderBoard");
    }

    /** Throws. */
    public static void showBanner() {
        throw broke("showBanner");
    }

    /** Throws. */
    public static void showLoadingAd() {
        throw broke("showLoadingAd");
    }

    /** Throws. */
    public static void showGameOverAd() {
        throw broke("showGameOverAd");
    }

    /** Throws. */
    public static void showBackgroundAd() {
        throw broke("showBackgroundAd");
    }

    /** Throws. */
    public static void showRewarded() {
        throw broke("showRewarded");
    }

    /** Throws. */
    public static void loadingInitAd() {
        throw broke("loadingInitAd");
    }

    /** Throws. */
    public static void loadingInitAdNoLoading() {
        throw broke("loadingInitAdNoLoading");
    }

    /** Throws. */
    public static boolean isAdReady() {
        throw broke("isAdReady");
    }

    /** Throws. */
    public static String getText(String key) {
        throw broke("getText");
    }

    /** Throws. */
    public static void startLevel(int level) {
        throw broke("startLevel");
    }

    /** Throws. */
    public static void failLevel(int level) {
        throw broke("failLevel");
    }
}
