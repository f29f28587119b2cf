// libgame.so, the library a phone application loads, has no code of its own: everything comes
// from the game's static libraries, linked whole so the exported bridge functions, the JNI
// callbacks and JNI_OnLoad are all kept. libgame.map decides what the library exports.
