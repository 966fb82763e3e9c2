#pragma once

#include "platform/base/Object.h"

#include <optional>
#include <string>

// One audio track the player offers for its item, as the track picker lists it: a text to show,
// the locale of the track and whether it is surround sound.
class KRXAudioOption final : public pf::Object {
public:
    // `locale` is a locale identifier ("fr_CA", "en"); none for a track without one.
    KRXAudioOption(std::string displayString, std::optional<std::string> locale, bool surround);

    const std::string& localizedDisplayString() const { return _displayString; }
    // The language part of the locale ("fr" of "fr_CA"); none without a locale.
    std::optional<std::string> languageCodeFromLocale() const;
    // Whether the track carries more channels than stereo.
    bool containsSurroundContent() const { return _surround; }
    std::string description() const override { return _displayString; }

private:
    ~KRXAudioOption() override = default;
    std::string _displayString;
    std::optional<std::string> _locale;
    bool _surround;
};
