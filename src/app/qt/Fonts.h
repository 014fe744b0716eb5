#pragma once

#include <QFont>

namespace drovana::qt {

// The window's fonts at the pixel sizes of the layout, with the closest installed fallbacks.
QFont DefaultFont();  // "MS Sans Serif", 11 px
QFont EditFont();     // "Courier New", 11 px
QFont HintFont();     // "Segoe UI", 11 px

}  // namespace drovana::qt
