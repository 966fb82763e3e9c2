/*
 * Describes the renditions a user can pick and chooses one of them from a player's preferences. An
 * option can be written out as a property list and recognised from it later, which carries a
 * choice over to another reading of the same media. A group scores its options against the
 * criteria one language at a time. The filters and the matching hand back references to the same
 * options, not copies.
 */
#include "platform/media/PFMediaSelectionGroup.h"

#include "platform/services/Internationalization.h"

#include <algorithm>

PFMediaSelectionOption::PFMediaSelectionOption(std::string mediaType, std::string extendedLanguageTag,
                                               std::string displayName, std::vector<std::string> characteristics,
                                               int trackIndex)
    : _mediaType(std::move(mediaType)),
      _languageTag(std::move(extendedLanguageTag)),
      _displayName(std::move(displayName)),
      _characteristics(std::move(characteristics)),
      _trackIndex(trackIndex) {}

PFMediaSelectionOption::~PFMediaSelectionOption() = default;

// Every hyphen is replaced, not just the first: "zh-Hant-TW" becomes "zh_Hant_TW".
std::string PFMediaSelectionOption::localeIdentifier() const {
    std::string id = _languageTag;
    std::replace(id.begin(), id.end(), '-', '_');
    return id;
}

// Without a hyphen find returns npos and substr then takes the whole tag, so "fr" stays "fr".
std::string PFMediaSelectionOption::languageCode() const { return _languageTag.substr(0, _languageTag.find('-')); }

bool PFMediaSelectionOption::hasMediaCharacteristic(const std::string& characteristic) const {
    return std::find(_characteristics.begin(), _characteristics.end(), characteristic) != _characteristics.end();
}

// isDescribedByPropertyList looks these keys up by name, so a key renamed here has to be renamed
// there too, and lists written before would no longer match as they did.
pf::Value PFMediaSelectionOption::propertyList() const {
    pf::Value characteristics = pf::Value::array();
    for (const auto& characteristic : _characteristics) characteristics.append(characteristic);
    return pf::Value::dictionary({{"mediaType", _mediaType},
                                  {"languageTag", _languageTag},
                                  {"name", _displayName},
                                  {"characteristics", characteristics},
                                  {"trackIndex", _trackIndex}});
}

bool PFMediaSelectionOption::isDescribedByPropertyList(const pf::Value& propertyList) const {
    if (!propertyList.isDictionary() || propertyList["mediaType"] != pf::Value(_mediaType)) return false;
    // A stream of the file is named by its index: the reading may learn its language late, so
    // two readings of one file can differ in everything else.
    if (_trackIndex >= 0 && propertyList["trackIndex"].isInteger()) return propertyList["trackIndex"].intValue() == _trackIndex;
    // Reached when the option has no stream index or the list gives no integer one. Only the
    // list's own entries are compared, so a partial list is enough: one with just "mediaType" and
    // "languageTag" matches whatever the name is. An entry the option does not have reads as null
    // and rules it out.
    pf::Value mine = this->propertyList();
    for (const std::string& key : propertyList.allKeys())
        if (mine[key].isNull() || mine[key] != propertyList[key]) return false;
    return true;
}

// Compares content, not identity. What setRendition stored takes no part, so two options that
// differ only in group ID or URL are equal.
bool PFMediaSelectionOption::isEqual(const pf::Object& other) const {
    auto* option = dynamic_cast<const PFMediaSelectionOption*>(&other);
    return option && option->_mediaType == _mediaType && option->_languageTag == _languageTag &&
           option->_displayName == _displayName && option->_characteristics == _characteristics &&
           option->_trackIndex == _trackIndex;
}

std::string PFMediaSelectionOption::description() const {
    return "<PFMediaSelectionOption " + _mediaType + " " + _languageTag + " \"" + _displayName + "\">";
}

PFMediaSelectionCriteria::PFMediaSelectionCriteria(std::vector<std::string> preferredLanguages,
                                                   std::vector<std::string> preferredMediaCharacteristics)
    : _languages(std::move(preferredLanguages)), _characteristics(std::move(preferredMediaCharacteristics)) {}

PFMediaSelectionCriteria::~PFMediaSelectionCriteria() = default;

