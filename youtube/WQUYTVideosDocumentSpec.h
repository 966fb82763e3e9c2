#pragma once

#include "platform/base/Object.h"
#include "youtube/WQUYTFeedDocumentSpec.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class WQUYTMediaAsset;
class WQUYTVideosDocument;

// The feeds a videos spec names.
enum : int32_t {
    WQUYTFeedTypeFeatured = 0,
    WQUYTFeedTypeMostViewed = 1,
    WQUYTFeedTypeMostRecent = 2,
    WQUYTFeedTypeTopRated = 3,
    WQUYTFeedTypeFavorites = 4,
    WQUYTFeedTypeMyVideos = 5,
    WQUYTFeedTypeWatchLater = 6,
    WQUYTFeedTypePlaylist = 7,
    WQUYTFeedTypeSubscription = 8,
    WQUYTFeedTypeSearch = 9,
    WQUYTFeedTypeByAuthor = 10,
    WQUYTFeedTypeRelated = 11,
    WQUYTFeedTypeFetch = 12,
};

// A list of videos: a standard or account feed, a playlist, a subscription, a search, an author's
// videos, the videos related to one, or videos fetched by identifier. Fixed once made.
class WQUYTVideosDocumentSpec : public pf::Object, public WQUYTFeedDocumentSpec {
public:
    // The standard and account feeds (types 0 to 6); refreshed after 300 s.
    static pf::Ref<WQUYTVideosDocumentSpec> videosDocumentSpecForType(int32_t type);
    // A playlist (type 7) or a subscription (type 8, the feed URL being the user's name);
    // refreshed after 60 s.
    static pf::Ref<WQUYTVideosDocumentSpec> videosDocumentSpecForTypeTitleFeedURLRequiresAccessToken(
        int32_t type, const std::string& title, const std::string& feedURL, bool requiresAccessToken);
    static pf::Ref<WQUYTVideosDocumentSpec> videoSearchDocumentSpecWithSearchTerm(const std::string& searchTerm);
    static pf::Ref<WQUYTVideosDocumentSpec> byAuthorDocumentSpecWithAuthorName(const std::string& authorName);
    static pf::Ref<WQUYTVideosDocumentSpec> relatedDocumentSpecWithAsset(const pf::Ref<WQUYTMediaAsset>& asset);
    static pf::Ref<WQUYTVideosDocumentSpec> fetchDocumentSpecWithAssetIDs(const std::vector<std::string>& assetIDs);

    // A new document of this spec.
    pf::Ref<WQUYTVideosDocument> videosDocument();

    int32_t type() const { return _type; }
    // Where the sortable menu keeps its time filter; a spec with one opens that menu.
    const std::optional<std::string>& sortPreferenceKey() const { return _sortPreferenceKey; }
    bool isPlaylist() const { return _isPlaylist; }

    std::optional<std::string> identifier() const override;
    bool requiresAccessToken() const override { return _requiresAccessToken; }
    double refreshInterval() const override { return _refreshInterval; }
    std::optional<std::string> title() const override { return _title; }
    std::optional<std::string> moreSingleTitle() const override;
    std::optional<std::string> moreNToMTitle() const override;
    std::optional<std::string> moreSingleRemainingSubTitle() const override;
    std::optional<std::string> moreNTotalSubTitle() const override;
    std::optional<std::string> moreNRemainingSubTitle() const override;
    std::optional<std::string> noContentErrorMessage() const override;

    std::string description() const override;

    // Made by the factories above.
    WQUYTVideosDocumentSpec(int32_t type, std::optional<std::string> title, double refreshInterval,
                            bool requiresAccessToken, bool isPlaylist,
                            std::optional<std::string> sortPreferenceKey = std::nullopt);

protected:
    // What the identifier of types 7 to 12 ends with: the subclass's field.
    virtual std::string _identifierValue() const { return {}; }

private:
    int32_t _type;
    std::optional<std::string> _sortPreferenceKey;
    bool _isPlaylist;
    std::optional<std::string> _title;
    double _refreshInterval;
    bool _requiresAccessToken;
};

// A playlist's feed URL, or for a subscription the subscribed user's name.
class WQUYTVideoCollectionDocumentSpec final : public WQUYTVideosDocumentSpec {
public:
    WQUYTVideoCollectionDocumentSpec(int32_t type, std::string title, std::string feedURL, bool requiresAccessToken);
    const std::string& feedURL() const { return _feedURL; }

protected:
    std::string _identifierValue() const override { return _feedURL; }

private:
    std::string _feedURL;
};

class WQUYTVideoSearchDocumentSpec final : public WQUYTVideosDocumentSpec {
public:
    explicit WQUYTVideoSearchDocumentSpec(std::string searchTerm);
    const std::string& searchTerm() const { return _searchTerm; }

protected:
    std::string _identifierValue() const override { return _searchTerm; }

private:
    std::string _searchTerm;
};

class WQUYTByAuthorDocumentSpec final : public WQUYTVideosDocumentSpec {
public:
    explicit WQUYTByAuthorDocumentSpec(std::string authorName);
    const std::string& authorName() const { return _authorName; }

protected:
    std::string _identifierValue() const override { return _authorName; }

private:
    std::string _authorName;
};

class WQUYTRelatedDocumentSpec final : public WQUYTVideosDocumentSpec {
public:
    explicit WQUYTRelatedDocumentSpec(pf::Ref<WQUYTMediaAsset> asset);
    const pf::Ref<WQUYTMediaAsset>& asset() const { return _asset; }

protected:
    std::string _identifierValue() const override;

private:
    pf::Ref<WQUYTMediaAsset> _asset;
};

class WQUYTVideoFetchDocumentSpec final : public WQUYTVideosDocumentSpec {
public:
    explicit WQUYTVideoFetchDocumentSpec(std::vector<std::string> assetIDs);
    const std::vector<std::string>& assetIDs() const { return _assetIDs; }

protected:
    std::string _identifierValue() const override;

private:
    std::vector<std::string> _assetIDs;
};
