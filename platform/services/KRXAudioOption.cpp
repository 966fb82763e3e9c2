/*
 * Describes one audio track for a picker and orders the renditions of a group. An option is built
 * from plain values or from a rendition, and only the second kind can carry something to play.
 * Sorting first leaves out variants that were not asked for, then moves the wanted ones to the
 * front.
 */
#include "platform/services/KRXAudioOption.h"

#include "platform/media/PFMediaSelectionGroup.h"
#include "platform/services/KRXSubtitleOption.h"

#include <algorithm>

KRXAudioOption::KRXAudioOption(std::string displayString, std::optional<std::string> locale, bool surround)
    : _displayString(std::move(displayString)), _locale(std::move(locale)), _surround(surround) {}

// _option is declared last and so initialised last; the other members read `option` before it is
// moved from, and reordering the fields would break this. A null option gives an empty text, no
// locale and no surround.
KRXAudioOption::KRXAudioOption(pf::Ref<PFMediaSelectionOption> option)
    : _displayString(option ? KRXMediaSelectionOptionDisplayName(*option) : std::string()),
      _locale(option && !option->extendedLanguageTag().empty() ? std::optional<std::string>(option->localeIdentifier())
                                                                : std::nullopt),
      _surround(option && option->hasMediaCharacteristic(PFMediaCharacteristicContainsSurroundSound)),
      _option(std::move(option)) {}

std::optional<std::string> KRXAudioOption::languageCodeFromLocale() const {
    return KRXSubtitleOption::languageCodeOfLocale(_locale);
}

// Take a group of English stereo, English surround and French surround. Without `surround`, the
// English surround is dropped and the French one stays, as French has nothing else; with it, the
// order becomes English surround, French surround, English stereo.
std::vector<pf::Ref<PFMediaSelectionOption>> KRXAudioOption::sortedMediaSelectionOptions(const PFMediaSelectionGroup& group,
                                                                                        bool surround,
                                                                                        bool videoDescriptions) {
    const auto& options = group.options();
    // Whether the option's language has a rendition without `characteristic`.
    auto languageHasOneWithout = [&](const PFMediaSelectionOption& option, const char* characteristic) {
        // The option itself never counts here, since it is only asked about a characteristic it
        // has.
        return std::any_of(options.begin(), options.end(), [&](const auto& other) {
            return other->languageCode() == option.languageCode() && !other->hasMediaCharacteristic(characteristic);
        });
    };
    std::vector<pf::Ref<PFMediaSelectionOption>> sorted;
    for (const auto& option : options) {
        if (!surround && option->hasMediaCharacteristic(PFMediaCharacteristicContainsSurroundSound) &&
            languageHasOneWithout(*option, PFMediaCharacteristicContainsSurroundSound))
            continue;
        if (!videoDescriptions && option->hasMediaCharacteristic(PFMediaCharacteristicDescribesVideoForAccessibility) &&
            languageHasOneWithout(*option, PFMediaCharacteristicDescribesVideoForAccessibility))
            continue;
        sorted.push_back(option);
    }
    if (surround)
        std::stable_partition(sorted.begin(), sorted.end(), [](const auto& option) {
            return option->hasMediaCharacteristic(PFMediaCharacteristicContainsSurroundSound);
        });
    // This partition runs last, so video descriptions come before surround; being stable, it keeps
    // surround first within both halves.
    if (videoDescriptions)
        std::stable_partition(sorted.begin(), sorted.end(), [](const auto& option) {
            return option->hasMediaCharacteristic(PFMediaCharacteristicDescribesVideoForAccessibility);
        });
    return sorted;
}

const std::vector<std::string>& KRXAudioOption::ac3MediaSubTypes() {
    static const auto* types = new std::vector<std::string>{"ac-3", "ec-3"};
    return *types;
}

// Options made from text have no rendition, so each equals only itself, even when the texts agree.
bool KRXAudioOption::isEqual(const pf::Object& other) const {
    if (this == &other) return true;
    auto* option = dynamic_cast<const KRXAudioOption*>(&other);
    return option && _option && option->_option && _option->isEqual(*option->_option);
}
