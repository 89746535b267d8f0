// Placeholders for the operations whose subsystem has not landed yet. Each one only records itself
// in the trace, so a scenario still runs end to end. They are weak: the subsystem's real definition
// (tiru_core links every object) replaces one simply by existing; its owner then deletes the line
// here. Every subsystem has landed: none is left.
#include "engine/operations.h"
