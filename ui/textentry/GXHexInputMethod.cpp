/*
 * Serves style 1 with one newly made keyboard and answers nullopt for every other style.
 */
#include "ui/textentry/GXHexInputMethod.h"

#include "ui/textentry/GXKeyboardHex.h"

GXHexInputMethod::GXHexInputMethod() = default;
GXHexInputMethod::~GXHexInputMethod() = default;

std::optional<std::vector<pf::Ref<GXKeyboard>>> GXHexInputMethod::_keyboardsForTextEntryStyle(int32_t style) {
    if (style != 1) return std::nullopt;
    return std::vector<pf::Ref<GXKeyboard>>{pf::make<GXKeyboardHex>()};
}
