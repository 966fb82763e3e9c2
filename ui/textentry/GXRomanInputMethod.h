#pragma once

#include "ui/textentry/GXInputMethod.h"

// The Latin keyboards: log-in for styles 2, 4 and 5, numbers for 3, search for 6, each followed
// by the history keyboard when asked for and one can be made.
class GXRomanInputMethod : public GXInputMethod {
public:
    GXRomanInputMethod();
    std::string name() const override { return "Roman"; }
    std::optional<std::string> isoLanguageCode() const override { return "eng"; }
    bool usesCandidateDisplayForKeyboard(const GXKeyboard&) const override { return false; }
    std::optional<std::vector<pf::Ref<GXKeyboard>>> _keyboardsForTextEntryStyle(int32_t style) override;

protected:
    ~GXRomanInputMethod() override;
};
