package com.game.vokt_android;

/** A host that has only a device id: every other method the bridge calls is missing. */
public class AppActivity {
    /** A fixed device id. */
    public static String getDeviceID() {
        return "variant-device";
    }
}
