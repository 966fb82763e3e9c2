/*
 * Turns media selection options into the choices of a subtitle list, derives language codes and a
 * text kind from them, and compares them. The off flag outranks the rendition in both the kind and
 * the comparison, so an off choice carrying forced subtitles still behaves as off. Plain off and
 * automatic are built on first use and shared, while off with a forced rendition is a new object
 * on each call.
 */
#include "platform/services/KRXSubtitleOption.h"

#include "platform/media/PFMediaSelectionGroup.h"
#include "platform/services/Internationalization.h"

#include <algorithm>

namespace {

std::optional<std::string> localeOf(const PFMediaSelectionOption& option) {
    if (option.extendedLanguageTag().empty()) return std::nullopt;
    return option.localeIdentifier();
}

}  // namespace

std::string KRXMediaSelectionOptionDisplayName(const PFMediaSelectionOption& option) {
    const std::string& tag = option.extendedLanguageTag();
    // A file's track is named by its language code alone; a playlist's rendition has a name.
    if (!option.displayName().empty() && option.displayName() != tag) return option.displayName();
    // The name is empty here as well, since a name beside an empty tag was returned above; the
    // result is an empty string.
    if (tag.empty()) return option.displayName();
    return pf::displayNameOfLanguage(tag, pf::systemLanguage());
}

KRXSubtitleOption::KRXSubtitleOption(std::string displayString, std::optional<std::string> locale)
    : _displayString(std::move(displayString)), _locale(std::move(locale)) {}

// Members initialize in declaration order, so `_option` takes the reference last, after the text
// and locale have read it; declaring it earlier would leave them a moved-from reference.
KRXSubtitleOption::KRXSubtitleOption(pf::Ref<PFMediaSelectionOption> option)
    : _displayString(option ? KRXMediaSelectionOptionDisplayName(*option) : std::string()),
      _locale(option ? localeOf(*option) : std::nullopt),
      _option(std::move(option)) {}

pf::Ref<KRXSubtitleOption> KRXSubtitleOption::autoSubtitleOption() {
    // The reference is never deleted, so the shared object stays valid while other statics are
    // destroyed at exit.
    static auto* option = new pf::Ref<KRXSubtitleOption>(pf::make<KRXSubtitleOption>("Auto", std::nullopt));
    return *option;
}

pf::Ref<KRXSubtitleOption> KRXSubtitleOption::offSubtitleOption() {
    static auto* option = [] {
        auto* off = new pf::Ref<KRXSubtitleOption>(pf::make<KRXSubtitleOption>("Off", std::nullopt));
        (*off)->_off = true;
        return off;
    }();
    return *option;
}

pf::Ref<KRXSubtitleOption> KRXSubtitleOption::offSubtitleOptionWithForcedOption(pf::Ref<PFMediaSelectionOption> forced) {
    // The forced track's locale is kept, so the language codes answer for it although the text
    // says "Off".
    auto option = pf::make<KRXSubtitleOption>("Off", forced ? localeOf(*forced) : std::nullopt);
    option->_option = std::move(forced);
    option->_off = true;
    return option;
}

std::optional<std::string> KRXSubtitleOption::languageCodeOfLocale(const std::optional<std::string>& locale) {
    if (!locale) return std::nullopt;
    // "fr_CA" is cut at index 2 to "fr"; "en" has no separator and stays whole; "_CA" leaves
    // nothing and gives none.
    std::string language = locale->substr(0, locale->find_first_of("_-@"));
    if (language.empty()) return std::nullopt;
    return language;
}

std::optional<std::string> KRXSubtitleOption::languageCodeBCP() const {
    if (!_locale) return std::nullopt;
    // "pt_BR@calendar=gregorian" loses its keywords to become "pt_BR", then "pt-BR".
    std::string tag = _locale->substr(0, _locale->find('@'));
    std::replace(tag.begin(), tag.end(), '_', '-');
    if (tag.empty()) return std::nullopt;
    return tag;
}

int KRXSubtitleOption::subtitleType() const {
    if (!_option || _off) return kSubtitleTypeSubtitles;
    // A playlist's caption rendition has no playlist of its own and is no stream of a file: the
    // video stream carries it.
    if (_option->trackIndex() < 0 && _option->renditionURL().empty() &&
        _option->hasMediaCharacteristic(PFMediaCharacteristicTranscribesSpokenDialogForAccessibility))
        return kSubtitleTypeClosedCaptions;
    // Tested after closed captions, which may carry both characteristics too. Spoken dialog alone,
    // without music and sound, counts as plain subtitles.
    if (_option->hasMediaCharacteristic(PFMediaCharacteristicTranscribesSpokenDialogForAccessibility) &&
        _option->hasMediaCharacteristic(PFMediaCharacteristicDescribesMusicAndSoundForAccessibility))
        return kSubtitleTypeSDH;
    return kSubtitleTypeSubtitles;
}

std::vector<pf::Ref<PFMediaSelectionOption>> KRXSubtitleOption::sortedMediaSelectionOptions(
    const PFMediaSelectionGroup& group, bool preferSDH) {
    std::vector<pf::Ref<PFMediaSelectionOption>> sorted;
    for (const auto& option : group.options())
        if (!option->hasMediaCharacteristic(PFMediaCharacteristicContainsOnlyForcedSubtitles)) sorted.push_back(option);
    // Stable, so both halves keep the group's order: A, B (SDH), C, D (SDH) becomes B, D, A, C.
    if (preferSDH)
        std::stable_partition(sorted.begin(), sorted.end(), [](const auto& option) {
            return option->hasMediaCharacteristic(PFMediaCharacteristicTranscribesSpokenDialogForAccessibility) &&
                   option->hasMediaCharacteristic(PFMediaCharacteristicDescribesMusicAndSoundForAccessibility);
        });
    return sorted;
}

bool KRXSubtitleOption::isEqual(const pf::Object& other) const {
    if (this == &other) return true;
    auto* option = dynamic_cast<const KRXSubtitleOption*>(&other);
    if (!option) return false;
    // Decided before the renditions, so off with forced French equals plain off but not the French
    // track itself.
    if (_off || option->_off) return _off && option->_off;
    if (_option && option->_option) return _option->isEqual(*option->_option);
    // Automatic is one object; an option of a text is equal only to itself.
    return false;
}
