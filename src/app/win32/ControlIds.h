#pragma once

namespace drovana::win32 {

// Resource and control identifiers. Controls keep clear of IDOK and IDCANCEL, which
// IsDialogMessage sends for Enter and Esc.
enum ControlId : int {
    kIconResource = 1,

    kLabel7 = 100,
    kLabel10,
    kLabel11,
    kLabel12,
    kLabel13,
    kLabel14,
    kLabel1,
    kSaveProblem,
    kEdit1,  // Edit1 to Edit5 follow each other
    kEdit5 = kEdit1 + 4,
    kSpeedButton1,
    kSpeedButton2,
    kSpeedButton3,
    kButton2,
    kCheckBox1,  // CheckBox1 to CheckBox5 follow each other
    kCheckBox5 = kCheckBox1 + 4,
    kStatusBar1,

    kForm3Edit1 = 200,
    kForm3Edit3,
    kForm3SpeedButton1,
    kForm3Button2,
};

}  // namespace drovana::win32
