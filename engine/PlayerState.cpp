// The one player state of the program.
#include "engine/PlayerState.h"

PlayerState& Player() {
  static PlayerState state;
  return state;
}

void ResetPlayerState() { Player() = PlayerState{}; }
