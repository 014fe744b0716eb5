#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/FileSystem.h"
#include "settings/SettingsTextList.h"
#include "tacho/TachoAccounts.h"
#include "tacho/TachoSettings.h"

namespace drovana {

inline constexpr std::string_view kConfigFileName = "config.cfg";
inline constexpr std::string_view kConfigBackupFileName = "config.cfg.bak";

struct ConfigLoadResult {
    bool fileFound = false;
    // config.cfg exists but could not be read: every value took its default, and the next
    // save will replace the file.
    bool readFailed = false;
};

struct SaveResult {
    bool ok = true;
    std::string error;  // the file name and the platform's reason when !ok
};

// config.cfg and its backup: the settings text list held for the whole run, read once by
// LoadConfig and rewritten in full by every save. A failed write leaves the old file whole
// (the port writes atomically) and the in-memory values as they are; the next save retries.
class ConfigFile {
public:
    explicit ConfigFile(FileSystem& files) : files_(files) {}

    // Fills the text list from config.cfg (empty when there is none) and every field of
    // `settings` and `accounts` from the list, by the reading rule of its key. The five flags
    // come back as "1" or "0"; the settings panel's check boxes are set from them afterwards
    // (SettingsPanel::ShowSwitches), which gives the same state as setting each box as its
    // flag is read.
    ConfigLoadResult LoadConfig(TachoSettings& settings, TachoAccounts& accounts);

    // Writes every field into the text list, sorts it and writes it to config.cfg.
    SaveResult SaveConfig(const TachoSettings& settings, const TachoAccounts& accounts);

    // The bytes SaveConfig would write now (the text list is brought up to date, as it does).
    std::string CurrentText(const TachoSettings& settings, const TachoAccounts& accounts);

    // Writes the text list, unchanged, to config.cfg.bak.
    SaveResult SaveConfigBackup();

    // One counting tick: counter + 1, and on a multiple of 6 SaveConfig and counter = 0. The
    // counter returns to 0 also when that save fails, so the rhythm stays and the next try
    // comes six ticks later. Returns the save's result on the ticks that save.
    std::optional<SaveResult> PeriodicSaveStep(std::int32_t& counter, const TachoSettings& settings,
                                               const TachoAccounts& accounts);

    const SettingsTextList& textList() const { return list_; }

private:
    void FillList(const TachoSettings& settings, const TachoAccounts& accounts);
    SaveResult Write(std::string_view name);

    FileSystem& files_;
    SettingsTextList list_;
};

}  // namespace drovana
