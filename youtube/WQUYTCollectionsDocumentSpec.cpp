/*
 * Describes the kinds of collection list through one table indexed by type, and leads from a list
 * to the videos of its entries. Identifier, "more" texts and the no-content message are looked up
 * on each call, while title, interval and token need are fixed when the spec is made. A spec makes
 * the document that loads its page, and a collection of that page is given back to the spec to get
 * a videos spec.
 */
#include "youtube/WQUYTCollectionsDocumentSpec.h"

#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "youtube/WQUYTCollectionsDocument.h"
#include "youtube/WQUYTVideosDocumentSpec.h"

namespace {

// The fixed data of one type. Title, message and "more" texts are localization keys, not the words
// shown.
struct CollectionsRow {
    const char* titleKey;
    const char* identifier;
    bool token;
    // Null for a type without such a message; noContentErrorMessage then gives nullopt.
    const char* noContentKey;
    // Single title, N-to-M title, one remaining, N total, N remaining.
    const char* more[5];
};

// Shared by both playlist rows. The order is that of CollectionsRow::more, whose positions the
// header's getters pass to moreText as 0 to 4.
constexpr const char* kPlaylistTexts[5] = {"YTMorePlaylistsSingleString", "YTMorePlaylistsFormat",
                                           "YTOneMorePlaylistRemainingString", "YTMorePlaylistsTotalFormat",
                                           "YTMorePlaylistsRemainingFormat"};

// Indexed by the type's number, so the rows must stay in the order of the enum: subscriptions 0,
// playlists 1, playlist search 2.
constexpr CollectionsRow kRows[] = {
    {"YTSubscriptions", "yt-user-subscriptions", true, "YTNoSubscriptionsFound",
     {"YTMoreSubscriptionsSingleString", "YTMoreSubscriptionsFormat", "YTOneMoreSubscriptionRemainingString",
      "YTMoreSubscriptionsTotalFormat", "YTMoreSubscriptionsRemainingFormat"}},
    {"YTPlaylists", "yt-user-playlists", true, "YTNoPlaylistsFound",
     {kPlaylistTexts[0], kPlaylistTexts[1], kPlaylistTexts[2], kPlaylistTexts[3], kPlaylistTexts[4]}},
    {"YTPlaylists", "yt-playlist-search", false, nullptr,
     {kPlaylistTexts[0], kPlaylistTexts[1], kPlaylistTexts[2], kPlaylistTexts[3], kPlaylistTexts[4]}},
};

// Null for a number outside the table, such as -1 or 3, so callers test the result before use.
const CollectionsRow* rowOf(int32_t type) {
    return type >= 0 && type < int32_t(std::size(kRows)) ? &kRows[type] : nullptr;
}

}  // namespace

// A null value removes the key instead of being stored.
void WQUYTCollection::setMetadataForKey(pf::Value value, const std::string& key) {
    if (value.isNull()) _metadata.removeObjectForKey(key);
    else _metadata.setObjectForKey(std::move(value), key);
}

WQUYTCollectionsDocumentSpec::WQUYTCollectionsDocumentSpec(int32_t type, std::optional<std::string> title,
                                                           double refreshInterval, bool requiresAccessToken)
    : _type(type), _title(std::move(title)), _refreshInterval(refreshInterval), _requiresAccessToken(requiresAccessToken) {}

// Only types 0 and 1 take title and token need from the table. Type 2 made here has no title and
// no search term; playlistSearchDocumentSpecWithSearchTerm makes one with both.
pf::Ref<WQUYTCollectionsDocumentSpec> WQUYTCollectionsDocumentSpec::collectionsDocumentSpecForType(int32_t type) {
    if (type == WQUYTCollectionsTypeSubscriptions || type == WQUYTCollectionsTypePlaylists) {
        const CollectionsRow& row = kRows[type];
        return pf::make<WQUYTCollectionsDocumentSpec>(type, GXLocalizedString(row.titleKey), 300, row.token);
    }
    return pf::make<WQUYTCollectionsDocumentSpec>(type, std::nullopt, 300, false);
}

pf::Ref<WQUYTCollectionsDocumentSpec> WQUYTCollectionsDocumentSpec::playlistSearchDocumentSpecWithSearchTerm(
    const std::string& searchTerm) {
    return pf::make<WQUYTPlaylistSearchDocumentSpec>(searchTerm);
}

// Makes a new document on each call, so each load has its own page and state. The document's
// strong reference keeps the spec alive during the load.
pf::Ref<WQUYTCollectionsDocument> WQUYTCollectionsDocumentSpec::collectionsDocument() {
    return pf::make<WQUYTCollectionsDocument>(pf::Ref<WQUYTCollectionsDocumentSpec>(this));
}

pf::Ref<WQUYTVideosDocumentSpec> WQUYTCollectionsDocumentSpec::videosDocumentSpecForCollection(
    const WQUYTCollection& collection) const {
    switch (_type) {
    case WQUYTCollectionsTypeSubscriptions:
        // A subscription's feed is given by user name, not by URL; WQUYTCollectionsDocument stores
        // that name for this type only.
        return WQUYTVideosDocumentSpec::videosDocumentSpecForTypeTitleFeedURLRequiresAccessToken(
            WQUYTFeedTypeSubscription, collection.title(), collection.metadataForKey("userName").stringValue(), true);
    case WQUYTCollectionsTypePlaylists:
    case WQUYTCollectionsTypePlaylistSearch:
        // Both playlist kinds use the collection's URL, but only the account's own playlists need
        // the token.
        return WQUYTVideosDocumentSpec::videosDocumentSpecForTypeTitleFeedURLRequiresAccessToken(
            WQUYTFeedTypePlaylist, collection.title(), collection.url(), _type == WQUYTCollectionsTypePlaylists);
    default:
        return nullptr;
    }
}

// Depends on the type alone: two searches with different terms have the same identifier.
std::optional<std::string> WQUYTCollectionsDocumentSpec::identifier() const {
    const CollectionsRow* row = rowOf(_type);
    return row ? std::optional<std::string>(row->identifier) : std::nullopt;
}

// The index must be 0 to 4; it is not checked here.
std::optional<std::string> WQUYTCollectionsDocumentSpec::moreText(size_t index) const {
    const CollectionsRow* row = rowOf(_type);
    return row ? std::optional<std::string>(GXLocalizedString(row->more[index])) : std::nullopt;
}

std::optional<std::string> WQUYTCollectionsDocumentSpec::noContentErrorMessage() const {
    const CollectionsRow* row = rowOf(_type);
    if (!row || !row->noContentKey) return std::nullopt;
    return GXLocalizedString(row->noContentKey);
}

std::string WQUYTCollectionsDocumentSpec::description() const {
    return "WQUYTCollectionsDocumentSpec <" + std::to_string(_type) + ">";
}

WQUYTPlaylistSearchDocumentSpec::WQUYTPlaylistSearchDocumentSpec(std::string searchTerm)
    : WQUYTCollectionsDocumentSpec(WQUYTCollectionsTypePlaylistSearch, GXLocalizedString("YTPlaylists"), 300, false),
      _searchTerm(std::move(searchTerm)) {}
