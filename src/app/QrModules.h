#pragma once

#include <string_view>
#include <vector>

namespace drovana {

// A QR code as a square of modules, row by row; no quiet zone (the views leave four modules
// of margin around it).
struct QrModules {
    int size = 0;  // 0: the text does not fit a QR code
    std::vector<bool> dark;
    bool at(int x, int y) const {
        return dark[static_cast<std::size_t>(y) * static_cast<std::size_t>(size) +
                    static_cast<std::size_t>(x)];
    }
};

// The text's QR code at error correction level M (read from a phone's screen or a print).
QrModules EncodeQr(std::string_view text);

}  // namespace drovana
