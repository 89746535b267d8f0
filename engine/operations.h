// The operations that the command rows (engine/Commands.h) hand their work to, performed by the
// subsystem named beside each. Argument reading and the reads-on / waits flow stay in the
// dispatcher; these perform the effect only. Picture and sound names arrive as the script wrote
// them (fields already split); the operation resolves them (ResolvePicture / ResolvePath) before
// it draws anything, so a missing file ends the program first.
#pragma once

#include <cstdint>

#include "toolkit/core/String.h"

// graphics/ : surfaces and compositing
void GrpCommand(const core::String& picture);
void ChrCommand(const core::String& picture, int32_t x, int32_t y);   // FadeInCharacter
void CchrCommand(const core::String& picture, int32_t x, int32_t y);  // DissolveCharacter
void ChrGclsCommand();
// graphics/ : transitions. mode is the first field as written, picture the second ("" if none).
void GclsCommand(const core::String& mode, const core::String& picture);
// graphics/ : camera effects
void ZoomScreen(uint8_t kind);
void ScrollCommand(uint8_t kind, const core::String& picture, bool hasPicture);
void SlideInPicture(const core::String& picture, int16_t kind);
void PunchScreen();

// message/ : message window
void ShowMessage(const core::String& text);  // a text line
void NameCommand(const core::String& argument);
void TextSizeCommand(float points);  // TEXTSIZE and FONTSIZE

// message/ : choices. index 1..3; SELECT3 then opens the window with ShowChoices.
void SetChoice(int index, const core::String& caption, const core::String& label);
void ShowChoices();

// sound/
void MidiCommand(const core::String& argument);
void WaveCommand(const core::String& argument);
void CdaCommand(const core::String& argument);

// screens/
void LogoCommand();         // stops tmrDemo, loads "title" and shows it (SCN and the timer: dispatcher)
void ShowBookmarkScreen();  // LOAD (after blnLoadMode is set) and SAVE
void ShowLinerNotes();      // LINER (after blnLinerMode is set)
void ShowMap();             // MAP
void PlayEnding();          // END

// Every operation above, once. The engine's table of them (engine::Operations), its real entries
// and the tests' recorders are all made from this list, so none of them can miss one; a command
// row reaches another subsystem only through an operation named here.
#define TIRU_OPERATIONS(X) \
  X(GrpCommand)            \
  X(ChrCommand)            \
  X(CchrCommand)           \
  X(ChrGclsCommand)        \
  X(GclsCommand)           \
  X(ZoomScreen)            \
  X(ScrollCommand)         \
  X(SlideInPicture)        \
  X(PunchScreen)           \
  X(ShowMessage)           \
  X(NameCommand)           \
  X(TextSizeCommand)       \
  X(SetChoice)             \
  X(ShowChoices)           \
  X(MidiCommand)           \
  X(WaveCommand)           \
  X(CdaCommand)            \
  X(LogoCommand)           \
  X(ShowBookmarkScreen)    \
  X(ShowLinerNotes)        \
  X(ShowMap)               \
  X(PlayEnding)
