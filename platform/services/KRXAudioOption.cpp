#include "platform/services/KRXAudioOption.h"

#include "platform/services/KRXSubtitleOption.h"

KRXAudioOption::KRXAudioOption(std::string displayString, std::optional<std::string> locale, bool surround)
    : _displayString(std::move(displayString)), _locale(std::move(locale)), _surround(surround) {}

std::optional<std::string> KRXAudioOption::languageCodeFromLocale() const {
    return KRXSubtitleOption::languageCodeOfLocale(_locale);
}
