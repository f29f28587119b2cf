package com.game.vokt_android;

import com.game.host.HostRecorder;

/**
 * The host application's side of the bridge: the static methods the game's native library calls
 * through JNI. Names and signatures are fixed by the library; the bodies are the host's own. This
 * template answers from {@link HostRecorder}; a phone application puts its services here.
 */
public class AppActivity {
    /** A stable identifier of this device, sent as the telemetry device id. */
    public static String getDeviceID() {
        HostRecorder.call("getDeviceID");
        return HostRecorder.text("getDeviceID", "");
    }

    /** The advertising identifier, reported once per launch. */
    public static String getIdfa() {
        HostRecorder.call("getIdfa");
        return HostRecorder.text("getIdfa", "");
    }

    /** The application's version name, sent with the reports. */
    public static String getAppVersionName() {
        HostRecorder.call("getAppVersionName");
        return HostRecorder.text("getAppVersionName", "1.0");
    }

    /** Vibrates the phone for ms milliseconds. */
    public static void vibrate(int ms) {
        HostRecorder.call("vibrate", ms);
    }

    /** Offers to share the given score. */
    public static void share(int score) {
        HostRecorder.call("share", score);
    }

    /** Submits a score to the leaderboard. */
    public static void submitScoreToLeaderBoard(int score) {
        HostRecorder.call("submitScoreToLeaderBoard", score);
    }

    /** Shows the leaderboard. */
    public static void showLeaderBoard() {
        HostRecorder.call("showLeaderBoard");
    }

    /** Shows the banner ad; called again whenever a screen wants it, so it must be idempotent. */
    public static void showBanner() {
        HostRecorder.call("showBanner");
    }

    /** Shows the loading ad. */
    public static void showLoadingAd() {
        HostRecorder.call("showLoadingAd");
    }

    /** Shows the game-over ad if one is loaded. */
    public static void showGameOverAd() {
        HostRecorder.call("showGameOverAd");
    }

    /** Shows the ad for a return from the background. */
    public static void showBackgroundAd() {
        HostRecorder.call("showBackgroundAd");
    }

    /** Shows a rewarded ad; when it closes, call AdSDK.rewardedClosed(1 if earned, else 0). */
    public static void showRewarded() {
        HostRecorder.call("showRewarded");
    }

    /** Prepares the ads at start-up, a loading ad included. */
    public static void loadingInitAd() {
        HostRecorder.call("loadingInitAd");
    }

    /** Prepares the ads at start-up without a loading ad (the first start). */
    public static void loadingInitAdNoLoading() {
        HostRecorder.call("loadingInitAdNoLoading");
    }

    /** True once the start-up ad handling lets the game leave its loading screen. */
    public static boolean isAdReady() {
        HostRecorder.call("isAdReady");
        return HostRecorder.flag("isAdReady", true);
    }

    /** A text of the host's by key ("rateText": the rating invitation). */
    public static String getText(String key) {
        HostRecorder.call("getText", key);
        return HostRecorder.text("getText", "");
    }

    /** Level analytics: a level started. */
    public static void startLevel(int level) {
        HostRecorder.call("startLevel", level);
    }

    /** Level analytics: a level was lost. */
    public static void failLevel(int level) {
        HostRecorder.call("failLevel", level);
    }
}
