/*
 * Builds podcast bookmark keys, with the factory refusing an empty identifier before anything is
 * allocated.
 */
#include "platform/services/KRXPodcastBookmarkKey.h"

#include "platform/services/KRXDataType.h"
#include "platform/services/KRXPodcastGUID.h"

pf::Ref<KRXPodcastBookmarkKey> KRXPodcastBookmarkKey::initWithIdentifierPodcastEpisodeGUIDPodcastFeedURL(
    const std::string& identifier, pf::Ref<KRXPodcastGUID> guid, pf::URL feedURL) {
    if (identifier.empty()) return nullptr;
    return pf::make<KRXPodcastBookmarkKey>(identifier, std::move(guid), std::move(feedURL));
}

// The constructor itself doesn't check the identifier, so code that calls it directly must rule
// out an empty one.
KRXPodcastBookmarkKey::KRXPodcastBookmarkKey(std::string identifier, pf::Ref<KRXPodcastGUID> guid, pf::URL feedURL)
    : KRXBookmarkKey(std::move(identifier), kKRXDataTypePodcast), _guid(std::move(guid)), _feedURL(std::move(feedURL)) {}

KRXPodcastBookmarkKey::~KRXPodcastBookmarkKey() = default;
