// The help viewer: F1 in a menu or form whose screen has a help context
// shows that context's topic. Each topic is a menu screen whose items name
// related topics by their screen numbers; the viewer keeps a history of
// the topics shown, so that Esc goes back to the one before.
#pragma once

enum {
    HELP_HISTORY_SIZE = 99,
    HELP_ON_HELP = 68,         // the topic F1 leads to from any other topic
    SCREEN_HELP_ON_HELP_KEY = 3, // F1 pressed on the help on help
};

// Runs the viewer from topic `context` (the toolkit's help hook). Keys:
// an item (Enter or its hot key) shows that topic; F1 the help on help
// (on the help on help: screen 3 until a key); Esc the topic before, or
// leaves help from the first; F10 leaves help from any depth. The cursor
// and the whole screen are put back as they were. When a topic is chosen
// while the history already holds 99, the oldest is dropped, so that Esc
// walks back through the 99 most recent.
void help_viewer(int context);
