#include "media/playback-ui/GXMediaAssetAdvisoryInfo.h"

#include "platform/base/Format.h"

pf::Value GXMediaAssetAdvisoryInfo::dictionaryRepresentation() const {
    pf::Value dictionary = pf::Value::dictionary();
    if (_ratingName && !_ratingName->empty()) dictionary.setObjectForKey(pf::Value(*_ratingName), "ratingName");
    if (_ratingDescription) dictionary.setObjectForKey(pf::Value(*_ratingDescription), "ratingDescription");
    return dictionary;
}

std::string GXMediaAssetAdvisoryInfo::description() const {
    // A missing text prints as "(null)", as the log lines of the platform do.
    return pf::format("ratingName: %@, ratingDescription: %@", _ratingName.value_or("(null)"),
                      _ratingDescription.value_or("(null)"));
}
