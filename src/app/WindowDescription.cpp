/*
 * Looks up a window's control by its exact name, from the front, so the first of two equal names
 * wins; an unknown name throws instead of giving an index.
 */
#include "app/WindowDescription.h"

#include <stdexcept>
#include <string>

namespace drovana {

std::size_t ControlIndex(const WindowDescription& window, std::string_view name) {
    for (std::size_t i = 0; i < window.controls.size(); ++i) {
        if (window.controls[i].name == name) {
            return i;
        }
    }
    throw std::out_of_range(std::string(window.name) + " has no control " + std::string(name));
}

const ControlDescription& FindControl(const WindowDescription& window, std::string_view name) {
    return window.controls[ControlIndex(window, name)];
}

}  // namespace drovana
