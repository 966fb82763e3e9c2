/*
 * Describes each videos feed: its title, identifier, refresh interval, access needs and messages,
 * and makes the documents that load it. The standard feeds come from a table indexed by type,
 * while the others have a subclass holding their own value, such as a feed URL or a search term.
 * The document chooses its request by type for the first group and by class for the second, so a
 * spec's type and class must fit together.
 */
#include "youtube/WQUYTVideosDocumentSpec.h"

#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "youtube/WQUYTMediaAsset.h"
#include "youtube/WQUYTVideosDocument.h"

#include "platform/base/Format.h"

namespace {

// A row is found by its position, so reordering the table would give types the wrong feed. sortKey
// and noContentKey may be null, meaning that the feed has none; titleKey and identifier are used
// unchecked and must be set.
struct FeedRow {
    const char* titleKey;
    const char* identifier;
    const char* sortKey;
    bool token;
    bool playlist;
    const char* noContentKey;
};

// Types 0 to 6.
constexpr FeedRow kStandardFeeds[] = {
    {"YTMainFeatured", "yt-featured", nullptr, false, false, nullptr},
    {"YTMostViewed", "yt-most-viewed", "YTMostViewedTimeFilterKey", false, false, nullptr},
    {"YTMostRecent", "yt-most-recent", nullptr, false, false, nullptr},
    {"YTTopRated", "yt-top-rated", "YTTopRatedTimeFilterKey", false, false, nullptr},
    {"Favorites", "yt-favorite", nullptr, true, false, "YTNoFavoritesFound"},
    {"YTMyVideos", "yt-my-videos", nullptr, true, false, "YTNoMyVideosFound"},
    {"YTWatchLater", "yt-watch-later", nullptr, true, true, "YTNoWatchLaterFound"},
};

// Types 7 to 12: the identifier's first path component.
constexpr const char* kPrefixes[] = {"yt-feed-playlist", "yt-feed-subscription", "yt-search",
                                     "yt-by-author",     "yt-related",           "yt-feed-fetch"};

// Null for a type outside the table, which is how callers tell the standard feeds from the rest: 4
// gives the favourites row, 7 gives null.
const FeedRow* standardRow(int32_t type) {
    return type >= 0 && type < int32_t(std::size(kStandardFeeds)) ? &kStandardFeeds[type] : nullptr;
}

// Building a string from a null pointer is undefined, hence the test.
std::optional<std::string> optionalText(const char* key) {
    return key ? std::optional<std::string>(key) : std::nullopt;
}

// The two joined as path components: one slash between them.
std::string appendingPathComponent(std::string base, std::string_view component) {
    while (!component.empty() && component.front() == '/') component.remove_prefix(1);
    // With nothing to append, the base is returned as it is, with no trailing slash added.
    // Otherwise "yt-search" and "/cats" give "yt-search/cats".
    if (component.empty()) return base;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + "/" + std::string(component);
}

}  // namespace

WQUYTVideosDocumentSpec::WQUYTVideosDocumentSpec(int32_t type, std::optional<std::string> title, double refreshInterval,
                                                 bool requiresAccessToken, bool isPlaylist,
                                                 std::optional<std::string> sortPreferenceKey)
    : _type(type),
      _sortPreferenceKey(std::move(sortPreferenceKey)),
      _isPlaylist(isPlaylist),
      _title(std::move(title)),
      _refreshInterval(refreshInterval),
      _requiresAccessToken(requiresAccessToken) {}

pf::Ref<WQUYTVideosDocumentSpec> WQUYTVideosDocumentSpec::videosDocumentSpecForType(int32_t type) {
    const FeedRow* row = standardRow(type);
    // An unlisted type still yields a spec, though without a title. Being of the plain base class,
    // it matches no request in the document, whose load then ends with an error.
    if (!row) return pf::make<WQUYTVideosDocumentSpec>(type, std::nullopt, 300, false, false);
    return pf::make<WQUYTVideosDocumentSpec>(type, GXLocalizedString(row->titleKey), 300, row->token, row->playlist,
                                             optionalText(row->sortKey));
}

// Meant for playlists and subscriptions: the document uses a collection spec's feed URL for those
// two types only.
pf::Ref<WQUYTVideosDocumentSpec> WQUYTVideosDocumentSpec::videosDocumentSpecForTypeTitleFeedURLRequiresAccessToken(
    int32_t type, const std::string& title, const std::string& feedURL, bool requiresAccessToken) {
    return pf::make<WQUYTVideoCollectionDocumentSpec>(type, title, feedURL, requiresAccessToken);
}

pf::Ref<WQUYTVideosDocumentSpec> WQUYTVideosDocumentSpec::videoSearchDocumentSpecWithSearchTerm(
    const std::string& searchTerm) {
    return pf::make<WQUYTVideoSearchDocumentSpec>(searchTerm);
}

pf::Ref<WQUYTVideosDocumentSpec> WQUYTVideosDocumentSpec::byAuthorDocumentSpecWithAuthorName(
    const std::string& authorName) {
    return pf::make<WQUYTByAuthorDocumentSpec>(authorName);
}

pf::Ref<WQUYTVideosDocumentSpec> WQUYTVideosDocumentSpec::relatedDocumentSpecWithAsset(
    const pf::Ref<WQUYTMediaAsset>& asset) {
    return pf::make<WQUYTRelatedDocumentSpec>(asset);
}

