// The transitions that input handling starts on tmrGcls and the transition timer animates: the
// right click opens the quit overlay, the next left click closes it (values of intGclsType).
#pragma once

#include <cstdint>

namespace engine {

inline constexpr int16_t kQuitOverlayClose = 6;
inline constexpr int16_t kQuitOverlayOpen = 7;

}  // namespace engine
