package com.game.test;

import com.game.ad.AdSDK;
import com.game.host.HostRecorder;
import java.io.File;
import java.net.MalformedURLException;
import java.net.URL;
import java.net.URLClassLoader;

/** The JVM tests' hands on the Java side: fires the host's callbacks and checks texts in Java terms. */
public final class Driver {
    private Driver() {}

    /** Calls one of AdSDK's native callbacks, as the host does when its ads report. */
    public static void fire(String callback, int arg) {
        switch (callback) {
            case "interstitialLoaded": AdSDK.interstitialLoaded(); break;
            case "interstitialShowedToJni": AdSDK.interstitialShowedToJni(); break;
            case "interstitialClickedToJni": AdSDK.interstitialClickedToJni(); break;
            case "rewardedShowedToJni": AdSDK.rewardedShowedToJni(); break;
            case "rewardedClickedToJni": AdSDK.rewardedClickedToJni(); break;
            case "rewardedClosed": AdSDK.rewardedClosed(arg); break;
            case "interstitialClosed": AdSDK.interstitialClosed(); break;
            default: throw new IllegalArgumentException(callback);
        }
    }

    /** Host texts written as Java literals, so they do not depend on the native side's conversion. */
    public static void answerWithWideTexts() {
        HostRecorder.setAnswer("getDeviceID", "dev-\uD83D\uDE00-\u00E9");
        HostRecorder.setAnswer("getIdfa", "idfa-\u4E2D\u6587");
        HostRecorder.setAnswer("getAppVersionName", "2.0-\uD83C\uDF89");
        HostRecorder.setAnswer("getText", "Rate us \u2605 \uD83D\uDE00 a\u0000b");
    }

    /** The code points of a text as "U+0061 U+1F600", in plain ASCII. */
    public static String describe(String text) {
        StringBuilder out = new StringBuilder();
        text.codePoints().forEach(cp -> {
            if (out.length() > 0) out.append(' ');
            out.append(String.format("U+%04X", cp));
        });
        return out.toString();
    }

    /** Returns its argument: a round trip through Java. */
    public static String echo(String text) {
        return text;
    }

    /** Does nothing (a call to provoke the JNI checker with). */
    public static void noop() {}

    /** A class loader over one jar or folder only, without the application's classes behind it. */
    public static ClassLoader isolatedLoader(String path) throws MalformedURLException {
        return new URLClassLoader(new URL[] {new File(path).toURI().toURL()}, null);
    }
}
