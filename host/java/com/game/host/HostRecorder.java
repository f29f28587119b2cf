package com.game.host;

import java.util.ArrayList;
import java.util.HashMap;
import java.util.HashSet;
import java.util.List;
import java.util.Map;
import java.util.Set;

/**
 * What the host classes answer while no real services stand behind them, and a log of every call
 * the game made. A phone application replaces the method bodies that use it with its own
 * services; the desktop harness and the JVM tests keep it to steer and observe the host.
 */
public final class HostRecorder {
    private static final List<String> calls = new ArrayList<>();
    private static final Map<String, String> answers = new HashMap<>();
    private static final Set<String> failing = new HashSet<>();

    private HostRecorder() {}

    /** Records "method(arg,arg)"; throws when the method was told to fail. */
    public static synchronized void call(String method, Object... args) {
        StringBuilder line = new StringBuilder(method).append('(');
        for (int i = 0; i < args.length; i++) {
            if (i > 0) line.append(',');
            line.append(args[i]);
        }
        calls.add(line.append(')').toString());
        if (failing.contains(method)) throw new IllegalStateException(method + " failed on purpose");
    }

    /** The answer set for a text method, or the fallback. */
    public static synchronized String text(String method, String fallback) {
        return answers.getOrDefault(method, fallback);
    }

    /** The answer set for a yes/no method ("true" or anything else), or the fallback. */
    public static synchronized boolean flag(String method, boolean fallback) {
        String answer = answers.get(method);
        return answer == null ? fallback : answer.equals("true");
    }

    /** Sets what a method answers from now on; null goes back to its fallback. */
    public static synchronized void setAnswer(String method, String answer) {
        if (answer == null) answers.remove(method);
        else answers.put(method, answer);
    }

    /** Makes a method throw (after recording the call) until told otherwise. */
    public static synchronized void setFailing(String method, boolean fail) {
        if (fail) failing.add(method);
        else failing.remove(method);
    }

    /** Every call recorded since the last take, one per line, and forgets them. */
    public static synchronized String takeCalls() {
        String all = String.join("\n", calls);
        calls.clear();
        return all;
    }

    /** Forgets calls, answers and failures. */
    public static synchronized void reset() {
        calls.clear();
        answers.clear();
        failing.clear();
    }
}
