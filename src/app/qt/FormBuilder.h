#pragma once

#include <QLabel>
#include <QString>
#include <QWidget>
#include <string_view>

#include "app/WindowDescription.h"

namespace drovana::qt {

// A program text for the window. The program's own texts are Windows-1252 bytes, of which the
// windows use the Latin-1 ones; texts the system hands out (error reasons in the user's language,
// paths) are UTF-8, and are shown as such.
QString FromAnsi(std::string_view text);

// Gives `form` the described window's name, caption and fixed client size, and a child widget
// per control, named as the control (ClickArea rows make none: the form takes those clicks).
void BuildForm(QWidget& form, const WindowDescription& window);
// BuildForm in two steps: the window itself, which needs no font, then its controls, which do.
void BuildWindow(QWidget& form, const WindowDescription& window);
void BuildControls(QWidget& form, const WindowDescription& window);

// The child built for that control.
template <typename Widget>
Widget& Child(const QWidget& form, std::string_view name) {
    auto* child = form.findChild<Widget*>(FromAnsi(name), Qt::FindDirectChildrenOnly);
    Q_ASSERT(child != nullptr);
    return *child;
}

QRect ToRect(const Place& place);

// A label of the elided look: the text cut to its width with "...", the whole in its tooltip.
void SetElidedText(QLabel& label, const QString& text);

}  // namespace drovana::qt
