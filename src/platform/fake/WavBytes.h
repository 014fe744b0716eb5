#pragma once

#include <string>

namespace drovana::fake {

// The bytes of a valid 16-bit mono PCM WAV file of silence at 22050 Hz, for tests that need a
// sound file the players accept.
std::string SilentWav(int milliseconds);

}  // namespace drovana::fake
