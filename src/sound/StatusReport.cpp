/*
 * Turns the tachograph accounts and the computed allowed time into game messages, then speaks the
 * allowed time as a chain of sound files. SendStatusReport sets the order: an opening sound, the
 * message block framed by empty messages, and the speech last. The line builders choose parts and
 * formats by the switches and fill them with values already made into text, so the order of the
 * values has to match the placeholders. SpeakTime works on the finished time text, not on minutes,
 * and cuts it into sign, hours and minutes.
 */
#include "sound/StatusReport.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "sound/LineFormat.h"
#include "sound/SoundCatalogue.h"
#include "tacho/TimeFormat.h"

namespace drovana {
namespace {

// The spaces at the end keep this part apart from the week part when both switches are on.
constexpr std::string_view kShiftPart = "New shift time: %s (%s)    ";
constexpr std::string_view kWeekPart = "New week time: %s (%s)    ";
// Nine placeholders against eight in kRestLine: the extra one is the day's remainder, ahead of the
// driven time and its limit. RestAndDayLine holds the matching value lists; leaving a value out
// there would shift the later ones and drop the last placeholder without an error.
constexpr std::string_view kRestLineWithRemaining =
    "Rest time: %s (%s)    Full day drive time: %s (%s/%s)%s [%s]       \"%s (%s)\"";
constexpr std::string_view kRestLine =
    "Rest time: %s (%s)    Full day drive time: %s (%s)%s [%s]       \"%s (%s)\"";
constexpr std::string_view kWeekLineWithRemaining =
    "One week drive time: %s (%s/%s)    Two weeks drive time: %s (%s/%s)";
constexpr std::string_view kWeekLine =
    "One week drive time: %s (%s)    Two weeks drive time: %s (%s)";
constexpr std::string_view kBreakLineWithRemaining = "Break drive time: %s (%s/%s)";
constexpr std::string_view kBreakLine = "Break drive time: %s (%s)";
constexpr std::string_view kFirstPartTaken = "    First part of the break taken";

// SpeakTime compares the whole reason text with the first member, so these have to be the same
// constants that limit_reason is filled from.
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kReasonFiles = {{
    {kReasonFullDay, "sound_time_fulldaydt.wav"},
    {kReasonOneWeek, "sound_time_oneweekdt.wav"},
    {kReasonTwoWeeks, "sound_time_twoweeksdt.wav"},
    {kReasonEndOfShift, "sound_time_endofshift.wav"},
    {kReasonEndOfWeek, "sound_time_endofweek.wav"},
    {kReasonBreak, "sound_time_break.wav"},
}};

// A floating-point minute value cut toward zero, as a time text.
std::string MinutesText(double minutes) {
    // A double picks this overload and a 32-bit setting the other, so only floating-point times
    // are cut: 59.9 becomes 59 and -59.9 becomes -59.
    return FormatMinutes(TruncateMinutes(minutes));
}
// A whole-minute setting as a time text.
std::string MinutesText(std::int32_t minutes) {
    return FormatMinutes(minutes);
}
// A game-clock stamp cut toward zero, as a game time text.
std::string GameTimeText(double gameMinute) {
    return FormatGameTime(TruncateMinutes(gameMinute));
}

std::string ShiftAndWeekLine(const TachoSettings& settings, const TachoAccounts& accounts,
                             const AllowedTime& allowed) {
    // Each part depends on its own switch. With both off the line stays empty, and
    // SendStatusReport then sends no message for it.
    std::string line;
    if (IsSwitchOn(settings.use_newshift_time)) {
        line += FillFormat(kShiftPart, {GameTimeText(accounts.tacho_newshift_time),
                                        MinutesText(allowed.shift_remaining)});
    }
    if (IsSwitchOn(settings.use_newweek_time)) {
        line += FillFormat(kWeekPart, {GameTimeText(accounts.tacho_newweek_time),
                                       MinutesText(allowed.weekend_remaining)});
    }
    return line;
}

std::string RestAndDayLine(const TachoSettings& settings, const TachoAccounts& accounts,
                           const AllowedTime& allowed) {
    if (IsSwitchOn(settings.show_remaining_time)) {
        // The list holds views of temporary strings, which live until the end of this full
        // expression. Keeping the list in a variable first would leave the views dangling.
        return FillFormat(
            kRestLineWithRemaining,
            {MinutesText(accounts.tacho_pause_time), MinutesText(settings.sleeping_time),
             MinutesText(allowed.day_remaining), MinutesText(accounts.tacho_driving_time),
             MinutesText(settings.max_driving_time), accounts.ext_driving_hours_per_week,
             MinutesText(accounts.tacho_small_driving_time), MinutesText(allowed.allowed_minutes),
             allowed.limit_reason});
    }
    return FillFormat(
        kRestLine,
        {MinutesText(accounts.tacho_pause_time), MinutesText(settings.sleeping_time),
         MinutesText(accounts.tacho_driving_time), MinutesText(settings.max_driving_time),
         accounts.ext_driving_hours_per_week, MinutesText(accounts.tacho_small_driving_time),
         MinutesText(allowed.allowed_minutes), allowed.limit_reason});
}

std::string WeekLine(const TachoSettings& settings, const TachoAccounts& accounts,
                     const AllowedTime& allowed) {
    if (IsSwitchOn(settings.show_remaining_time)) {
        return FillFormat(
            kWeekLineWithRemaining,
            {MinutesText(allowed.week_remaining), MinutesText(accounts.tacho_week_driving_time),
             MinutesText(settings.max_week_driving_time), MinutesText(allowed.twoweek_remaining),
             MinutesText(accounts.tacho_twoweek_driving_time),
             MinutesText(settings.max_twoweek_driving_time)});
    }
    return FillFormat(kWeekLine, {MinutesText(accounts.tacho_week_driving_time),
                                  MinutesText(settings.max_week_driving_time),
                                  MinutesText(accounts.tacho_twoweek_driving_time),
                                  MinutesText(settings.max_twoweek_driving_time)});
}

// Shown while use_break_time is on: like the week line, with the remainder first when
// show_remaining_time is on.
std::string BreakLine(const TachoSettings& settings, const TachoAccounts& accounts,
                      const AllowedTime& allowed) {
    std::string line =
        IsSwitchOn(settings.show_remaining_time)
            ? FillFormat(kBreakLineWithRemaining, {MinutesText(allowed.break_remaining),
                                                   MinutesText(accounts.tacho_break_driving_time),
                                                   MinutesText(settings.max_break_driving_time)})
            : FillFormat(kBreakLine, {MinutesText(accounts.tacho_break_driving_time),
                                      MinutesText(settings.max_break_driving_time)});
    // Added after the choice of format, so the note follows either form of the line.
    if (accounts.tacho_break_first_part) {
        line += kFirstPartTaken;
    }
    return line;
}

// One leading "0" goes from a text of two or more characters: "05" -> "5", "0" stays.
std::string_view DropOneLeadingZero(std::string_view text) {
    // "00" becomes "0" and "10" stays. The size test comes first, so front() is not called on an
    // empty text.
    return (text.size() >= 2 && text.front() == '0') ? text.substr(1) : text;
}

}  // namespace

void SendStatusReport(const TachoSettings& settings, const TachoAccounts& accounts,
                      const AllowedTime& allowed, GameMessageChannel& channel, SoundPlayer& player,
                      FileSystem& files) {
    // Started with kPlayAsync, whereas the spoken files below are each played to their end.
    player.play("sound_info.wav", kPlayAsync);
    channel.SendGameMessage("");
    const std::string shiftAndWeek = ShiftAndWeekLine(settings, accounts, allowed);
    if (!shiftAndWeek.empty()) {
        channel.SendGameMessage(shiftAndWeek);
    }
    channel.SendGameMessage(RestAndDayLine(settings, accounts, allowed));
    channel.SendGameMessage(WeekLine(settings, accounts, allowed));
    if (IsSwitchOn(settings.use_break_time)) {
        channel.SendGameMessage(BreakLine(settings, accounts, allowed));
    }
    channel.SendGameMessage("");
    // Speaks the same time and reason that close the rest line. It comes last because the files
    // play to their end and would hold back messages sent after them.
    SpeakTime(MinutesText(allowed.allowed_minutes), allowed.limit_reason, player, files);
}

void SpeakTime(std::string_view time, std::string_view reason, SoundPlayer& player,
               FileSystem& files) {
    // A file that does not exist is passed over, so a gap in the sound set loses one piece and the
    // rest is still spoken.
    PlaySoundFile(files, player, "sound_time_remains.wav");
    std::string text(time);
    // "-01:05" plays the minus file, then sound_time_h1.wav and sound_time_m5.wav. The sign has to
    // go before the split, or it would end up in the hours' file name.
    if (const auto minus = text.find('-'); minus != std::string::npos) {
        PlaySoundFile(files, player, "sound_time_minus.wav");
        text.erase(minus, 1);
    }
    const std::string_view unsignedText(text);
    const std::size_t colon = unsignedText.find(':');
    const std::string_view hours = unsignedText.substr(0, colon);
    // Without a colon the whole text counts as hours and the minutes are empty. The test is needed
    // because npos + 1 wraps to 0 and would give the whole text again.
    const std::string_view minutes =
        colon == std::string_view::npos ? std::string_view() : unsignedText.substr(colon + 1);
    PlaySoundFile(files, player, "sound_time_h" + std::string(DropOneLeadingZero(hours)) + ".wav");
    PlaySoundFile(files, player,
                  "sound_time_m" + std::string(DropOneLeadingZero(minutes)) + ".wav");
    // At most one reason file is played; a reason that is not in the table ends the speech after
    // the minutes.
    for (const auto& [reasonText, file] : kReasonFiles) {
        if (reason == reasonText) {
            PlaySoundFile(files, player, file);
            break;
        }
    }
}

}  // namespace drovana
