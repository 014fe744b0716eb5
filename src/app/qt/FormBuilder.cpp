/*
 * Turns the rows of a WindowDescription into Qt widgets that are children of the form. For each
 * row BuildControls has MakeWidget create the bare widget for its kind, then ApplyControl gives it
 * what all kinds share: name, geometry, font, colour, focus and start state. The form owns the
 * widgets, and callers find them again by object name through Child. Texts pass through FromAnsi
 * on their way to Qt.
 */
#include "app/qt/FormBuilder.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStringDecoder>
#include <QToolButton>

#include "app/qt/Fonts.h"

namespace drovana::qt {

// Tries UTF-8 first and falls back to Latin-1 when the bytes are not valid UTF-8. Plain ASCII
// reads the same both ways; "caf" followed by the single byte 0xE9 is no complete UTF-8 sequence,
// so it is read as Latin-1 and gives "café".
QString FromAnsi(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    // Stateless makes a sequence cut off at the end an error, instead of keeping it for a next
    // call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder only returns a proxy; the decoding runs when it is converted to the QString
    // named here. hasError() therefore has to be asked after this line.
    QString decoded = utf8(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    if (!utf8.hasError()) {
        return decoded;
    }
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

namespace {

// Gives the horizontal part only; callers add the vertical flag they need.
Qt::Alignment ToAlignment(Align align) {
    switch (align) {
        case Align::Centre:
            return Qt::AlignHCenter;
        case Align::Right:
            return Qt::AlignRight;
        case Align::Left:
            break;
    }
    return Qt::AlignLeft;
}

// WindowText gives an invalid QColor, which stands for no colour of its own; ApplyLook does not
// ask for it in that case.
QColor ToColour(Colour colour) {
    switch (colour) {
        case Colour::Red:
            return Qt::red;
        case Colour::HotTracking:
            return {0, 102, 204};
        case Colour::WindowText:
            break;
    }
    return {};
}

QFont ToFont(const Look& look) {
    QFont font = look.face == Face::Mono   ? EditFont()
                 : look.face == Face::Hint ? HintFont()
                                           : DefaultFont();
    font.setBold(look.bold);
    return font;
}

QWidget* MakeLabel(QWidget& form, const ControlDescription& control) {
    auto* label = new QLabel(FromAnsi(control.caption), &form);
    label->setTextFormat(Qt::PlainText);
    // Left-aligned labels keep QLabel's default, which centres the text vertically; the other two
    // are set against the top edge.
    if (control.look.align != Align::Left) {
        label->setAlignment(ToAlignment(control.look.align) | Qt::AlignTop);
    }
    return label;
}

// A bevel drawn as one etched line along the bottom or the top edge of its rectangle.
QWidget* MakeLine(QWidget& form) {
    auto* line = new QFrame(&form);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// The flat look: a line of one pixel in the mid colour around the base colour, the text inside
// it. Drawn here rather than by a style sheet, which would load Qt's style-sheet engine at start.
class ThinBorderEdit final : public QLineEdit {
public:
    explicit ThinBorderEdit(QWidget* parent) : QLineEdit(parent) {
        setFrame(false);
        // Keeps the text clear of the line that paintEvent draws over the outermost pixels.
        setTextMargins(1, 1, 1, 1);
        setAutoFillBackground(true);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QLineEdit::paintEvent(event);
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::Mid));
        // A one-pixel pen draws the right and bottom sides one pixel beyond the rectangle's size.
        // For an edit 100 wide the rectangle is cut to 99, so the right side falls on x = 99, the
        // last visible column.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

QWidget* MakeEdit(QWidget& form, const ControlDescription& control) {
    QLineEdit* edit = control.look.flat ? new ThinBorderEdit(&form) : new QLineEdit(&form);
    edit->setReadOnly(control.start.readOnly);
    // ClickFocus lets a click put the caret in the field but keeps it out of the Tab order.
    edit->setFocusPolicy(control.start.enabled ? Qt::ClickFocus : Qt::NoFocus);
    // A disabled field passes its clicks on to the form, as the area over it expects.
    edit->setAttribute(Qt::WA_TransparentForMouseEvents, control.start.readOnly);
    return edit;
}

QWidget* MakeFlatButton(QWidget& form, const ControlDescription& control) {
    auto* button = new QToolButton(&form);
    button->setText(FromAnsi(control.caption));
    button->setAutoRaise(true);
    return button;
}

QWidget* MakePushButton(QWidget& form, const ControlDescription& control) {
    auto* button = new QPushButton(FromAnsi(control.caption), &form);
    // Inside a QDialog push buttons start out as auto-default, and Return could then press one.
    button->setAutoDefault(false);
    return button;
}

QWidget* MakeCheckBox(QWidget& form, const ControlDescription& control) {
    return new QCheckBox(FromAnsi(control.caption), &form);
}

// Lays the panels out from left to right as child labels of one plain widget. With a bar 300 wide
// and panels of 100, 80 and a last one, they start at 0, 100 and 180, and the last gets 300 - 180
// = 120, whatever its own width says. Panel names count from 1 and follow the control's name. The
// panels are children of the bar, so Child finds them from the bar and not from the form.
QWidget* MakeStatusBar(QWidget& form, const WindowDescription& window,
                       const ControlDescription& control) {
    auto* bar = new QWidget(&form);
    int left = 0;
    for (std::size_t i = 0; i < window.statusPanels.size(); ++i) {
        const StatusPanel& panel = window.statusPanels[i];
        const bool last = i + 1 == window.statusPanels.size();
        auto* label = new QLabel(FromAnsi(panel.text), bar);
        label->setObjectName(FromAnsi(control.name) + "Panel" + QString::number(i + 1));
        label->setGeometry(left, 0, last ? control.place.width - left : panel.width,
                           control.place.height);
        label->setAlignment(ToAlignment(panel.align) | Qt::AlignVCenter);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setIndent(2);
        left += panel.width;
    }
    return bar;
}

// Null means that the row gets no widget, and BuildControls goes on to the next one. A new
// ControlKind needs a case here, or its rows are left out in the same way.
QWidget* MakeWidget(QWidget& form, const WindowDescription& window,
                    const ControlDescription& control) {
    switch (control.kind) {
        case ControlKind::Label:
            return MakeLabel(form, control);
        case ControlKind::BottomLine:
        case ControlKind::TopLine:
            return MakeLine(form);
        case ControlKind::Edit:
            return MakeEdit(form, control);
        case ControlKind::FlatButton:
            return MakeFlatButton(form, control);
        case ControlKind::PushButton:
            return MakePushButton(form, control);
        case ControlKind::CheckBox:
            return MakeCheckBox(form, control);
        case ControlKind::StatusBar:
            return MakeStatusBar(form, window, control);
        case ControlKind::ClickArea:
            break;
    }
    return nullptr;
}

QRect LineGeometry(const ControlDescription& control) {
    const QRect area = ToRect(control.place);
    // QRect::bottom() is the last row inside the rectangle, top + height - 1. For top 10 and
    // height 20 that is 29, so the two-pixel line starts at 28 and covers rows 28 and 29; a
    // TopLine covers 10 and 11.
    const int top = control.kind == ControlKind::BottomLine ? area.bottom() - 1 : area.top();
    return {area.left(), top, area.width(), 2};
}

void ApplyLook(QWidget& widget, const ControlDescription& control) {
    widget.setFont(ToFont(control.look));
    if (control.look.colour != Colour::WindowText) {
        // On the form's button-face background a child's text role would be ButtonText; a
        // coloured label keeps WindowText so that its own colour is drawn.
        const bool button = control.kind == ControlKind::FlatButton;
        const QPalette::ColorRole role = button ? QPalette::ButtonText : QPalette::WindowText;
        widget.setForegroundRole(role);
        // A changed copy of the widget's palette, so that its other colours stay as they are.
        QPalette palette = widget.palette();
        palette.setColor(role, ToColour(control.look.colour));
        widget.setPalette(palette);
    }
}

// The order matters: adjustSize() measures the caption in the font set by ApplyLook, and it has to
// follow setGeometry, which would otherwise put the described width back.
void ApplyControl(QWidget& widget, const ControlDescription& control) {
    widget.setObjectName(FromAnsi(control.name));
    const bool line =
        control.kind == ControlKind::BottomLine || control.kind == ControlKind::TopLine;
    widget.setGeometry(line ? LineGeometry(control) : ToRect(control.place));
    ApplyLook(widget, control);
    if (control.look.sizedToText) {
        widget.adjustSize();  // from its left edge
    }
    // Edits keep the policy MakeEdit chose from their start state; other controls never take the
    // focus from them.
    if (control.kind != ControlKind::Edit) {
        widget.setFocusPolicy(Qt::NoFocus);
    }
    widget.setEnabled(control.start.enabled);
    // Shown with the form, or at once when the form is shown already.
    widget.setVisible(control.start.shown);
}

}  // namespace

// Measures with the label's present font and width, so both must be set before. A later change of
// either does not cut the text again; the caller has to call this once more.
void SetElidedText(QLabel& label, const QString& text) {
    label.setText(label.fontMetrics().elidedText(text, Qt::ElideRight, label.width()));
    label.setToolTip(text);
}

QRect ToRect(const Place& place) {
    return {place.left, place.top, place.width, place.height};
}

void BuildWindow(QWidget& form, const WindowDescription& window) {
    form.setObjectName(FromAnsi(window.name));
    form.setWindowTitle(FromAnsi(window.caption));
    form.setFixedSize(window.clientWidth, window.clientHeight);
}

// Needs a form without these children: a second call would add a second set under the same names.
void BuildControls(QWidget& form, const WindowDescription& window) {
    form.setFont(DefaultFont());
    for (const ControlDescription& control : window.controls) {
        if (QWidget* widget = MakeWidget(form, window, control)) {
            ApplyControl(*widget, control);
        }
    }
}

void BuildForm(QWidget& form, const WindowDescription& window) {
    BuildWindow(form, window);
    BuildControls(form, window);
}

}  // namespace drovana::qt
