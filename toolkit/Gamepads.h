// Game controllers in headless runs (window runs start them with forms::StartGamepads).
#pragma once

namespace forms {

// A headless run takes no person's controller, but TIRU_VIRTUAL_PAD=1 attaches the software one
// there too, traced as in a window run; nothing polls it, as it never moves. StopGamepads ends it.
void StartHeadlessGamepads();

}  // namespace forms
