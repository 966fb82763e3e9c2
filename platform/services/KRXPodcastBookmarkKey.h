#pragma once

#include "platform/foundation/URL.h"
#include "platform/services/KRXBookmarkKey.h"

#include <string>

class KRXPodcastGUID;

// The bookmark key of one podcast episode. It files the bookmark under the episode's store
// identifier as a podcast, so it finds the same bookmark as a plain key of that identifier, and
// carries the episode's GUID and its podcast's feed for whoever matches episodes across feeds.
class KRXPodcastBookmarkKey : public KRXBookmarkKey {
public:
    // Null without an identifier: such a key would name every unnamed episode at once.
    static pf::Ref<KRXPodcastBookmarkKey> initWithIdentifierPodcastEpisodeGUIDPodcastFeedURL(
        const std::string& identifier, pf::Ref<KRXPodcastGUID> guid, pf::URL feedURL);

    KRXPodcastBookmarkKey(std::string identifier, pf::Ref<KRXPodcastGUID> guid, pf::URL feedURL);

    const pf::Ref<KRXPodcastGUID>& podcastEpisodeGUID() const { return _guid; }
    const pf::URL& podcastFeedURL() const { return _feedURL; }

protected:
    ~KRXPodcastBookmarkKey() override;

private:
    const pf::Ref<KRXPodcastGUID> _guid;
    const pf::URL _feedURL;
};
