/*
 * Keeps a slideshow's settings for the engine that plays it. Options and attributes live in two
 * separate dictionaries, though one attribute key reads or replaces the options as a whole. The
 * live slide index is stored in neither: writing it leaves a request for the engine to collect,
 * and reading it answers the position last reported through setCurrentSlideIndex.
 */
#include "platform/slideshow/SXDocument.h"

#include "platform/slideshow/SXConstants.h"

SXDocument::SXDocument() : _random(std::random_device{}()) { _layers.push_back(pf::make<pf::SlideshowLayer>()); }

void SXDocument::setAssetKeyDelegate(pf::IWeak<SXAssetKeyDelegate> delegate) {
    // Waits for a call under way to the old delegate to finish.
    std::lock_guard lock(_delegateMutex);
    _delegate = std::move(delegate);
}

void SXDocument::setVideoPaths(std::vector<std::string> paths) { _paths = std::move(paths); }

void SXDocument::setMediaProperties(pf::Value properties) {
    _mediaProperties = properties.isDictionary() ? std::move(properties) : pf::Value::dictionary();
}

void SXDocument::setAuthoringOptionForKey(const pf::Value& value, const std::string& key) {
    if (key == kSXAuthoringLiveSlideIndex) {
        // Negative or non-numeric indexes are dropped. A later write replaces one not yet taken: 7
        // and then 3 leaves 3.
        if (value.isNumber() && value.intValue() >= 0) _requestedSlideIndex = size_t(value.intValue());
        return;
    }
    _options.setObjectForKey(value, key);
}

pf::Value SXDocument::authoringOptionForKey(const std::string& key) const {
    if (key == kSXAuthoringLiveSlideIndex) return pf::Value(int64_t(_currentSlideIndex));
    return _options[key];
}

std::optional<size_t> SXDocument::takeRequestedSlideIndex() { return std::exchange(_requestedSlideIndex, std::nullopt); }

pf::Value SXDocument::documentAttributeForKey(const std::string& key) const {
    if (key == kSXDocumentAuthoringOptions) return _options;
    return _attributes[key];
}

void SXDocument::setDocumentAttributeForKey(const pf::Value& value, const std::string& key) {
    if (key == kSXDocumentAuthoringOptions && value.isDictionary()) {
        // The dictionary replaces the options: a key its writer left out is removed.
        _options = pf::Value::dictionary();
        // Going through the setter turns a slide index in the dictionary into a request instead of
        // a stored option.
        for (const auto& [name, option] : value.dictionaryValue()) setAuthoringOptionForKey(option, name);
        return;
    }
    // Reseeding makes the draws that follow repeatable. The seed is also stored below, so it can
    // be read back.
    if (key == "randomSeed" && value.isNumber()) _random.seed(uint32_t(value.intValue()));
    _attributes.setObjectForKey(value, key);
}

void SXDocument::applyStyle(const std::string& styleID) {
    _styleID = styleID.empty() ? "Classic" : styleID;
    if (_styleChanged) _styleChanged();
}
