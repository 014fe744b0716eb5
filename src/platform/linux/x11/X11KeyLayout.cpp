#include "platform/linux/x11/X11KeyLayout.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/linux/x11/X11KeyTable.h"

namespace drovana {
namespace {

// XKB key names (positions) and the code of each position on a US keyboard.
const std::map<std::string, int>& UsPositions() {
    static const std::map<std::string, int> positions = [] {
        std::map<std::string, int> table = {
            {"TLDE", 192}, {"AE11", 189}, {"AE12", 187}, {"AD11", 219}, {"AD12", 221},
            {"BKSL", 220}, {"AC10", 186}, {"AC11", 222}, {"AB08", 188}, {"AB09", 190},
            {"AB10", 191}, {"LSGT", 226}, {"AE10", 48},
        };
        for (int digit = 1; digit <= 9; ++digit) {
            table["AE0" + std::to_string(digit)] = 48 + digit;
        }
        const std::array<std::pair<std::string, std::string>, 3> letterRows = {
            {{"AD", "QWERTYUIOP"}, {"AC", "ASDFGHJKL"}, {"AB", "ZXCVBNM"}}};
        for (const auto& [row, letters] : letterRows) {
            for (std::size_t i = 0; i < letters.size(); ++i) {
                const std::string number = (i < 9 ? "0" : "") + std::to_string(i + 1);
                table[row + number] = letters[i];
            }
        }
        return table;
    }();
    return positions;
}

// Spare codes for displaced keys: OEM_8, then the OEM-specific codes.
constexpr std::array<int, 14> kSpareCodes = {223, 225, 227, 228, 230, 233, 234,
                                             235, 236, 237, 238, 239, 240, 241};

std::vector<std::string> KeyNames(Display* display, int minKeycode, int maxKeycode) {
    std::vector<std::string> names(256);
    // A server without the key names answers with an error, which must not end the program.
    X11ErrorTrap trap(display);
    XkbDescPtr keyboard = XkbGetMap(display, 0, XkbUseCoreKbd);
    if (keyboard == nullptr) {
        return names;
    }
    if (XkbGetNames(display, XkbKeyNamesMask, keyboard) == Success && keyboard->names != nullptr &&
        keyboard->names->keys != nullptr) {
        for (int keycode = minKeycode; keycode <= maxKeycode && keycode < 256; ++keycode) {
            const char* name = keyboard->names->keys[keycode].name;
            names[static_cast<std::size_t>(keycode)] =
                std::string(name, strnlen(name, XkbKeyNameLength));
        }
    }
    XkbFreeKeyboard(keyboard, 0, True);
    return names;
}

}  // namespace

bool X11KeyLayout::available() {
    return refresh();
}

int X11KeyLayout::virtualKeyOf(unsigned int keycode) {
    if (!refresh() || keycode >= kKeycodes) {
        return 0;
    }
    return codes_[keycode];
}

std::vector<unsigned int> X11KeyLayout::keycodesOf(int virtualKey) {
    std::vector<unsigned int> keycodes;
    if (virtualKey <= 0 || !refresh()) {
        return keycodes;
    }
    const auto& table = virtualKey >= 160 && virtualKey <= 165 ? sideCodes_ : codes_;
    for (std::size_t keycode = 0; keycode < kKeycodes; ++keycode) {
        if (table[keycode] == virtualKey) {
            keycodes.push_back(static_cast<unsigned int>(keycode));
        }
    }
    return keycodes;
}

bool X11KeyLayout::refresh() {
    Display* display = connection_.display();
    if (display == nullptr) {
        return false;
    }
    if (!listening_) {
        listenForChanges(display);  // before the first read: no change slips in between
    }
    connection_.readEvents();
    if (!stale_) {
        return true;
    }
    int minKeycode = 0;
    int maxKeycode = 0;
    XDisplayKeycodes(display, &minKeycode, &maxKeycode);
    int perKeycode = 0;
    KeySym* keysyms = XGetKeyboardMapping(display, static_cast<KeyCode>(minKeycode),
                                          maxKeycode - minKeycode + 1, &perKeycode);
    if (keysyms == nullptr) {
        return false;
    }
    const auto count = static_cast<std::size_t>(maxKeycode - minKeycode + 1) *
                       static_cast<std::size_t>(perKeycode);
    std::vector<unsigned long> mapping(keysyms, keysyms + count);
    XFree(keysyms);
    XkbStateRec state{};
    const int group = XkbGetState(display, XkbUseCoreKbd, &state) == Success ? state.group : 0;
    stale_ = false;
    if (mapping != mapping_ || group != group_ || perKeycode != keysymsPerKeycode_ ||
        minKeycode != minKeycode_) {
        mapping_ = std::move(mapping);
        keysymsPerKeycode_ = perKeycode;
        minKeycode_ = minKeycode;
        group_ = group;
        rebuild(KeyNames(display, minKeycode, maxKeycode));
    }
    return true;
}

void X11KeyLayout::listenForChanges(Display* display) {
    listening_ = true;
    int opcode = 0;
    int eventBase = 0;
    int errorBase = 0;
    int major = XkbMajorVersion;
    int minor = XkbMinorVersion;
    if (XkbQueryExtension(display, &opcode, &eventBase, &errorBase, &major, &minor)) {
        xkbEventType_ = eventBase;
        constexpr unsigned int kKeyboardChanges = XkbNewKeyboardNotifyMask | XkbMapNotifyMask;
        XkbSelectEvents(display, XkbUseCoreKbd, kKeyboardChanges, kKeyboardChanges);
        // Only a change of the group, not every press of a modifier.
        XkbSelectEventDetails(display, XkbUseCoreKbd, XkbStateNotify, XkbGroupStateMask,
                              XkbGroupStateMask);
    }
    connection_.listen([this](const XEvent& event) { noteChange(event); });
}

void X11KeyLayout::noteChange(const XEvent& event) {
    if (event.type == MappingNotify) {
        stale_ = stale_ || event.xmapping.request == MappingKeyboard;
    } else if (xkbEventType_ >= 0 && event.type == xkbEventType_) {
        const int kind = reinterpret_cast<const XkbAnyEvent&>(event).xkb_type;
        stale_ = stale_ || kind == XkbNewKeyboardNotify || kind == XkbMapNotify ||
                 kind == XkbStateNotify;
    }
}

void X11KeyLayout::rebuild(const std::vector<std::string>& keyNames) {
    codes_.fill(0);
    sideCodes_.fill(0);
    const auto perKeycode = static_cast<std::size_t>(keysymsPerKeycode_);
    const std::size_t keys = perKeycode == 0 ? 0 : mapping_.size() / perKeycode;
    // The unshifted symbol of the active group: the core mapping holds groups 1 and 2 in its
    // columns 0 and 2.
    const auto unshifted = [&](std::size_t key) {
        const std::size_t column = group_ == 1 && perKeycode > 2 ? 2 : 0;
        const unsigned long keysym = mapping_[key * perKeycode + column];
        return keysym != NoSymbol ? keysym : mapping_[key * perKeycode];
    };
    const auto keycodeOf = [&](std::size_t key) {
        return key + static_cast<std::size_t>(minKeycode_);
    };
    std::vector<bool> claimed(256, false);
    for (std::size_t key = 0; key < keys && keycodeOf(key) < kKeycodes; ++key) {
        const unsigned long keysym = unshifted(key);
        const int code = NamedVirtualKeyFromKeysym(keysym);
        codes_[keycodeOf(key)] = code;
        sideCodes_[keycodeOf(key)] = SideVirtualKeyFromKeysym(keysym);
        if (code != 0) {
            claimed[static_cast<std::size_t>(code)] = true;
        }
    }
    std::vector<std::size_t> displaced;
    for (std::size_t key = 0; key < keys && keycodeOf(key) < kKeycodes; ++key) {
        const std::size_t keycode = keycodeOf(key);
        if (codes_[keycode] != 0 || unshifted(key) == NoSymbol) {
            continue;
        }
        const auto position = UsPositions().find(keyNames[keycode]);
        if (position == UsPositions().end()) {
            continue;  // no such key on a US keyboard
        }
        if (claimed[static_cast<std::size_t>(position->second)]) {
            displaced.push_back(keycode);
        } else {
            codes_[keycode] = position->second;
        }
    }
    for (const int code : codes_) {
        if (code != 0) {
            claimed[static_cast<std::size_t>(code)] = true;
        }
    }
    auto spare = kSpareCodes.begin();
    for (const std::size_t keycode : displaced) {
        spare = std::find_if(spare, kSpareCodes.end(),
                             [&](int code) { return !claimed[static_cast<std::size_t>(code)]; });
        if (spare == kSpareCodes.end()) {
            break;
        }
        codes_[keycode] = *spare++;
    }
}

}  // namespace drovana
