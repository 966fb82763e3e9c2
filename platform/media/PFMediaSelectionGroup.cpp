#include "platform/media/PFMediaSelectionGroup.h"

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

std::string PFMediaSelectionOption::localeIdentifier() const {
    std::string id = _languageTag;
    std::replace(id.begin(), id.end(), '-', '_');
    return id;
}

std::string PFMediaSelectionOption::languageCode() const { return _languageTag.substr(0, _languageTag.find('-')); }

bool PFMediaSelectionOption::hasMediaCharacteristic(const std::string& characteristic) const {
    return std::find(_characteristics.begin(), _characteristics.end(), characteristic) != _characteristics.end();
}

bool PFMediaSelectionOption::isEqual(const pf::Object& other) const {
    auto* option = dynamic_cast<const PFMediaSelectionOption*>(&other);
    return option && option->_mediaType == _mediaType && option->_languageTag == _languageTag &&
           option->_displayName == _displayName && option->_characteristics == _characteristics &&
           option->_trackIndex == _trackIndex;
}

std::string PFMediaSelectionOption::description() const {
    return "<PFMediaSelectionOption " + _mediaType + " " + _languageTag + " \"" + _displayName + "\">";
}

PFMediaSelectionGroup::PFMediaSelectionGroup(std::string characteristic,
                                             std::vector<pf::Ref<PFMediaSelectionOption>> options,
                                             pf::Ref<PFMediaSelectionOption> defaultOption, bool allowsEmptySelection)
    : _characteristic(std::move(characteristic)),
      _options(std::move(options)),
      _defaultOption(std::move(defaultOption)),
      _allowsEmptySelection(allowsEmptySelection) {}

PFMediaSelectionGroup::~PFMediaSelectionGroup() = default;

std::vector<pf::Ref<PFMediaSelectionOption>> PFMediaSelectionGroup::mediaSelectionOptionsFromArrayWithLocale(
    const std::vector<pf::Ref<PFMediaSelectionOption>>& options, const std::string& languageCode) {
    std::vector<pf::Ref<PFMediaSelectionOption>> found;
    for (const auto& option : options)
        if (option->languageCode() == languageCode) found.push_back(option);
    return found;
}

std::vector<pf::Ref<PFMediaSelectionOption>> PFMediaSelectionGroup::mediaSelectionOptionsFromArrayWithMediaCharacteristics(
    const std::vector<pf::Ref<PFMediaSelectionOption>>& options, const std::vector<std::string>& characteristics) {
    std::vector<pf::Ref<PFMediaSelectionOption>> found;
    for (const auto& option : options)
        if (std::all_of(characteristics.begin(), characteristics.end(),
                        [&](const std::string& c) { return option->hasMediaCharacteristic(c); }))
            found.push_back(option);
    return found;
}
