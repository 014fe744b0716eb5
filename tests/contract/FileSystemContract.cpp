/*
 * Sets out what a file adapter must do, as cases run once per adapter row, and gives harnesses on
 * a real disk their shared folder operations. A case builds its starting state through the
 * harness, acts through the adapter, then checks with the adapter or with the harness's raw
 * listing. The shared operations use bare names and ".", so the process's current directory has to
 * be the harness's folder before they are called.
 */
#include "FileSystemContract.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

namespace drovana::contract {

using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using ::testing::UnorderedElementsAreArray;

void CurrentFolderHarness::put(const std::string& name, std::string_view bytes) {
    // Binary mode keeps line ends and zero bytes as given, which the byte-for-byte comparisons
    // need; truncation makes a second put of the same name replace the first.
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A fatal assertion in a helper returns from the helper only: the calling case is marked
    // failed but runs on.
    ASSERT_TRUE(out.good()) << "cannot write " << name;
}

void CurrentFolderHarness::makeDirectory(const std::string& name) {
    // create_directory also returns false when the folder is already there, so making one twice
    // fails the case. It makes no parents.
    ASSERT_TRUE(std::filesystem::create_directory(name)) << name;
}

std::vector<std::string> CurrentFolderHarness::entries() {
    std::vector<std::string> names;
    // The iterator leaves out "." and ".." but gives dot files, in no set order, so callers
    // compare without order.
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

std::string CurrentFolderHarness::folderPath() {
    return std::filesystem::current_path().string();
}

namespace {

TEST_P(FileSystemContract, ExistsForRegularFilesOnlyWithoutRegardToCase) {
    harness().put("sound_reset.wav", "x");
    harness().put(".hidden.wav", "x");
    harness().hide(".hidden.wav");
    harness().put("SOUND_TACHO_45.WAV", "x");
    // Named like a sound file, so an adapter that looks at the name alone and not at the kind of
    // entry fails.
    harness().makeDirectory("sound_tacho_10.wav");

    struct Case {
        const char* name;
        bool exists;
    };
    // Case is ignored in both directions: a file stored in capitals is asked for in small letters,
    // and one stored in small letters in mixed case. The empty name must give false, not the
    // folder itself.
    const Case cases[] = {{.name = "sound_reset.wav", .exists = true},
                          {.name = ".hidden.wav", .exists = true},
                          {.name = "sound_tacho_45.wav", .exists = true},
                          {.name = "Sound_Reset.WAV", .exists = true},
                          {.name = "sound_tacho_10.wav", .exists = false},
                          {.name = "missing.wav", .exists = false},
                          {.name = "", .exists = false}};
    for (const Case& c : cases) {
        EXPECT_EQ(harness().files().fileExists(c.name), c.exists) << c.name;
    }
}

TEST_P(FileSystemContract, ListsMatchingRegularFilesWithoutRegardToCase) {
    for (const char* name :
         {"sound_tacho_60.wav", "SOUND_TACHO_45.WAV", ".sound_tacho_15.wav",
          "sound_driving_120.wav", "sound_tacho_5.wav.txt", "sound_tacho_5.wav.wav"}) {
        harness().put(name, "x");
    }
    harness().makeDirectory("sound_tacho_10.wav");
    FileSystem& files = harness().files();

    // The pattern has to cover the whole name: "sound_tacho_5.wav.txt" fails on its end and
    // ".sound_tacho_15.wav" on its leading dot, while "*" may span "5.wav" in
    // "sound_tacho_5.wav.wav". Names come back as stored, capitals included.
    EXPECT_THAT(
        files.listFiles("sound_tacho_*.wav"),
        UnorderedElementsAre("sound_tacho_60.wav", "SOUND_TACHO_45.WAV", "sound_tacho_5.wav.wav"));
    // Each "?" takes exactly one character, so 60, 45 and 15 fit. In "sound_tacho_5.wav.wav" the
    // two would take "5.", leaving "wav.wav" where ".wav" is needed. A leading dot does match "*"
    // here, unlike in a shell.
    EXPECT_THAT(
        files.listFiles("*tacho_??.wav"),
        UnorderedElementsAre("sound_tacho_60.wav", "SOUND_TACHO_45.WAV", ".sound_tacho_15.wav"));
    EXPECT_THAT(files.listFiles("nothing_*.wav"), IsEmpty());
}

TEST_P(FileSystemContract, ReadsWholeFilesAndNothingElse) {
    std::string bytes(200'000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // As 7 is odd, the values run through all 256 bytes before repeating, so zero bytes, CR
        // and LF occur throughout; a read in text mode or one that stops at a zero byte would not
        // compare equal.
        bytes[i] = static_cast<char>(i * 7);
    }
    harness().put("Config.CFG", bytes);
    harness().put("empty.cfg", "");
    harness().makeDirectory("folder.cfg");
    FileSystem& files = harness().files();

    EXPECT_EQ(files.readFile("config.cfg"), bytes);
    // An empty file is a present, empty result; nullopt is kept for names with no regular file
    // behind them.
    EXPECT_EQ(files.readFile("empty.cfg"), std::string());
    EXPECT_EQ(files.readFile("folder.cfg"), std::nullopt);
    EXPECT_EQ(files.readFile("missing.cfg"), std::nullopt);
}

TEST_P(FileSystemContract, WriteReplacesTheFileKeepingItsName) {
    harness().put("Config.cfg", "old contents that are longer");
    FileSystem& files = harness().files();

    std::string error;
    // The name is looked up without regard to case, so the save must land in "Config.cfg". The 5
    // new bytes are fewer than the 28 old ones, so a write without truncation would leave a tail.
    ASSERT_TRUE(files.writeFile("config.cfg", "new\r\n", error)) << error;
    EXPECT_EQ(files.readFile("Config.cfg"), "new\r\n");
    // One entry shows both that no second spelling was made and that no temporary file stayed.
    EXPECT_THAT(harness().entries(), UnorderedElementsAre("Config.cfg"));

    ASSERT_TRUE(files.writeFile("config.cfg.bak", "copy", error)) << error;
    EXPECT_EQ(files.readFile("config.cfg.bak"), "copy");
}

TEST_P(FileSystemContract, WriteThatCannotReplaceKeepsWhatIsThereAndSaysWhy) {
    harness().makeDirectory("config.cfg");
    FileSystem& files = harness().files();

    std::string error;
    EXPECT_FALSE(files.writeFile("config.cfg", "new", error));
    EXPECT_FALSE(error.empty());
    // Cleared so that the next check cannot pass on the message of the call before.
    error.clear();
    // Writing does not make missing parent folders; that is left to createFolder.
    EXPECT_FALSE(files.writeFile("missing-folder/config.cfg", "new", error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(files.fileExists("config.cfg"));
    EXPECT_THAT(harness().entries(), UnorderedElementsAre("config.cfg"))
        << "a temporary file was left behind";
}

TEST_P(FileSystemContract, RenameKeepsTheBytesAndNeverReplacesAFile) {
    harness().put("Config.cfg", "accounts");
    harness().put("taken", "other");
    FileSystem& files = harness().files();

    std::string error;
    // An existing target makes the rename fail; the checks at the end show that "taken" kept its
    // own bytes.
    EXPECT_FALSE(files.renameFile("config.cfg", "taken", error));
    EXPECT_FALSE(error.empty());
    error.clear();
    EXPECT_FALSE(files.renameFile("missing", "free", error));
    EXPECT_FALSE(error.empty());

    // The source is found without regard to case, and the new entry takes the spelling given here.
    ASSERT_TRUE(files.renameFile("config.cfg", "config.cfg.unreadable", error)) << error;
    EXPECT_THAT(harness().entries(), UnorderedElementsAre("config.cfg.unreadable", "taken"));
    EXPECT_EQ(files.readFile("config.cfg.unreadable"), "accounts");
    EXPECT_EQ(files.readFile("taken"), "other");
    EXPECT_FALSE(files.fileExists("config.cfg"));
}

TEST_P(FileSystemContract, CreateFolderMakesTheMissingParents) {
    FileSystem& files = harness().files();
    // Two levels are missing, "state" and "drovana", and one call has to make both.
    const std::string folder = harness().folderPath() + "/state/drovana";
    std::string error;
    ASSERT_TRUE(files.createFolder(folder, error)) << error;
    EXPECT_TRUE(files.createFolder(folder, error)) << "a folder that exists is fine: " << error;
    // Writing by the relative name shows that the full path led to the harness's own folder.
    ASSERT_TRUE(files.writeFile("state/drovana/ets2-config.cfg", "a=1\r\n", error)) << error;
    EXPECT_EQ(files.readFile("state/drovana/ets2-config.cfg"), "a=1\r\n");
}

TEST_P(FileSystemContract, CreateFolderWhereAFileStandsFailsAndSaysWhy) {
    // The file stands in the way twice: first as the folder asked for, then as a parent of it.
    // Neither attempt may alter it.
    harness().put("state", "a file");
    std::string error;
    EXPECT_FALSE(harness().files().createFolder(harness().folderPath() + "/state", error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(harness().files().createFolder(harness().folderPath() + "/state/drovana", error));
    EXPECT_EQ(harness().files().readFile("state"), "a file");
}

TEST_P(FileSystemContract, SaveRemovesTemporariesOfEndedProcessesOnly) {
    // A temporary's name is the target's name, ".tmp-", a process id and a suffix: id 4321 would
    // give "config.cfg.tmp-4321-0".
    const std::string ended = "config.cfg.tmp-" + harness().endedProcessId() + "-0";
    const std::string live = "config.cfg.tmp-" + harness().liveProcessId() + "-0";
    // Its process has ended too, but it belongs to another target, so saving config.cfg must leave
    // it alone.
    const std::string other = "other.tmp-" + harness().endedProcessId() + "-0";
    harness().put(ended, "half a save");
    harness().put(live, "a save going on");
    harness().put(other, "not ours");

    std::string error;
    ASSERT_TRUE(harness().files().writeFile("config.cfg", "whole", error)) << error;
    // Just the ended process's file is gone. The live one may be a save still under way, and the
    // temporary of this save, if one was used, must not remain.
    EXPECT_THAT(harness().entries(),
                UnorderedElementsAreArray(std::vector<std::string>{"config.cfg", live, other}));
}

}  // namespace
}  // namespace drovana::contract
