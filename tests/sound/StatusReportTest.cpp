/*
 * Checks the status report as the player sees and hears it: a chime, a block of game lines, then a
 * spoken time with its reason. The fixture fills a fake platform, settings, accounts and allowed
 * times with known values. A test changes a few of them and then calls Send, which passes them all
 * to SendStatusReport, so changes made after Send have no effect on that report. Results are read
 * from the fake's game lines, its played sounds and its call log.
 */
#include "sound/StatusReport.h"

#include <gtest/gtest.h>

#include "platform/fake/FakePlatform.h"

namespace drovana {
namespace {

using Texts = std::vector<std::string>;

class StatusReport : public testing::Test {
protected:
    // The voice skips files that do not exist, so every file a test expects to hear has to be put
    // here first. The chime, sound_info.wav, is not among them, yet it is expected to play.
    StatusReport() {
        fake.installPlugin();
        for (const char* name :
             {"sound_time_remains.wav", "sound_time_minus.wav", "sound_time_fulldaydt.wav",
              "sound_time_oneweekdt.wav", "sound_time_twoweeksdt.wav", "sound_time_endofshift.wav",
              "sound_time_endofweek.wav", "sound_time_break.wav"}) {
            fake.files.put(name, "RIFF");
        }
        // Hours and minutes have separate files, numbered 0 to 59 without leading zeros.
        for (int i = 0; i < 60; ++i) {
            fake.files.put("sound_time_h" + std::to_string(i) + ".wav", "RIFF");
            fake.files.put("sound_time_m" + std::to_string(i) + ".wav", "RIFF");
        }
        settings.use_newshift_time = "1";
        settings.use_newweek_time = "1";
        settings.show_remaining_time = "1";
        // Many values carry a fraction to show that it is cut and not rounded: 15.9 shows as 0:15,
        // 300.5 as 5:00 and 125.7 as 2:05.
        accounts.tacho_pause_time = 15.9;
        accounts.tacho_driving_time = 300.5;
        accounts.tacho_small_driving_time = 42;
        accounts.tacho_week_driving_time = 1000;
        accounts.tacho_twoweek_driving_time = 2000;
        // Start times count minutes: 10140.7 is one week of 10080 plus 60, shown as "wk 2, Mon
        // 01:00". Exactly 10080 is expected as "wk 1, Mon 00:00".
        accounts.tacho_newshift_time = 10140.7;
        accounts.tacho_newweek_time = 10080;
        accounts.ext_driving_hours_per_week = "**";
        allowed.allowed_minutes = 125.7;
        allowed.limit_reason = "Full day DT";
        allowed.day_remaining = 239.5;
        allowed.week_remaining = 2360;
        allowed.twoweek_remaining = 3400;
        allowed.shift_remaining = 380;
        // Cut toward zero, this must show as 0:00 with no minus sign.
        allowed.weekend_remaining = -0.9;
    }

    // Sends one whole report. Lines add up in the fake, so a test that calls this more than once
    // has to clear them in between.
    void Send() { SendStatusReport(settings, accounts, allowed, channel, fake.sound, fake.files); }

