#include "app/qt/Fonts.h"

#include <QStringList>

namespace drovana::qt {
namespace {

QFont MakeFont(const QString& family, const QStringList& fallbacks, QFont::StyleHint hint) {
    QFont::insertSubstitutions(family, fallbacks);
    QFont font(family);
    font.setStyleHint(hint);
    font.setPixelSize(11);
    return font;
}

}  // namespace

QFont DefaultFont() {
    QFont font =
        MakeFont("MS Sans Serif", {"Liberation Sans", "Arial", "Nimbus Sans", "DejaVu Sans"},
                 QFont::SansSerif);
    // The fallbacks run a little wider than the bitmap font the layout was drawn for; this keeps
    // the longest captions inside their fixed label widths.
    font.setLetterSpacing(QFont::PercentageSpacing, 96);
    return font;
}

QFont EditFont() {
    QFont font = MakeFont("Courier New", {"Liberation Mono", "Nimbus Mono PS", "DejaVu Sans Mono"},
                          QFont::TypeWriter);
    // Set, so that the edits do not take the narrower spacing of the window's font.
    font.setLetterSpacing(QFont::PercentageSpacing, 100);
    return font;
}

QFont HintFont() {
    return MakeFont("Segoe UI", {"Liberation Sans", "Nimbus Sans", "DejaVu Sans"},
                    QFont::SansSerif);
}

}  // namespace drovana::qt
