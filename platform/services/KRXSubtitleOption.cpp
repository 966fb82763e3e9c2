#include "platform/services/KRXSubtitleOption.h"

KRXSubtitleOption::KRXSubtitleOption(std::string displayString, std::optional<std::string> locale)
    : _displayString(std::move(displayString)), _locale(std::move(locale)) {}

pf::Ref<KRXSubtitleOption> KRXSubtitleOption::autoSubtitleOption() {
    static auto* option = new pf::Ref<KRXSubtitleOption>(pf::make<KRXSubtitleOption>("Auto", std::nullopt));
    return *option;
}

pf::Ref<KRXSubtitleOption> KRXSubtitleOption::offSubtitleOption() {
    static auto* option = new pf::Ref<KRXSubtitleOption>(pf::make<KRXSubtitleOption>("Off", std::nullopt));
    return *option;
}

std::optional<std::string> KRXSubtitleOption::languageCodeOfLocale(const std::optional<std::string>& locale) {
    if (!locale) return std::nullopt;
    std::string language = locale->substr(0, locale->find_first_of("_-@"));
    if (language.empty()) return std::nullopt;
    return language;
}
