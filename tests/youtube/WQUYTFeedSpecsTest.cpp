/*
 * Checks the document specs that describe YouTube feeds: the tests build specs through the static
 * factories and compare their fields with tables of expected rows. Videos specs come first, by
 * bare type and then by a feed, search term, author or asset; collections specs follow, with the
 * step from a chosen collection to the videos spec that opens it. Optional strings pass through
 * text() and expected keys through localized(), which both turn a missing value into the same
 * marker, so one comparison covers present and absent texts. The tests share no state.
 */
#include "platform/base/Format.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "youtube/WQUYTCollectionsDocumentSpec.h"
#include "youtube/WQUYTMediaAsset.h"
#include "youtube/WQUYTVideosDocumentSpec.h"

#include <gtest/gtest.h>

namespace {

std::string text(const std::optional<std::string>& value) { return value.value_or("<none>"); }
// A null key never reaches GXLocalizedString; it gives the marker that text() gives for an absent
// value, so both sides match where no text is expected.
std::string localized(const char* key) { return key ? GXLocalizedString(key) : "<none>"; }

TEST(WQUYTVideosDocumentSpec, EachStandardAndAccountFeedIsItsRowOfTheTable) {
    // The title and no-content columns hold localization keys, while identifier and sortKey are
    // compared as they stand. A null sortKey or noContentKey means that the spec must have no such
    // value.
    struct Case {
        int32_t type;
        const char* titleKey;
        const char* identifier;
        const char* sortKey;
        bool token, playlist;
        const char* noContentKey;
    };
    const Case cases[] = {
        {0, "YTMainFeatured", "yt-featured", nullptr, false, false, nullptr},
        {1, "YTMostViewed", "yt-most-viewed", "YTMostViewedTimeFilterKey", false, false, nullptr},
        {2, "YTMostRecent", "yt-most-recent", nullptr, false, false, nullptr},
        {3, "YTTopRated", "yt-top-rated", "YTTopRatedTimeFilterKey", false, false, nullptr},
        {4, "Favorites", "yt-favorite", nullptr, true, false, "YTNoFavoritesFound"},
        {5, "YTMyVideos", "yt-my-videos", nullptr, true, false, "YTNoMyVideosFound"},
        {6, "YTWatchLater", "yt-watch-later", nullptr, true, true, "YTNoWatchLaterFound"},
    };
    for (const auto& c : cases) {
        auto spec = WQUYTVideosDocumentSpec::videosDocumentSpecForType(c.type);
        // Names the row in a failure, since the rows all run through the same expectations.
        SCOPED_TRACE(c.identifier);
        EXPECT_EQ(spec->type(), c.type);
        EXPECT_EQ(text(spec->title()), localized(c.titleKey));
        EXPECT_EQ(text(spec->identifier()), c.identifier);
        EXPECT_EQ(text(spec->sortPreferenceKey()), c.sortKey ? c.sortKey : "<none>");
        EXPECT_EQ(spec->requiresAccessToken(), c.token);
        EXPECT_EQ(spec->isPlaylist(), c.playlist);
        // One interval holds for the whole table, so it is no column; the specs of the other
        // factories expect 60 or 0 instead.
        EXPECT_EQ(spec->refreshInterval(), 300);
        EXPECT_EQ(text(spec->noContentErrorMessage()), localized(c.noContentKey));
        // The same more-row texts for every videos list, read by property name.
        EXPECT_EQ(spec->valueForKey("moreSingleTitle").stringValue(), GXLocalizedString("YTMoreSingleString"));
        EXPECT_EQ(spec->valueForKey("moreNToMTitle").stringValue(), GXLocalizedString("YTMoreFormat"));
        EXPECT_EQ(spec->valueForKey("moreSingleRemainingSubTitle").stringValue(),
                  GXLocalizedString("YTOneMoreRemainingString"));
        EXPECT_EQ(spec->valueForKey("moreNTotalSubTitle").stringValue(), GXLocalizedString("YTMoreTotalFormat"));
        EXPECT_EQ(spec->valueForKey("moreNRemainingSubTitle").stringValue(), GXLocalizedString("YTMoreRemainingFormat"));
    }
    // Compared with the English text itself: if lookups merely gave back the key, both sides of
    // the title check above would still agree.
    EXPECT_EQ(GXLocalizedString("YTMostViewed"), "Most Viewed");
}

TEST(WQUYTVideosDocumentSpec, TheOtherFactoriesNameTheirListByTheirField) {
    auto asset = pf::make<WQUYTMediaAsset>();
    // The id must end up in the identifier, "vid42" giving "yt-related/vid42", while the asset's
    // own title must not become the title of the related list.
    asset->setObjectForKey("vid42", "id");
    asset->setObjectForKey("A title", "title");
    // The row holds a finished spec because the factories take different arguments. The title is
    // the final text and not a key, as some titles are the caller's own strings and one is
    // formatted.
    struct Case {
        pf::Ref<WQUYTVideosDocumentSpec> spec;
        int32_t type;
        const char* identifier;
        std::string title;
        double refresh;
        bool token, playlist;
    };
    // An identifier is a fixed prefix, a slash and the argument that names the list: feed "P1" of
    // type 7 gives "yt-feed-playlist/P1", and the asset IDs a1 and b2 are joined with a comma into
    // "yt-feed-fetch/a1,b2". Types 7 and 8 come from one factory and differ in prefix and in
    // isPlaylist; they expect an interval of 60 and the token they were given.
    const Case cases[] = {
        {WQUYTVideosDocumentSpec::videosDocumentSpecForTypeTitleFeedURLRequiresAccessToken(7, "Road trip", "P1", true),
         7, "yt-feed-playlist/P1", "Road trip", 60, true, true},
        {WQUYTVideosDocumentSpec::videosDocumentSpecForTypeTitleFeedURLRequiresAccessToken(8, "Bob", "bob", true), 8,
         "yt-feed-subscription/bob", "Bob", 60, true, false},
        {WQUYTVideosDocumentSpec::videoSearchDocumentSpecWithSearchTerm("rock"), 9, "yt-search/rock", "rock", 0, false,
         false},
        {WQUYTVideosDocumentSpec::byAuthorDocumentSpecWithAuthorName("erin"), 10, "yt-by-author/erin",
         pf::format(GXLocalizedString("YTMoreFromThisUserFormat"), "erin"), 0, false, false},
        {WQUYTVideosDocumentSpec::relatedDocumentSpecWithAsset(asset), 11, "yt-related/vid42",
         GXLocalizedString("YTRelatedVideos"), 0, false, false},
        {WQUYTVideosDocumentSpec::fetchDocumentSpecWithAssetIDs({"a1", "b2"}), 12, "yt-feed-fetch/a1,b2", "<none>", 0,
         false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identifier);
        EXPECT_EQ(c.spec->type(), c.type);
        EXPECT_EQ(text(c.spec->identifier()), c.identifier);
        EXPECT_EQ(text(c.spec->title()), c.title);
        EXPECT_EQ(c.spec->refreshInterval(), c.refresh);
        EXPECT_EQ(c.spec->requiresAccessToken(), c.token);
        EXPECT_EQ(c.spec->isPlaylist(), c.playlist);
        EXPECT_FALSE(c.spec->sortPreferenceKey());
        EXPECT_FALSE(c.spec->noContentErrorMessage());
    }
    // Pins the author title to plain English, because the table built its expected title with the
    // same format call and would not notice a missing translation.
    EXPECT_EQ(pf::format(GXLocalizedString("YTMoreFromThisUserFormat"), "erin"), "More from erin");
    // Type 13 has no row in either table; the factory still returns a spec that can be asked, but
    // it has no identifier.
    EXPECT_FALSE(WQUYTVideosDocumentSpec::videosDocumentSpecForType(13)->identifier());
}

TEST(WQUYTCollectionsDocumentSpec, EachCollectionsListIsItsRowOfTheTable) {
    // The order of the five keys here, in playlistTexts and in names must stay the same, since the
    // loop below pairs them by index.
    const char* subscriptionTexts[] = {"YTMoreSubscriptionsSingleString", "YTMoreSubscriptionsFormat",
                                       "YTOneMoreSubscriptionRemainingString", "YTMoreSubscriptionsTotalFormat",
                                       "YTMoreSubscriptionsRemainingFormat"};
    const char* playlistTexts[] = {"YTMorePlaylistsSingleString", "YTMorePlaylistsFormat",
                                   "YTOneMorePlaylistRemainingString", "YTMorePlaylistsTotalFormat",
                                   "YTMorePlaylistsRemainingFormat"};
    const char* names[] = {"moreSingleTitle", "moreNToMTitle", "moreSingleRemainingSubTitle", "moreNTotalSubTitle",
                           "moreNRemainingSubTitle"};
    // A null texts pointer means that the five more-row properties must read as empty values. For
    // the unknown type the identifier column holds the marker itself, which equals text() of an
    // absent identifier.
    struct Case {
        pf::Ref<WQUYTCollectionsDocumentSpec> spec;
        const char* identifier;
        const char* titleKey;
        bool token;
        const char* noContentKey;
        const char** texts;
    };
    // The playlist search shares its title and more-row texts with the playlists row but needs no
    // token and has no no-content text. Its identifier leaves out the term "jazz", whereas the
    // videos search above puts "rock" into its own.
    const Case cases[] = {
        {WQUYTCollectionsDocumentSpec::collectionsDocumentSpecForType(0), "yt-user-subscriptions", "YTSubscriptions",
         true, "YTNoSubscriptionsFound", subscriptionTexts},
        {WQUYTCollectionsDocumentSpec::collectionsDocumentSpecForType(1), "yt-user-playlists", "YTPlaylists", true,
         "YTNoPlaylistsFound", playlistTexts},
        {WQUYTCollectionsDocumentSpec::playlistSearchDocumentSpecWithSearchTerm("jazz"), "yt-playlist-search",
         "YTPlaylists", false, nullptr, playlistTexts},
        {WQUYTCollectionsDocumentSpec::collectionsDocumentSpecForType(5), "<none>", nullptr, false, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identifier);
        EXPECT_EQ(text(c.spec->identifier()), c.identifier);
        EXPECT_EQ(text(c.spec->title()), localized(c.titleKey));
        EXPECT_EQ(c.spec->requiresAccessToken(), c.token);
        // Holds for type 5 too, although that spec has no identifier, title or texts.
        EXPECT_EQ(c.spec->refreshInterval(), 300);
        EXPECT_EQ(text(c.spec->noContentErrorMessage()), localized(c.noContentKey));
        // The bound must equal the length of names and of the text arrays. Where texts is null the
        // row is still checked, against an empty pf::Value.
        for (size_t i = 0; i < 5; ++i)
            EXPECT_EQ(c.spec->valueForKey(names[i]), c.texts ? pf::Value(GXLocalizedString(c.texts[i])) : pf::Value())
                << names[i];
    }
}

TEST(WQUYTCollectionsDocumentSpec, ACollectionOpensTheVideosSpecOfItsKind) {
    // Carries both ways to name a feed, the URL "P9" and the user name "bob", so that the table
    // shows which one each collections type picks.
    auto collection = pf::make<WQUYTCollection>();
    collection->setTitle("Bob");
    collection->setURL("P9");
    collection->setMetadataForKey("bob", "userName");
    struct Case {
        int32_t collectionsType;
        int32_t type;
        const char* feedURL;
        bool token;
    };
    // Collections type 0 opens a type 8 spec by user name; types 1 and 2 open a type 7 spec by URL
    // and differ only in the token.
    const Case cases[] = {{0, 8, "bob", true}, {1, 7, "P9", true}, {2, 7, "P9", false}};
    for (const auto& c : cases) {
        auto spec = WQUYTCollectionsDocumentSpec::collectionsDocumentSpecForType(c.collectionsType)
                        ->videosDocumentSpecForCollection(*collection);
        // The cast checks the concrete class and gives access to feedURL(); the assertion stops
        // the test before a null pointer is read.
        auto* opened = dynamic_cast<WQUYTVideoCollectionDocumentSpec*>(spec.get());
        ASSERT_TRUE(opened) << c.collectionsType;
        EXPECT_EQ(opened->type(), c.type);
        EXPECT_EQ(opened->feedURL(), c.feedURL);
        EXPECT_EQ(text(opened->title()), "Bob");
        EXPECT_EQ(opened->requiresAccessToken(), c.token);
        EXPECT_EQ(opened->isPlaylist(), c.type == 7);
    }
    // A collections type without a row opens nothing: the result is null and not an empty spec.
    EXPECT_FALSE(WQUYTCollectionsDocumentSpec::collectionsDocumentSpecForType(5)->videosDocumentSpecForCollection(*collection));
}

}  // namespace
