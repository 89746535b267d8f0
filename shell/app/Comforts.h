// What the player gets beyond the game's own keys: sound muted at a key press, with a notice.
#pragma once

// M: all sound silent or back, remembered in our own settings; the title bar says which for a
// moment, the trace says "sound muted" or "sound unmuted".
void ToggleMute();
