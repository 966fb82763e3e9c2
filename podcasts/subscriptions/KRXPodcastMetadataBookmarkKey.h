#pragma once

#include "platform/base/Date.h"
#include "platform/services/KRXPodcastBookmarkKey.h"

// The bookmark key of a podcast episode with what the new-episode check needs besides: its
// release date and length.
class KRXPodcastMetadataBookmarkKey final : public KRXPodcastBookmarkKey {
public:
    // Null without an identifier.
    static pf::Ref<KRXPodcastMetadataBookmarkKey> initWithIdentifierPodcastEpisodeGUIDPodcastFeedURL(
        const std::string& identifier, pf::Ref<KRXPodcastGUID> guid, pf::URL feedURL);

    using KRXPodcastBookmarkKey::KRXPodcastBookmarkKey;

    pf::Date podcastDate() const { return _podcastDate; }
    void setPodcastDate(pf::Date date) { _podcastDate = date; }
    double duration() const { return _duration; }
    void setDuration(double seconds) { _duration = seconds; }

private:
    ~KRXPodcastMetadataBookmarkKey() override;
    pf::Date _podcastDate;
    double _duration = 0;
};
