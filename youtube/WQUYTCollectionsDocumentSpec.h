#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "youtube/WQUYTFeedDocumentSpec.h"

#include <cstdint>
#include <optional>
#include <string>

class WQUYTCollectionsDocument;
class WQUYTVideosDocumentSpec;

enum : int32_t {
    WQUYTCollectionsTypeSubscriptions = 0,
    WQUYTCollectionsTypePlaylists = 1,
    WQUYTCollectionsTypePlaylistSearch = 2,
};

// One subscription or playlist of a collections page: where its videos are, its title, and
// metadata ("userName": for a subscription, the subscribed user's name).
class WQUYTCollection final : public pf::Object {
public:
    const std::string& url() const { return _url; }
    void setURL(std::string url) { _url = std::move(url); }
    const std::string& title() const { return _title; }
    void setTitle(std::string title) { _title = std::move(title); }
    pf::Value metadataForKey(const std::string& key) const { return _metadata[key]; }
    void setMetadataForKey(pf::Value value, const std::string& key);

private:
    std::string _url;
    std::string _title;
    pf::Value _metadata = pf::Value::dictionary();
};

// A list of the account's subscriptions or playlists, or of playlists found by a search; each
// entry leads to a videos spec.
class WQUYTCollectionsDocumentSpec : public pf::Object, public WQUYTFeedDocumentSpec {
public:
    // Types 0 and 1 as the channel lists them; any other type has only its type and interval.
    static pf::Ref<WQUYTCollectionsDocumentSpec> collectionsDocumentSpecForType(int32_t type);
    static pf::Ref<WQUYTCollectionsDocumentSpec> playlistSearchDocumentSpecWithSearchTerm(const std::string& searchTerm);

    pf::Ref<WQUYTCollectionsDocument> collectionsDocument();
    // The videos spec that lists the collection's videos; null for a type without one.
    pf::Ref<WQUYTVideosDocumentSpec> videosDocumentSpecForCollection(const WQUYTCollection& collection) const;

    int32_t type() const { return _type; }

    std::optional<std::string> identifier() const override;
    bool requiresAccessToken() const override { return _requiresAccessToken; }
    double refreshInterval() const override { return _refreshInterval; }
    std::optional<std::string> title() const override { return _title; }
    std::optional<std::string> moreSingleTitle() const override { return moreText(0); }
    std::optional<std::string> moreNToMTitle() const override { return moreText(1); }
    std::optional<std::string> moreSingleRemainingSubTitle() const override { return moreText(2); }
    std::optional<std::string> moreNTotalSubTitle() const override { return moreText(3); }
    std::optional<std::string> moreNRemainingSubTitle() const override { return moreText(4); }
    std::optional<std::string> noContentErrorMessage() const override;

    std::string description() const override;

    WQUYTCollectionsDocumentSpec(int32_t type, std::optional<std::string> title, double refreshInterval,
                                 bool requiresAccessToken);

private:
    std::optional<std::string> moreText(size_t index) const;

    int32_t _type;
    std::optional<std::string> _title;
    double _refreshInterval;
    bool _requiresAccessToken;
};

class WQUYTPlaylistSearchDocumentSpec final : public WQUYTCollectionsDocumentSpec {
public:
    explicit WQUYTPlaylistSearchDocumentSpec(std::string searchTerm);
    const std::string& searchTerm() const { return _searchTerm; }

private:
    std::string _searchTerm;
};

// One tab of the sortable menu: a time qualifier ("all_time", "this_week", "today") and its title.
class WQUYTVideosTimeFilterInfo final : public pf::Object {
public:
    WQUYTVideosTimeFilterInfo(std::string identifier, std::string title)
        : _identifier(std::move(identifier)), _title(std::move(title)) {}
    const std::string& identifier() const { return _identifier; }
    const std::string& title() const { return _title; }

private:
    std::string _identifier;
    std::string _title;
};