pf::Ref<WQUYTVideosDocumentSpec> WQUYTVideosDocumentSpec::fetchDocumentSpecWithAssetIDs(
    const std::vector<std::string>& assetIDs) {
    return pf::make<WQUYTVideoFetchDocumentSpec>(assetIDs);
}

// Each call makes a new document, which holds a reference to this spec. It starts at index 1 with
// a count of 0, so a caller that pages sets both before loading.
pf::Ref<WQUYTVideosDocument> WQUYTVideosDocumentSpec::videosDocument() {
    return pf::make<WQUYTVideosDocument>(pf::Ref<WQUYTVideosDocumentSpec>(this));
}

std::optional<std::string> WQUYTVideosDocumentSpec::identifier() const {
    if (const FeedRow* row = standardRow(_type)) return std::string(row->identifier);
    // The range test keeps the index inside kPrefixes. A related spec has type 11, so 11 - 7 picks
    // "yt-related", and an asset ID of "abc" gives "yt-related/abc".
    if (_type >= WQUYTFeedTypePlaylist && _type <= WQUYTFeedTypeFetch)
        return appendingPathComponent(kPrefixes[_type - WQUYTFeedTypePlaylist], _identifierValue());
    return std::nullopt;
}

std::optional<std::string> WQUYTVideosDocumentSpec::moreSingleTitle() const { return GXLocalizedString("YTMoreSingleString"); }
std::optional<std::string> WQUYTVideosDocumentSpec::moreNToMTitle() const { return GXLocalizedString("YTMoreFormat"); }
std::optional<std::string> WQUYTVideosDocumentSpec::moreSingleRemainingSubTitle() const {
    return GXLocalizedString("YTOneMoreRemainingString");
}
std::optional<std::string> WQUYTVideosDocumentSpec::moreNTotalSubTitle() const { return GXLocalizedString("YTMoreTotalFormat"); }
std::optional<std::string> WQUYTVideosDocumentSpec::moreNRemainingSubTitle() const {
    return GXLocalizedString("YTMoreRemainingFormat");
}

// Only favourites, my videos and watch later have a message of their own; the other types return
// no value.
std::optional<std::string> WQUYTVideosDocumentSpec::noContentErrorMessage() const {
    const FeedRow* row = standardRow(_type);
    if (!row || !row->noContentKey) return std::nullopt;
    return GXLocalizedString(row->noContentKey);
}

// Type 4 reads "WQUYTVideosDocumentSpec <4 yt-favorite>"; a type without an identifier leaves that
// place empty.
std::string WQUYTVideosDocumentSpec::description() const {
    return "WQUYTVideosDocumentSpec <" + std::to_string(_type) + " " + identifier().value_or("") + ">";
}

// The playlist flag follows from the type, so a subscription is not treated as a playlist. The
// refresh interval is 60, against 300 for the standard feeds.
WQUYTVideoCollectionDocumentSpec::WQUYTVideoCollectionDocumentSpec(int32_t type, std::string title, std::string feedURL,
                                                                   bool requiresAccessToken)
    : WQUYTVideosDocumentSpec(type, std::move(title), 60, requiresAccessToken, type == WQUYTFeedTypePlaylist),
      _feedURL(std::move(feedURL)) {}

// The term doubles as the title. The base gets a copy and is initialised first, so the later move
// into the member takes an intact string.
WQUYTVideoSearchDocumentSpec::WQUYTVideoSearchDocumentSpec(std::string searchTerm)
    : WQUYTVideosDocumentSpec(WQUYTFeedTypeSearch, searchTerm, 0, false, false), _searchTerm(std::move(searchTerm)) {}

// The title is formatted from the name before the name is moved into the member.
WQUYTByAuthorDocumentSpec::WQUYTByAuthorDocumentSpec(std::string authorName)
    : WQUYTVideosDocumentSpec(WQUYTFeedTypeByAuthor, pf::format(GXLocalizedString("YTMoreFromThisUserFormat"), authorName),
                              0, false, false),
      _authorName(std::move(authorName)) {}

WQUYTRelatedDocumentSpec::WQUYTRelatedDocumentSpec(pf::Ref<WQUYTMediaAsset> asset)
    : WQUYTVideosDocumentSpec(WQUYTFeedTypeRelated, GXLocalizedString("YTRelatedVideos"), 0, false, false),
      _asset(std::move(asset)) {}

// Without an asset or an asset ID the value is empty, so such specs share the bare identifier
// "yt-related".
std::string WQUYTRelatedDocumentSpec::_identifierValue() const {
    return _asset ? _asset->assetID().value_or("") : std::string();
}

WQUYTVideoFetchDocumentSpec::WQUYTVideoFetchDocumentSpec(std::vector<std::string> assetIDs)
    : WQUYTVideosDocumentSpec(WQUYTFeedTypeFetch, std::nullopt, 0, false, false), _assetIDs(std::move(assetIDs)) {}

// Joins the IDs in their given order: "a" and "b" make "a,b", and so the identifier
// "yt-feed-fetch/a,b". The same IDs in another order give a different identifier.
std::string WQUYTVideoFetchDocumentSpec::_identifierValue() const {
    std::string joined;
    for (const auto& id : _assetIDs) joined += (joined.empty() ? "" : ",") + id;
    return joined;
}
