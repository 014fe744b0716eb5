// The main window's description: the controls the window has always had keep their places when
// new ones come, and no two controls overlap.
#include "app/MainWindow.h"

#include <gtest/gtest.h>

#include <string>

namespace drovana {
namespace {

// One expected position, looked up by control name. The braces give left, top, width and height in
// that order, so {16, 24, 329, 13} reaches from 16 to 345 across and from 24 to 37 down.
struct KeptPlace {
    const char* name;
    Place place;
};

// Every control of the window before the break's column, where it has always been.
const KeptPlace kKeptPlaces[] = {
    {"Label7", {16, 24, 329, 13}},        {"Label10", {16, 48, 329, 13}},
    {"Label11", {16, 64, 329, 13}},       {"Label12", {16, 88, 329, 13}},
    {"Label13", {16, 104, 329, 13}},      {"Bevel1", {24, 136, 97, 9}},
    {"Label8", {128, 136, 105, 13}},      {"Bevel4", {240, 136, 97, 9}},
    {"Label2", {16, 160, 193, 13}},       {"Edit1", {224, 160, 121, 21}},
    {"Label3", {16, 184, 193, 13}},       {"Edit2", {224, 184, 121, 21}},
    {"Label4", {16, 208, 193, 13}},       {"Edit3", {224, 208, 121, 21}},
    {"Bevel2", {24, 240, 97, 9}},         {"Label9", {128, 240, 105, 13}},
    {"Bevel5", {240, 240, 97, 9}},        {"Label5", {16, 264, 193, 13}},
    {"Edit4", {224, 264, 121, 21}},       {"Label6", {16, 288, 193, 13}},
    {"Edit5", {224, 288, 121, 21}},       {"Bevel3", {24, 320, 313, 9}},
    {"SpeedButton1", {16, 344, 81, 25}},  {"SpeedButton2", {104, 344, 81, 25}},
    {"SpeedButton3", {192, 344, 81, 25}}, {"Button2", {280, 344, 65, 25}},
    {"CheckBox1", {40, 384, 121, 17}},    {"CheckBox2", {176, 384, 129, 17}},
    {"CheckBox3", {40, 408, 129, 17}},    {"CheckBox4", {176, 408, 17, 17}},
    {"CheckBox5", {192, 408, 121, 17}},   {"Label14", {16, 432, 329, 13}},
    {"SaveProblem", {16, 448, 200, 13}},  {"Label1", {224, 448, 132, 13}},
};

// Compares the size as well as the corner, so a control that was only resized counts as changed
// too.
bool SamePlace(const Place& a, const Place& b) {
    return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}

TEST(MainWindowDescription, ControlsOfTodayKeepTheirPlaces) {
    for (const KeptPlace& kept : kKeptPlaces) {
        // EXPECT lets the loop go on after a mismatch, and the streamed name tells which control
        // it was, so one run reports every displaced control.
        EXPECT_TRUE(SamePlace(FindControl(kMainWindow, kept.name).place, kept.place)) << kept.name;
    }
    // The status bar stays at the bottom and spans the window, which grew to the right only.
    const Place bar = FindControl(kMainWindow, "StatusBar1").place;
    // The top of 465 and the height of 19 add up to the client height of 484 checked next;
    // changing one of the three means changing another.
    EXPECT_TRUE(SamePlace(bar, {0, 465, kMainWindow.clientWidth, 19}));
    EXPECT_EQ(kMainWindow.clientHeight, 484);
    // A lower bound, so further columns may widen the window. The kept control reaching furthest
    // right is Label1, which ends at 224 + 132 = 356.
    EXPECT_GE(kMainWindow.clientWidth, 361);
}

// The comparisons are strict, so controls that merely touch do not overlap: one with top 48 and
// height 13 ends at 61, and another may start at 61.
bool Overlap(const Place& a, const Place& b) {
    return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
           b.top < a.top + a.height;
}

// The names are listed by hand, so a control added later is covered only once it is entered here.
// Each listed control is compared with the whole window description, older controls and the other
// listed ones alike; pairs of two unlisted controls are not compared.
TEST(MainWindowDescription, TheBreaksControlsLieInsideTheWindowAndOverlapNoOther) {
    for (const char* name : {"Label15", "Bevel6", "Label16", "Bevel7", "Label17", "Edit6",
                             "Label18", "Edit7", "Label19", "Edit8", "CheckBox6"}) {
        const Place place = FindControl(kMainWindow, name).place;
        EXPECT_LE(place.left + place.width, kMainWindow.clientWidth) << name;
        for (const ControlDescription& other : kMainWindow.controls) {
            // A control with a real size overlaps itself, so its own entry has to be skipped.
            if (other.name != name) {
                EXPECT_FALSE(Overlap(place, other.place)) << name << " and " << other.name;
            }
        }
    }
}

}  // namespace
}  // namespace drovana
