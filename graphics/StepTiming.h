// Animation steps keep a floor, not a period: a step that took its floor or longer is followed by
// no wait at all.
#pragma once

#include "platform/win.h"

inline void SleepRestOfStep(DWORD t0, DWORD floorMs) {
  const DWORD elapsed = timeGetTime() - t0;
  if (elapsed < floorMs) Sleep(floorMs - elapsed);
}
