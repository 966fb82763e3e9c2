/*
 * Makes the key only for a non-empty identifier. Release date and duration are no arguments here:
 * they are set on the returned key, whose duration starts at 0.
 */
#include "podcasts/subscriptions/KRXPodcastMetadataBookmarkKey.h"

#include "platform/services/KRXPodcastGUID.h"

pf::Ref<KRXPodcastMetadataBookmarkKey> KRXPodcastMetadataBookmarkKey::initWithIdentifierPodcastEpisodeGUIDPodcastFeedURL(
    const std::string& identifier, pf::Ref<KRXPodcastGUID> guid, pf::URL feedURL) {
    if (identifier.empty()) return nullptr;
    return pf::make<KRXPodcastMetadataBookmarkKey>(identifier, std::move(guid), std::move(feedURL));
}

KRXPodcastMetadataBookmarkKey::~KRXPodcastMetadataBookmarkKey() = default;
