#include "app/QrModules.h"

#include <qrcodegen.hpp>
#include <string>

namespace drovana {

QrModules EncodeQr(std::string_view text) {
    QrModules modules;
    try {
        const auto code = qrcodegen::QrCode::encodeText(std::string(text).c_str(),
                                                        qrcodegen::QrCode::Ecc::MEDIUM);
        modules.size = code.getSize();
        const auto side = static_cast<std::size_t>(modules.size);
        modules.dark.reserve(side * side);
        for (int y = 0; y < modules.size; ++y) {
            for (int x = 0; x < modules.size; ++x) {
                modules.dark.push_back(code.getModule(x, y));
            }
        }
    } catch (const qrcodegen::data_too_long&) {
        modules = {};
    }
    return modules;
}

}  // namespace drovana
