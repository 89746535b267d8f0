// The player state and the program-wide variables: one object, read and written through Player(),
// reset as a whole. The main window (toolkit/frmMain.h) holds only controls, timers and menus.
#pragma once

#include <QString>

#include <array>
#include <cstdint>

#include "platform/win.h"

using int16 = int16_t;

struct PlayerState {
  // ---- the screens ----
  bool blnSelecting = false;
  bool blnMapMode = false;
  bool blnShioriMode = false;
  bool blnLinerMode = false;
  bool blnLoadMode = false;  // the bookmark screen was opened by LOAD: a plate loads

  // ---- busy states, over any screen ----
  int16 intTextPos = 0;      // > 0: the next character to type; -1: typed, the marker blinks
  int16 intGclsType = 0;     // not 0: a transition or the quit overlay's animation runs
  int16 intGclsStep = 0;     // its step
  bool blnExitMenu = false;  // the quit overlay is shown
  bool blnKeyBusy = false;   // a key press is being handled
  uint8_t intLogoState = 0;  // 0 normal; 1 logo, demo or ending: no going on; 2 ending finished

  // ---- the rest of the player state ----
  bool blnCdReady = false;
  QString strCdTrack;
  QString strMessage;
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
  QString strPlayerName;
  QString strFontName;
  int32_t lngRet = 0;
  std::array<uint8_t, 256> bytFlag{};
  QString strSelLabel1, strSelLabel2, strSelLabel3;
  uint8_t bytKeySel = 0;
  QString strAppPath;  // ends in the separator
  bool blnMidiOn = false;
  bool blnWaveOn = false;
  bool blnFullScreen = false;
  int32_t lngOldWidth = 0, lngOldHeight = 0;
  int16 intSaveMark = 0;
  std::array<QString, 10> strLiner;  // the liner notes' entries
};

PlayerState& Player();
// Everything back to its start: zero, false, empty.
void ResetPlayerState();
