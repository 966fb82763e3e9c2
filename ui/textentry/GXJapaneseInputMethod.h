#pragma once

#include "ui/textentry/GXInputMethod.h"

// The kana, Roman square and symbol keyboards of style 4. It composes nothing: kana are typed
// as they stand.
class GXJapaneseInputMethod : public GXInputMethod {
public:
    GXJapaneseInputMethod();
    std::string name() const override { return "Japanese"; }
    std::optional<std::string> isoLanguageCode() const override { return "jpn"; }
    bool usesCandidateDisplayForKeyboard(const GXKeyboard& keyboard) const override;
    bool inputText(const std::string* text) override;
    std::optional<std::vector<pf::Ref<GXKeyboard>>> _keyboardsForTextEntryStyle(int32_t style) override;

protected:
    ~GXJapaneseInputMethod() override;
};
