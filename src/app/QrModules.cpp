/*
 * Encodes a text with the qrcodegen library and copies the result into a plain square of modules,
 * so that callers need not know the library's packed buffers.
 */
#include "app/QrModules.h"

#include <qrcodegen.h>

#include <cstdint>
#include <string>

namespace drovana {

QrModules EncodeQr(std::string_view text) {
    std::vector<std::uint8_t> code(qrcodegen_BUFFER_LEN_MAX);
    std::vector<std::uint8_t> work(qrcodegen_BUFFER_LEN_MAX);
    // The std::string adds the terminating null the C function needs and a string_view may lack.
    if (!qrcodegen_encodeText(std::string(text).c_str(), work.data(), code.data(),
                              qrcodegen_Ecc_MEDIUM, qrcodegen_VERSION_MIN, qrcodegen_VERSION_MAX,
                              qrcodegen_Mask_AUTO, true)) {
        return {};
    }
    QrModules modules;
    modules.size = qrcodegen_getSize(code.data());
    const auto side = static_cast<std::size_t>(modules.size);
    modules.dark.reserve(side * side);
    // y is the outer loop because QrModules::at looks up y * size + x.
    for (int y = 0; y < modules.size; ++y) {
        for (int x = 0; x < modules.size; ++x) {
            modules.dark.push_back(qrcodegen_getModule(code.data(), x, y));
        }
    }
    return modules;
}

}  // namespace drovana
