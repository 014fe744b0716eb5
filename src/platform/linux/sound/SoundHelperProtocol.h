#pragma once

// How the program and its sound helper `drovana-sound` speak. The program starts one helper per
// sound:
//
//   drovana-sound --parent PID --file   standard input holds the WAV file's bytes
//   drovana-sound --parent PID --tone   the default tone
//
// Once the sound is decoded and the output open, the helper writes a line to descriptor 3: the
// length in whole milliseconds (rounded up), followed by " fallback" when it found no usable audio
// device and plays on SDL's dummy driver. It plays the sound to its end, writes the line "end",
// closes its output and exits with 0. Nothing sounds (no playable WAV file): it writes nothing
// and exits with 0. It ends at once when PID is not its parent, and with its parent's end.
namespace drovana::sound_helper {

inline constexpr const char* kProgramName = "drovana-sound";
inline constexpr const char* kParentOption = "--parent";
inline constexpr const char* kFileOption = "--file";
inline constexpr const char* kToneOption = "--tone";
inline constexpr int kStatusFd = 3;
inline constexpr const char* kEndedLine = "end";
inline constexpr const char* kFallbackWord = "fallback";

inline constexpr int kExitPlayed = 0;
inline constexpr int kExitUsage = 2;
// No audio output at all, not even SDL's dummy driver (or no SDL): no later sound can play.
inline constexpr int kExitNoAudio = 3;
// PID was not the parent: the parent had already ended.
inline constexpr int kExitOrphan = 4;

}  // namespace drovana::sound_helper
