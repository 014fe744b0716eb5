/*
 * Describes the second-screen window as compile-time data: a table of controls with place, caption
 * and starting state, and a window description that refers to it. There is no behaviour here; the
 * "about" texts say what each control is for. The starting states fit a page that is off: the
 * button for a new link is disabled and the red error label is hidden.
 */
#pragma once

#include <array>

#include "app/WindowDescription.h"

namespace drovana {

// TForm4, the second screen: the page for a phone or tablet turned on and off, its address and
// QR code, and a new link.
inline constexpr std::array<ControlDescription, 7> kWebViewWindowControls = {{
    {.name = "CheckBox1",
     .kind = ControlKind::CheckBox,
     .place = {16, 16, 249, 17},
     .caption = "Show Drovana on a phone or tablet",
     .about = "switch: web_view, the page served on the home network"},
    {.name = "Label1",
     .kind = ControlKind::Label,
     .place = {16, 44, 249, 13},
     .caption = "Open this address on the same network:",
     .about = "caption of Edit1"},
    {.name = "Edit1",
     .kind = ControlKind::Edit,
     .place = {16, 60, 249, 21},
     .look = {.face = Face::Mono},
     .start = {.readOnly = true},
     .about = "the page's address with its token; empty while the page is off"},
    {.name = "QrCode1",
     .kind = ControlKind::ClickArea,
     .place = {60, 90, 161, 161},
     .about = "the address as a QR code, painted by the view while the page is on"},
    {.name = "Button1",
     .kind = ControlKind::PushButton,
     .place = {16, 262, 105, 25},
     .caption = "New link",
     .start = {.enabled = false},
     .about = "a new token: every address given before stops working; enabled while serving"},
    {.name = "Label2",
     .kind = ControlKind::Label,
     .place = {16, 296, 249, 13},
     .caption = "The page shows your driving figures, nothing else.",
     .about = "what the page gives away"},
    {.name = "Label3",
     .kind = ControlKind::Label,
     .place = {16, 314, 249, 13},
     .look = {.colour = Colour::Red, .elided = true},
     .start = {.shown = false},
     .about = "why the page could not be served"},
}};

// The client size and the places above belong together: 16 + 249 leaves 16 of the 281 on the
// right, and the 161 wide QR area at 60 leaves 60 on both sides, so a new width means moving the
// controls too.
inline constexpr WindowDescription kWebViewWindow = {
    .name = "TForm4",
    .caption = "Second screen",
    .clientWidth = 281,
    .clientHeight = 340,
    .controls = kWebViewWindowControls,
};

}  // namespace drovana