// Both lists are compared in order: languages "en", "fr" and "fr", "en" are different criteria.
bool PFMediaSelectionCriteria::isEqual(const pf::Object& other) const {
    auto* criteria = dynamic_cast<const PFMediaSelectionCriteria*>(&other);
    return criteria && criteria->_languages == _languages && criteria->_characteristics == _characteristics;
}

std::string PFMediaSelectionCriteria::description() const {
    std::string text = "<PFMediaSelectionCriteria languages:";
    for (const auto& language : _languages) text += " " + language;
    text += " characteristics:";
    for (const auto& characteristic : _characteristics) text += " " + characteristic;
    return text + ">";
}

PFMediaSelectionGroup::PFMediaSelectionGroup(std::string characteristic,
                                             std::vector<pf::Ref<PFMediaSelectionOption>> options,
                                             pf::Ref<PFMediaSelectionOption> defaultOption, bool allowsEmptySelection)
    : _characteristic(std::move(characteristic)),
      _options(std::move(options)),
      _defaultOption(std::move(defaultOption)),
      _allowsEmptySelection(allowsEmptySelection) {}

PFMediaSelectionGroup::~PFMediaSelectionGroup() = default;

// The comparison is exact and each option's code is already cut at its first hyphen, so the caller
// passes "en"; "en-US" would find nothing.
std::vector<pf::Ref<PFMediaSelectionOption>> PFMediaSelectionGroup::mediaSelectionOptionsFromArrayWithLocale(
    const std::vector<pf::Ref<PFMediaSelectionOption>>& options, const std::string& languageCode) {
    std::vector<pf::Ref<PFMediaSelectionOption>> found;
    for (const auto& option : options)
        if (option->languageCode() == languageCode) found.push_back(option);
    return found;
}

// An option must have all the characteristics. An empty list asks for nothing, so every option is
// returned, in the order given.
std::vector<pf::Ref<PFMediaSelectionOption>> PFMediaSelectionGroup::mediaSelectionOptionsFromArrayWithMediaCharacteristics(
    const std::vector<pf::Ref<PFMediaSelectionOption>>& options, const std::vector<std::string>& characteristics) {
    std::vector<pf::Ref<PFMediaSelectionOption>> found;
    for (const auto& option : options)
        if (std::all_of(characteristics.begin(), characteristics.end(),
                        [&](const std::string& c) { return option->hasMediaCharacteristic(c); }))
            found.push_back(option);
    return found;
}

// The first language with any option decides, however low that option scores: with "fr" before
// "en", a French option at 0 wins over an English one at 4.
pf::Ref<PFMediaSelectionOption> PFMediaSelectionGroup::optionMatchingCriteria(const PFMediaSelectionCriteria& criteria) const {
    const auto& wanted = criteria.preferredMediaCharacteristics();
    bool wantsDescriptions = std::find(wanted.begin(), wanted.end(), PFMediaCharacteristicDescribesVideoForAccessibility) !=
                             wanted.end();
    for (const std::string& language : criteria.preferredLanguages()) {
        // The region is dropped on both sides, so a preference for "en-GB" can be met by an option
        // tagged "en-US".
        std::string target = pf::languageIdentifierWithoutRegion(language);
        pf::Ref<PFMediaSelectionOption> best;
        int bestScore = 0;
        for (const auto& option : _options) {
            // An option of unknown language is skipped, so criteria cannot choose it whatever
            // characteristics it has.
            if (option->extendedLanguageTag().empty() ||
                pf::languageIdentifierWithoutRegion(option->extendedLanguageTag()) != target)
                continue;
            // Each wanted characteristic counts two; a description of the picture nobody asked
            // for costs one, so a plain rendition of the language wins over it.
            int score = 0;
            for (const auto& characteristic : wanted) score += option->hasMediaCharacteristic(characteristic) ? 2 : 0;
            if (!wantsDescriptions && option->hasMediaCharacteristic(PFMediaCharacteristicDescribesVideoForAccessibility))
                score -= 1;
            // With one wanted characteristic, a plain option that has it scores 2, a video
            // description that has it 1, and a plain option without it 0. The test for no best yet
            // is needed because a lone description can score -1, below the starting 0. The strict
            // comparison keeps the earlier option on a tie.
            if (!best || score > bestScore) {
                best = option;
                bestScore = score;
            }
        }
        if (best) return best;
    }
    return nullptr;
}
