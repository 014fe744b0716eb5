#pragma once

#include "gamelink/ForegroundGameCheck.h"

namespace drovana::win32 {

// drovana.exe --game GAME: makes GAME's profile folder, %APPDATA%\Drovana\GAME, the current
// folder, so that config.cfg and the sounds live there. At the profile's first start it copies
// the game's voice pack (voice-eu for ets2, voice-usa for ats, beside the program) into it.
// Tells the player what went wrong in a message box; false when the folder cannot be used.
bool EnterGameProfile(Game game);

}  // namespace drovana::win32
