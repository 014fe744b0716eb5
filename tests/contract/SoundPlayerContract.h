#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "PortContract.h"
#include "platform/SoundPlayer.h"

namespace drovana::contract {

// A sound player in a folder of its own, with an audio output.
class SoundPlayerHarness : public HarnessPart {
public:
    virtual SoundPlayer& player() = 0;
    // Puts a file into the folder the player plays from.
    virtual void put(const std::string& name, std::string_view bytes) = 0;
};

using SoundPlayerAdapter = Adapter<SoundPlayerHarness>;
class SoundPlayerContract : public PortContract<SoundPlayerHarness> {};

}  // namespace drovana::contract
