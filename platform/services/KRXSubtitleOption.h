#pragma once

#include "platform/base/Object.h"

#include <optional>
#include <string>

// One subtitle choice the player offers for its item, as the track picker lists it: a text to
// show and the locale of the track. Besides the tracks a list may offer two choices of its own,
// off and automatic: one object each for the whole program, so they compare by identity.
class KRXSubtitleOption final : public pf::Object {
public:
    // `locale` is a locale identifier ("fr_CA", "pt-BR", "en"); none for a track without one.
    KRXSubtitleOption(std::string displayString, std::optional<std::string> locale);
    static pf::Ref<KRXSubtitleOption> autoSubtitleOption();
    static pf::Ref<KRXSubtitleOption> offSubtitleOption();

    const std::string& localizedDisplayString() const { return _displayString; }
    // The language part of the locale ("fr" of "fr_CA"); none without a locale.
    std::optional<std::string> languageCodeFromLocale() const { return languageCodeOfLocale(_locale); }
    static std::optional<std::string> languageCodeOfLocale(const std::optional<std::string>& locale);
    std::string description() const override { return _displayString; }

private:
    ~KRXSubtitleOption() override = default;
    std::string _displayString;
    std::optional<std::string> _locale;
};
