/*
 * Declares an input method that supplies its own name and keyboards and inherits the composition
 * buffer unchanged.
 */
#pragma once

#include "ui/textentry/GXInputMethod.h"

// The hexadecimal keyboard of style 1.
class GXHexInputMethod : public GXInputMethod {
public:
    GXHexInputMethod();
    std::string name() const override { return "Hexacecimal"; }
    bool usesCandidateDisplayForKeyboard(const GXKeyboard&) const override { return false; }
    std::optional<std::vector<pf::Ref<GXKeyboard>>> _keyboardsForTextEntryStyle(int32_t style) override;

protected:
    ~GXHexInputMethod() override;
};
