/*
 * Implements value equality, a matching hash and a printable form over the GUID and episode URL.
 */
#include "platform/services/KRXPodcastGUID.h"

#include "platform/base/Format.h"

#include <functional>

KRXPodcastGUID::KRXPodcastGUID(std::string guid, std::string episodeURL)
    : _guid(std::move(guid)), _episodeURL(std::move(episodeURL)) {}

KRXPodcastGUID::~KRXPodcastGUID() = default;

bool KRXPodcastGUID::isEqual(const pf::Object& other) const {
    auto* guid = dynamic_cast<const KRXPodcastGUID*>(&other);
    return guid && guid->_guid == _guid && guid->_episodeURL == _episodeURL;
}

// Shifting one hash keeps two identical strings from cancelling to 0 under the exclusive or.
size_t KRXPodcastGUID::hash() const { return std::hash<std::string>()(_guid) ^ (std::hash<std::string>()(_episodeURL) << 1); }

std::string KRXPodcastGUID::description() const {
    return pf::format("<KRXPodcastGUID %s %s>", _guid.c_str(), _episodeURL.c_str());
}
