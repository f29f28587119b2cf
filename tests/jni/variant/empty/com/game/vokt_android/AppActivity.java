package com.game.vokt_android;

/** A host application class with none of the methods the bridge calls. */
public class AppActivity {}
