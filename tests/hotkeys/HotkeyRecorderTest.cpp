/*
 * Drives a HotkeyRecorder as its dialog would: show it, press keys, then store, clear or close.
 * edit1 shows the chord being recorded and edit3 the stored one, both by key name, while the
 * settings hold codes. The fixture shows the recorder before each test and counts the saves.
 */
#include "hotkeys/HotkeyRecorder.h"

#include <gtest/gtest.h>

namespace drovana {
namespace {

class HotkeyRecorderTest : public testing::Test {
protected:
    // The settings still hold their default hotkey here, which edit3 shows as [F12].
    HotkeyRecorderTest() { recorder.FormShow(settings); }

    // Drops the results, so tests of closeDialog and consumeKey call FormKeyDown themselves.
    void Press(std::initializer_list<int> codes) {
        for (int code : codes) {
            recorder.FormKeyDown(code);
        }
    }

    // Stores the recorded keys; the save sees the hotkey already stored.
    bool Store(bool saveResult = true) {
        // saveResult lets a test play a failed save; Button2Click is expected to hand it back.
        return recorder.Button2Click(settings, [&] {
            ++saves;
            storedWhenSaved = settings.hotkey_tacho;
            return saveResult;
        });
    }

    TachoSettings settings;
    HotkeyRecorder recorder;
    int saves = 0;
    std::string storedWhenSaved;
};

TEST_F(HotkeyRecorderTest, ShowingStartsEmptyAndShowsTheStoredHotkeyByName) {
    EXPECT_EQ(recorder.edit1(), "");
    EXPECT_EQ(recorder.edit3(), "[F12]");
}

TEST_F(HotkeyRecorderTest, RecordsEachKeyOnceAndStoresTheChordAsCodes) {
    // The second 17 acts like a repeated key press and must add nothing.
    Press({17, 123, 17});
    EXPECT_EQ(recorder.edit1(), "[Ctrl][F12]");
    EXPECT_TRUE(Store());
    EXPECT_EQ(settings.hotkey_tacho, "[17][123]");
    EXPECT_EQ(recorder.edit3(), "[Ctrl][F12]");
    EXPECT_EQ(recorder.edit1(), "[Ctrl][F12]");
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(storedWhenSaved, "[17][123]");
}

// Code 192 has no row in the name table, so the bracketed code serves as its name too.
TEST_F(HotkeyRecorderTest, KeyWithoutNameIsRecordedAndStoredByCode) {
    Press({192});
    EXPECT_EQ(recorder.edit1(), "[192]");
    Store();
    EXPECT_EQ(settings.hotkey_tacho, "[192]");
}

// Esc is recorded like another key and also asks to close. Nothing is saved, and the recorded keys
// stay in the field until FormShow empties it.
TEST_F(HotkeyRecorderTest, EscRecordsThenClosesAndTheNextShowingEmptiesTheField) {
    EXPECT_FALSE(recorder.FormKeyDown(17).closeDialog);
    const KeyDownResult esc = recorder.FormKeyDown(27);
    EXPECT_TRUE(esc.closeDialog);
    EXPECT_FALSE(esc.consumeKey);
    EXPECT_EQ(recorder.edit1(), "[Ctrl][Esc]");
    EXPECT_EQ(saves, 0);
    recorder.FormShow(settings);
    EXPECT_EQ(recorder.edit1(), "");
}

// Only the Alt press itself is consumed; the A after it is not.
TEST_F(HotkeyRecorderTest, AltIsRecordedAndConsumed) {
    const KeyDownResult alt = recorder.FormKeyDown(18);
    EXPECT_TRUE(alt.consumeKey);
    EXPECT_FALSE(alt.closeDialog);
    EXPECT_FALSE(recorder.FormKeyDown(65).consumeKey);
    EXPECT_EQ(recorder.edit1(), "[Alt][A]");
}

// A failed save does not bring the old hotkey back: the setting and edit3 are empty, and only the
// return value tells of the failure.
TEST_F(HotkeyRecorderTest, StoringNothingGivesAnEmptyHotkeyAndStillSaves) {
    EXPECT_FALSE(Store(false));
    EXPECT_EQ(settings.hotkey_tacho, "");
    EXPECT_EQ(recorder.edit3(), "");
    EXPECT_EQ(saves, 1);
}

// Both ways of emptying touch the recording alone, so edit3 keeps showing the stored hotkey.
TEST_F(HotkeyRecorderTest, ClearAndClickOnTheFieldEmptyIt) {
    Press({17, 123});
    recorder.SpeedButton1Click();
    EXPECT_EQ(recorder.edit1(), "");
    Press({16});
    recorder.Edit1ImageClick();
    EXPECT_EQ(recorder.edit1(), "");
    EXPECT_EQ(recorder.edit3(), "[F12]");
}

}  // namespace
}  // namespace drovana
