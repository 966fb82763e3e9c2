#include "UniversalQueuemark/QMKPlayActivityMetadata.h"

#include "UniversalQueuemark/DictionaryQMKAdditions.h"

namespace {
std::optional<bool> optionalBool(const pf::Value& dictionary, const char* key) {
    pf::Value number = qmk_numberForKey(dictionary, key);
    return number.isNull() ? std::nullopt : std::optional<bool>(number.boolValue());
}
}  // namespace

pf::Ref<QMKPlayActivityMetadata> QMKPlayActivityMetadata::initWithKeyDictionary(const std::optional<std::string>& key,
                                                                                const pf::Value& dictionary) {
    if (key && key->find(':') == std::string::npos) return nullptr;
    return pf::make<QMKPlayActivityMetadata>(dictionary);
}

QMKPlayActivityMetadata::QMKPlayActivityMetadata(const pf::Value& dictionary)
    : _contentType(_contentTypeForString(qmk_optionalStringForKey(dictionary, "contentType").value_or(""))),
      _externalShowID(qmk_optionalStringForKey(dictionary, "externalShowId")),
      _canonicalID(qmk_optionalStringForKey(dictionary, "canonicalId")),
      _canonicalShowID(qmk_optionalStringForKey(dictionary, "canonicalShowId")),
      _internalLegID(qmk_optionalStringForKey(dictionary, "internalLegId")),
      _overrideChannelID(qmk_optionalStringForKey(dictionary, "brandId")),
      _isCurrentEpisode(optionalBool(dictionary, "isCurrent")),
      _isShowClosed(optionalBool(dictionary, "isShowClosed")) {}

QMKPlayActivityMetadata::~QMKPlayActivityMetadata() = default;

uint32_t QMKPlayActivityMetadata::_contentTypeForString(const std::string& text) {
    if (text == "Movie") return Movie;
    if (text == "Show") return Show;
    if (text == "Season") return Season;
    if (text == "Episode") return Episode;
    return Unknown;
}
