#include "app/qt/Fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace drovana::qt {
namespace {

// The first installed one of `families`. Qt would try them in turn by itself, but each one that
// is missing costs it a fontconfig sort of all fonts, before the window's first paint. With none
// installed, Qt's own substitution picks.
QString FirstInstalled(const QStringList& families) {
    const QStringList installed = QFontDatabase::families();
    for (const QString& family : families) {
        if (installed.contains(family, Qt::CaseInsensitive)) {
            return family;
        }
    }
    QFont::insertSubstitutions(families.front(), families.mid(1));
    return families.front();
}

QFont MakeFont(const QString& family, QFont::StyleHint hint) {
    QFont font(family);
    font.setStyleHint(hint);
    font.setPixelSize(11);
    // The window's texts are Latin-1, which each of these fonts holds whole: no other font has to
    // be found for missing characters. Nor do they need shaping: set without it, unkerned as the
    // Windows window draws them, they never load HarfBuzz's tables and plans for each face (what
    // that saves: docs/performance.md).
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::PreferNoShaping));
    return font;
}

}  // namespace

QFont DefaultFont() {
    static const QString family =
        FirstInstalled({"MS Sans Serif", "Liberation Sans", "Arial", "Nimbus Sans", "DejaVu Sans"});
    QFont font = MakeFont(family, QFont::SansSerif);
    // The fallbacks run a little wider than the bitmap font the layout was drawn for; this keeps
    // the longest captions inside their fixed label widths.
    font.setLetterSpacing(QFont::PercentageSpacing, 96);
    return font;
}

QFont EditFont() {
    static const QString family =
        FirstInstalled({"Courier New", "Liberation Mono", "Nimbus Mono PS", "DejaVu Sans Mono"});
    QFont font = MakeFont(family, QFont::TypeWriter);
    // Set, so that the edits do not take the narrower spacing of the window's font.
    font.setLetterSpacing(QFont::PercentageSpacing, 100);
    return font;
}

QFont HintFont() {
    static const QString family =
        FirstInstalled({"Segoe UI", "Liberation Sans", "Nimbus Sans", "DejaVu Sans"});
    return MakeFont(family, QFont::SansSerif);
}

}  // namespace drovana::qt
