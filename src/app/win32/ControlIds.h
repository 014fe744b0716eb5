#pragma once

namespace drovana::win32 {

// Resource and control identifiers. A form's controls are numbered from its first id in the
// order of its description; they keep clear of IDOK and IDCANCEL, which IsDialogMessage sends
// for Enter and Esc.
enum ControlId : int {
    kIconResource = 1,
    kForm1FirstControl = 100,
    kForm3FirstControl = 200,
    kForm4FirstControl = 300,
};

}  // namespace drovana::win32
