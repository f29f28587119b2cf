package com.game.ad;

/** An ad class with none of the queries the bridge calls and none of its native callbacks. */
public class AdSDK {}