    // Has to stay declared above the channel, which is built from its parts: members are
    // initialised in the order of declaration.
    fake::FakePlatform fake;
    GameMessageChannel channel{fake.sharedMemory, fake.events, fake.sleeper};
    TachoSettings settings;
    TachoAccounts accounts;
    AllowedTime allowed;
};

TEST_F(StatusReport, FiveLinesWithRemainingTimes) {
    Send();
    // With remaining times on, an entry reads "remaining (used/limit)": 239.5 left and 300.5
    // driven give "3:59 (5:00/9:00)". The "**" comes from ext_driving_hours_per_week and [0:42]
    // from tacho_small_driving_time. The empty first and last lines are part of the report.
    const Texts expected = {
        "",
        "New shift time: wk 2, Mon 01:00 (6:20)    New week time: wk 1, Mon 00:00 (0:00)    ",
        "Rest time: 0:15 (11:00)    Full day drive time: 3:59 (5:00/9:00)** [0:42]       "
        "\"2:05 (Full day DT)\"",
        "One week drive time: 39:20 (16:40/56:00)    Two weeks drive time: 56:40 (33:20/90:00)",
        "",
    };
    EXPECT_EQ(fake.gameLines, expected);
}

TEST_F(StatusReport, FourLinesWithBothStartSwitchesAndRemainingTimesOff) {
    settings.use_newshift_time = "0";
    settings.use_newweek_time = "0";
    settings.show_remaining_time = "0";
    Send();
    // With both start switches off their line is left out, not sent empty. Without remaining times
    // the used time moves to the front and the limit stands alone in the brackets, as in "5:00
    // (9:00)".
    const Texts expected = {
        "",
        "Rest time: 0:15 (11:00)    Full day drive time: 5:00 (9:00)** [0:42]       "
        "\"2:05 (Full day DT)\"",
        "One week drive time: 16:40 (56:00)    Two weeks drive time: 33:20 (90:00)",
        "",
    };
    EXPECT_EQ(fake.gameLines, expected);
}

TEST_F(StatusReport, BreakLineFollowsTheWeekLineWhileTheBreakIsOn) {
    struct Case {
        const char* name;
        const char* showRemaining;
        bool firstPart;
        const char* line;
    };
    const Case cases[] = {
        {.name = "with remaining time",
         .showRemaining = "1",
         .firstPart = false,
         .line = "Break drive time: 1:18 (3:12/4:30)"},
        {.name = "without",
         .showRemaining = "0",
         .firstPart = false,
         .line = "Break drive time: 3:12 (4:30)"},
        {.name = "first part taken",
         .showRemaining = "1",
         .firstPart = true,
         .line = "Break drive time: 1:18 (3:12/4:30)    First part of the break taken"},
    };
    settings.use_break_time = "1";
    accounts.tacho_break_driving_time = 192.6;
    allowed.break_remaining = 78.4;
    for (const Case& c : cases) {
        // The three cases share one fake, so without this the second report would make the count
        // 12 instead of 6.
        fake.gameLines.clear();
        settings.show_remaining_time = c.showRemaining;
        accounts.tacho_break_first_part = c.firstPart;
        Send();
        // Stops the test before the fixed indexes below could read past the end. The break line
        // takes index 4, after the week line, and pushes the closing empty line to 5.
        ASSERT_EQ(fake.gameLines.size(), 6U) << c.name;
        EXPECT_EQ(fake.gameLines[4], c.line) << c.name;
        EXPECT_EQ(fake.gameLines[5], "") << c.name;
    }
}

TEST_F(StatusReport, ShiftSwitchOffLeavesTheWeekPartAlone) {
    settings.use_newshift_time = "0";
    Send();
    ASSERT_EQ(fake.gameLines.size(), 5U);
    // The line keeps its place and the four spaces at its end; just the shift part is gone.
    EXPECT_EQ(fake.gameLines[1], "New week time: wk 1, Mon 00:00 (0:00)    ");
}

TEST_F(StatusReport, ChimeStartsFirstWithoutWaitingThenLinesThenVoice) {
    Send();
    // The log holds other calls as well. Lines are reduced to "line" because their texts are
    // checked elsewhere and the order is what counts here. In the plays, "1" marks the chime,
    // which is not waited for, and "0" the spoken files.
    std::vector<std::string> order;
    for (const auto& call : fake.log.calls) {
        if (call.starts_with("play ") || call.starts_with("line")) {
            order.push_back(call.starts_with("line") ? "line" : call);
        }
    }
    const Texts expected = {"play sound_info.wav 1",
                            "line",
                            "line",
                            "line",
                            "line",
                            "line",
                            "play sound_time_remains.wav 0",
                            "play sound_time_h2.wav 0",
                            "play sound_time_m5.wav 0",
                            "play sound_time_fulldaydt.wav 0"};
    EXPECT_EQ(order, expected);
    EXPECT_EQ(fake.log.calls.front(), "play sound_info.wav 1");  // no existence test first
}

struct VoiceCase {
    const char* name;
    double allowedMinutes;
    std::string reason;
    Texts missing;
    Texts voice;
};

// Derives from the fixture so that the voice cases start from the same files and accounts.
class StatusReportVoice : public StatusReport, public testing::WithParamInterface<VoiceCase> {};

TEST_P(StatusReportVoice, SpeaksTheAllowedTimeAndReason) {
    allowed.allowed_minutes = GetParam().allowedMinutes;
    allowed.limit_reason = GetParam().reason;
    for (const auto& name : GetParam().missing) {
        fake.files.remove(name);
    }
    Send();
    Texts voice = fake.sound.played;
    // Erasing from an empty vector is undefined, so the test must end here if not even the chime
    // was played.
    ASSERT_FALSE(voice.empty());
    voice.erase(voice.begin());  // the chime
    EXPECT_EQ(voice, GetParam().voice);
}

// A negative time plays the minus file and then its size: -30 is minus, h0, m30. Zero parts are
// spoken too, so 600 gives h10 and m0. Missing files drop out one by one without stopping the
// rest. A reason must match a known text exactly: "" and "end of shift" add no file, and the voice
// ends after the minutes.
const VoiceCase kStatusReportVoiceCases[] = {
    {.name = "HoursAndMinutes",
     .allowedMinutes = 125.7,
     .reason = "Full day DT",
     .missing = {},
     .voice = {"sound_time_remains.wav 0", "sound_time_h2.wav 0", "sound_time_m5.wav 0",
               "sound_time_fulldaydt.wav 0"}},
    {.name = "Overrun",
     .allowedMinutes = -30,
     .reason = "Two weeks DT",
     .missing = {},
     .voice = {"sound_time_remains.wav 0", "sound_time_minus.wav 0", "sound_time_h0.wav 0",
               "sound_time_m30.wav 0", "sound_time_twoweeksdt.wav 0"}},
    {.name = "TenHours",
     .allowedMinutes = 600,
     .reason = "End of week",
     .missing = {},
     .voice = {"sound_time_remains.wav 0", "sound_time_h10.wav 0", "sound_time_m0.wav 0",
               "sound_time_endofweek.wav 0"}},
    {.name = "MissingFilesSkipped",
     .allowedMinutes = 125.7,
     .reason = "One week DT",
     .missing = {"sound_time_remains.wav", "sound_time_h2.wav"},
     .voice = {"sound_time_m5.wav 0", "sound_time_oneweekdt.wav 0"}},
    {.name = "StartValuesPlayNoReason",
     .allowedMinutes = 60,
     .reason = "",
     .missing = {},
     .voice = {"sound_time_remains.wav 0", "sound_time_h1.wav 0", "sound_time_m0.wav 0"}},
    {.name = "ReasonComparedCaseSensitively",
     .allowedMinutes = 61,
     .reason = "end of shift",
     .missing = {},
     .voice = {"sound_time_remains.wav 0", "sound_time_h1.wav 0", "sound_time_m1.wav 0"}},
    {.name = "EndOfShift",
     .allowedMinutes = 59,
     .reason = "End of shift",
     .missing = {},
     .voice = {"sound_time_remains.wav 0", "sound_time_h0.wav 0", "sound_time_m59.wav 0",
               "sound_time_endofshift.wav 0"}},
    {.name = "Break",
     .allowedMinutes = 42,
     .reason = "Break",
     .missing = {},
     .voice = {"sound_time_remains.wav 0", "sound_time_h0.wav 0", "sound_time_m42.wav 0",
               "sound_time_break.wav 0"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, StatusReportVoice, testing::ValuesIn(kStatusReportVoiceCases),
                         [](const auto& c) { return std::string(c.param.name); });

TEST_F(StatusReport, StartValuesShowInTheRestLine) {
    // A fresh AllowedTime holds 60 minutes and an empty reason, hence "1:00 ()". The rest line is
    // at index 2 because the start switches are still on.
    allowed = AllowedTime{};
    Send();
    ASSERT_EQ(fake.gameLines.size(), 5U);
    EXPECT_TRUE(fake.gameLines[2].ends_with("       \"1:00 ()\"")) << fake.gameLines[2];
}

}  // namespace
}  // namespace drovana
