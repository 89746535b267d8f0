// The player state and the program-wide variables: one object, read and written through Player(),
// reset as a whole. The main window (toolkit/frmMain.h) holds only controls, timers and menus.
//
// Which screen has the game screen is one value, `screen`; the booleans the screens were known by
// (blnSelecting, blnMapMode, blnShioriMode, blnLinerMode) read it. No two of those screens are
// ever up at once: each one stops the runner, and no other way in opens a screen. What can overlap
// a screen is kept beside it: typing, a running transition, the quit overlay (over the story or a
// choice; the story waits under it), a key being handled, and intLogoState (the demo and an
// ending run over every screen; the runner reads on during the staff roll).
#pragma once

#include <array>
#include <cstdint>

#include "platform/win.h"
#include "toolkit/core/String.h"

using int16 = int16_t;

// The screen that waits for the player, if any.
enum class Screen : uint8_t {
  story,      // the story's pictures and the message window; nothing waits
  choosing,   // the choice window waits for a pick
  map,        // the map waits for a destination
  bookmarks,  // the save and load screen
  liner,      // the liner notes
};

struct PlayerState {
  // ---- the current screen ----
  Screen screen = Screen::story;
  bool blnSelecting() const { return screen == Screen::choosing; }
  bool blnMapMode() const { return screen == Screen::map; }
  bool blnShioriMode() const { return screen == Screen::bookmarks; }
  bool blnLinerMode() const { return screen == Screen::liner; }
  template <class... S>
  bool ScreenIn(S... screens) const {
    return ((screen == screens) || ...);
  }
  // Closes `s` if it is the one up: the story has the game screen again.
  void Leave(Screen s) {
    if (screen == s) screen = Screen::story;
  }
  bool blnLoadMode = false;  // the bookmark screen was opened by LOAD: a plate loads

  // ---- busy states, over any screen ----
  int16 intTextPos = 0;      // > 0: the next character to type; -1: typed, the marker blinks
  int16 intGclsType = 0;     // not 0: a transition or the quit overlay's animation runs
  int16 intGclsStep = 0;     // its step
  bool blnExitMenu = false;  // the quit overlay is shown
  bool blnKeyBusy = false;   // a key press is being handled
  uint8_t intLogoState = 0;  // 0 normal; 1 logo, demo or ending: no going on; 2 ending finished
  bool Typing() const { return intTextPos > 0; }

  // ---- the rest of the player state ----
  bool blnCdReady = false;
  core::String strCdTrack;
  core::String strMessage;
  HDC hBackDC = nullptr;
  HBITMAP hBackBitmap = nullptr;
  int32_t lngCallPos = 0;
  bool blnSavedTextVisible = false, blnSavedNameVisible = false, blnSavedSelectVisible = false,
       blnSavedDateVisible = false;
  bool blnTownHover = false, blnKaihinHover = false, blnCampusHover = false;
  uint8_t bytLoopCount = 0;
  // Camera state kept between SCROLL calls.
  int32_t lngScrollPos = 0;
  bool blnScrolling = false;

  // ---- program-wide ----
  core::String strPlayerName;
  core::String strFontName;
  int32_t lngRet = 0;
  std::array<uint8_t, 256> bytFlag{};
  core::String strSelLabel1, strSelLabel2, strSelLabel3;
  uint8_t bytKeySel = 0;
  core::String strAppPath;  // ends in the separator
  bool blnMidiOn = false;
  bool blnWaveOn = false;
  bool blnFullScreen = false;
  int32_t lngOldWidth = 0, lngOldHeight = 0;
  int16 intSaveMark = 0;
  std::array<core::String, 10> strLiner;  // the liner notes' entries
};

PlayerState& Player();
// Everything back to its start: zero, false, empty, the story on screen.
void ResetPlayerState();
