// The Movies and TV Shows appliances as the program ships them, against the stand-in store's
// titles: their categories, their top shelves, the trailers screen and the store pages their
// categories open.
#include "channels/pages/KRXCatalogAgent.h"
#include "channels/pages/KRXCatalogApplianceController.h"
#include "channels/pages/KRXCatalogApplianceControllerInterface.h"
#include "channels/pages/KRXActionCollectionView.h"
#include "channels/screens/KRXFeedActionCollectionController.h"
#include "channels/screens/KRXImageViewController.h"
#include "platform/foundation/Bundle.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerManagerInterface.h"
#include "media/model/GXMediaTypeLookup.h"
#include "media/trailers/GXMovieTrailersProvider.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/PropertyList.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXStoreFront.h"
#include "platform/services/NetworkUtilities.h"
#include "platform/store/QVURLBag.h"
#include "platform/store/QVURLRequestProperties.h"
#include "shell/mainmenu/KRXMainMenuServices.h"
#include "merchants/GXMerchant.h"
#include "merchants/KRXURLDocument.h"
#include "store/catalog/KRXMusicStoreCatalogAgent.h"
#include "apps/store/KRXMovieTrailersController.h"
#include "apps/store/KRXMoviesAppliance.h"
#include "apps/store/KRXStoreTopShelfController.h"
#include "apps/store/KRXTVShowsAppliance.h"
#include "apps/store/KRXVideoStorePageControl.h"
#include "apps/store/KRXVideoStoreScreens.h"
#include "shell/mainmenu/KRXApplianceController.h"
#include "store/catalog/KRXMusicStoreCatalogScreens.h"
#include "ui/controls/GXAlertControl.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXAsyncImageControl.h"
#include "ui/controls/GXPanelControl.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/widgets/KRXNavigationBarController.h"
#include "apps/store/KRXVideoStoreSearchAgent.h"
#include "ui/widgets/KRXSearchController.h"
#include "ui/core/controls/GXProvider.h"
#include "ui/lists/GXControlMediator.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "store/catalog/KRXVideoStorePage.h"
#include "ui/controls/GXAlertController.h"
#include "ui/controls/GXPosterControl.h"
#include "ui/core/appliances/GXApplianceCategory.h"
#include "ui/core/appliances/GXApplianceInfo.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/lists/GXMediaShelfView.h"
#include "platform/base/IndexPath.h"
#include "platform/graphics/AttributedString.h"
#include "ui/controls/GXTextControl.h"

#include "tests/support/fakestore/FakeStore.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// The fixture copies this same file into the fake store's folder, so expectations read from it
// follow the served data when titles are added or reordered.
std::string videoTitlesPath() {
    return (std::filesystem::path(VIMMERA_TEST_SOURCE_RESOURCES) / ".." / "standins" / "content" / "store" / "video.json")
        .string();
}

// The stand-in store's titles of one kind ("movies", "tv"), in their order.
std::vector<std::string> standInTitles(const std::string& kind) {
    // A file that cannot be read or parsed gives an empty list instead of a failure here. Tests
    // that could otherwise compare two empty lists assert that theirs is not empty.
    std::ifstream in(videoTitlesPath());
    std::stringstream text;
    text << in.rdbuf();
    std::optional<pf::Value> titles = pf::JSONObjectWithData(text.str());
    std::vector<std::string> names;
    if (!titles) return names;
    for (const auto& title : (*titles)[kind].arrayValue()) names.push_back(title["title"].stringValue());
    return names;
}

// Loads the appliance description that ships with the program, so a change to its categories or
// identifiers shows up in these tests.
pf::Ref<GXApplianceInfo> shippedInfo(const std::string& file) {
    return GXApplianceInfo::infoForApplianceDescription(
        pf::propertyListWithContentsOfFile(std::string(VIMMERA_TEST_BUILTIN_APPLIANCES) + "/" + file + ".appliance"));
}

std::vector<std::string> titlesOf(const std::vector<KRXVideoStorePage::Title>& titles) {
    std::vector<std::string> names;
    for (const auto& title : titles) names.push_back(title.title);
    return names;
}

// Records what is asked to play.
class RecordingPlayers final : public GXMediaPlayerManagerInterface {
public:
    // No player is ever active. Playback counts as requested once presentMediaAsset is called, and
    // nothing is decoded.
    pf::Ref<GXMediaPlayer> activePlayer() override { return nullptr; }
    pf::Ref<GXMediaPlayer> videoPlayer() override { return nullptr; }
    // A null asset or one without a URL is recorded as an empty string, so the call still counts
    // towards the number of plays.
    void presentMediaAsset(const pf::IRef<GXMediaAsset>& asset, const pf::Value&) override {
        played.push_back(asset ? asset->mediaURL().value_or("") : "");
    }
    void presentKRXMediaAsset(const pf::Ref<KRXDataItem>&, const pf::Value&) override {}
    std::vector<std::string> played;
};

// The catalog screen as the channels install it, reduced to what it was asked to load.
class RecordingCatalogScreen final : public GXController, public KRXCatalogApplianceControllerInterface {
public:
    // Keeps the address and whether the merchant is the store's, without loading anything. That
    // lets a test check where a category leads without a page being fetched.
    void setStoreObjectFromMerchant(const pf::Ref<QVURLRequestProperties>& request,
                                    const pf::Ref<GXMerchant>& merchant) override {
        url = request ? request->url().absoluteString() : "";
        storeMerchant = merchant == GXMerchant::lmrs();
    }
    std::string url;
    bool storeMerchant = false;
};

class VideoStoreAppliances : public vtest::UIHarnessTest {
protected:
    // Points process-wide hooks at this fixture's own members, so the destructor has to take them
    // back. The titles are copied into the fake store's folder, replacing any there, so that what
    // it serves matches standInTitles.
    VideoStoreAppliances() : verifier(store.caPath()) {
        QVURLBag::setVerifier(&verifier);
        GXMediaTypeLookup::install();
        GXMediaPlayerManagerInterface::setShared(&players);
        pf::NetworkUtilities::setAvailabilityForTesting(true, true);
        // The shipped configuration names no feeds: only the store's are read.
        GXMovieTrailersProvider::_setConfigurationForTesting(pf::Value::dictionary());
        std::filesystem::copy_file(videoTitlesPath(), store.folder() + "/video.json",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // This body runs before the members are destroyed, so no shared pointer to the verifier or the
    // players outlives them. The maker is cleared here as well, although single tests and the
    // derived fixture are what set it. The nullopt values remove the test overrides instead of
    // forcing another value.
    ~VideoStoreAppliances() override {
        KRXCatalogApplianceControllerInterface::setMaker(nullptr);
        GXMovieTrailersProvider::_setConfigurationForTesting(std::nullopt);
        pf::NetworkUtilities::setAvailabilityForTesting(std::nullopt, std::nullopt);
        GXMediaPlayerManagerInterface::setShared(nullptr);
        KRXStoreFront::sharedInstance()->resetForTesting();
        QVURLBag::setVerifier(nullptr);
    }
    // The server is checked here and not in the constructor because a fatal gtest assertion
    // returns from its function, which a constructor does not allow. A failure here also keeps the
    // test body from running.
    void SetUp() override { ASSERT_TRUE(store.isRunning()) << "the fake store did not start"; }

    // Runs the main thread until `done` holds; the store answers on other threads.
    bool spin(const std::function<bool()>& done) {
        // Up to 20000 passes with a 2 ms sleep give the store at least 40 seconds before the wait
        // counts as failed. The condition is evaluated several times per pass and once more at the
        // end, so it must be cheap and free of side effects.
        for (int pass = 0; pass < 20000 && !done(); ++pass) {
            ui().runUntilIdle();
            if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
    // The store front's answer, with its menus (the store collections that exist).
    void connectStoreFront() {
        // Any answer ends the wait, including a failed connection, since the success flag is
        // ignored. Tests notice a failure by the categories or pages that are then absent.
        bool done = false;
        KRXStoreFront::sharedInstance()->connect([&](bool, pf::Ref<pf::Error>) { done = true; });
        ASSERT_TRUE(spin([&] { return done; }));
    }
    // A category without an identifier keeps its place as an empty string, so the comparison still
    // covers count and order.
    static std::vector<std::string> identifiers(const std::vector<pf::Ref<GXApplianceCategory>>& categories) {
        std::vector<std::string> out;
        for (const auto& category : categories) out.push_back(category->identifier().value_or(""));
        return out;
    }
    // The name picks both the description file and the class. Anything other than "Movies" becomes
    // the TV appliance, so callers pass exactly "Movies" or "TVShows".
    static pf::Ref<KRXVideoStoreAppliance> make(const std::string& file) {
        if (file == "Movies") return pf::make<KRXMoviesAppliance>(shippedInfo(file));
        return pf::make<KRXTVShowsAppliance>(shippedInfo(file));
    }

    // The store is declared before the verifier because members are built in declaration order and
    // the verifier is constructed from the store's certificate path.
    vtest::FakeStore store;
    vtest::TestBagVerifier verifier;
    RecordingPlayers players;
};

}  // namespace

TEST(KRXVideoStorePage, ATitleIsATitledLeafAndItsPreviewOnlyAWebClipOfAMovieOrEpisode) {
    // A complete, playable movie from which the cases are derived. Each case changes one entry of
    // a copy, so a differing result can be put down to that entry.
    const pf::Value movie = pf::Value::dictionary({{"id", "m1"},
                                                   {"title", "One"},
                                                   {"kind", "movie"},
                                                   {"artwork-urls", pf::Value::array({pf::Value::dictionary({{"url", "https://s/1.jpg"}})})},
                                                   {"preview-url", "https://s/1.m4v"},
                                                   {"preview-duration", int64_t(10000)}});
    auto with = [&](const char* key, pf::Value value) {
        pf::Value changed = movie;
        changed.setObjectForKey(std::move(value), key);
        return changed;
    };
    auto page = [](std::initializer_list<pf::Value> items) { return pf::Value::dictionary({{"items", pf::Value::array(items)}}); };
    struct Case {
        const char* name;
        pf::Value page;
        size_t limit;
        std::vector<std::string> titles;
        bool firstHasPreview;
        std::string firstArtwork;
    };
    // A bad field costs only what depends on it: a song or a file URL loses the preview, an ftp
    // picture loses the artwork, and the title is still listed. Without a usable title the leaf
    // itself is dropped. Groups are walked in place and not listed, so Drama with A and B followed
    // by C gives A, B, C. The limit cuts the flat list, so three titles with a limit of 2 leave A
    // and B.
    const Case cases[] = {
        {"a movie", page({movie}), 12, {"One"}, true, "https://s/1.jpg"},
        {"an episode", page({with("kind", "tv-episode")}), 12, {"One"}, true, "https://s/1.jpg"},
        {"a song is no video", page({with("kind", "song")}), 12, {"One"}, false, "https://s/1.jpg"},
        {"a file preview", page({with("preview-url", "file:///etc/passwd")}), 12, {"One"}, false, "https://s/1.jpg"},
        {"a preview of the wrong type", page({with("preview-url", int64_t(3))}), 12, {"One"}, false, "https://s/1.jpg"},
        {"artwork of another scheme", page({with("artwork-urls", pf::Value::array({pf::Value::dictionary({{"url", "ftp://s/1.jpg"}})}))}),
         12, {"One"}, true, ""},
        {"an untitled leaf", page({with("title", ""), with("title", "Two")}), 12, {"Two"}, true, "https://s/1.jpg"},
        {"a title of the wrong type", page({with("title", int64_t(7))}), 12, {}, false, ""},
        {"nested groups, leaves in order",
         page({pf::Value::dictionary({{"title", "Drama"}, {"items", pf::Value::array({with("title", "A"), with("title", "B")})}}),
               with("title", "C")}),
         12, {"A", "B", "C"}, true, "https://s/1.jpg"},
        {"the limit", page({with("title", "A"), with("title", "B"), with("title", "C")}), 2, {"A", "B"}, true, "https://s/1.jpg"},
        {"no page", pf::Value::array({movie}), 12, {}, false, ""},
        {"a titled page of no items", pf::Value::dictionary({{"title", "Top"}, {"items", pf::Value::array()}}), 12, {}, false, ""},
        {"an empty group", page({pf::Value::dictionary({{"title", "Drama"}, {"items", pf::Value::array()}}), with("title", "C")}),
         12, {"C"}, true, "https://s/1.jpg"},
        {"items of the wrong type", pf::Value::dictionary({{"items", "movie"}}), 12, {}, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<KRXVideoStorePage::Title> titles = KRXVideoStorePage::titlesOfPageDictionary(c.page, c.limit);
        EXPECT_EQ(titlesOf(titles), c.titles);
        // The remaining checks read the first title, so cases that expect none end here and their
        // last two columns are not used.
        if (titles.empty()) continue;
        EXPECT_EQ(!titles.front().previewOffer.isNull(), c.firstHasPreview);
        EXPECT_EQ(titles.front().artwork ? titles.front().artwork.absoluteString() : "", c.firstArtwork);
    }
    // The offer plays as the store's preview of that kind.
    std::vector<KRXVideoStorePage::Title> titles = KRXVideoStorePage::titlesOfPageDictionary(page({movie}), 1);
    ASSERT_EQ(titles.size(), 1u);
    pf::IRef<GXMediaAsset> preview = KRXMusicStoreCatalogAgent::mediaAssetForStoreOffer(titles.front().previewOffer);
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->mediaURL(), "https://s/1.m4v");
    EXPECT_EQ(preview->title(), "One");
    // Bytes that are no property list give nothing.
    const std::string junk = "<plist><dict><key>items</key>";
    EXPECT_TRUE(KRXVideoStorePage::titlesOfPage(pf::Bytes(junk.begin(), junk.end()), 12).empty());
    EXPECT_TRUE(KRXVideoStorePage::titlesOfPage(pf::Bytes(), 12).empty());
    // The bag names pages by category; anything but a web URL names none.
    pf::Value bag = pf::Value::dictionary({{"video-store-pages", pf::Value::dictionary({{"movies-top", "https://s/top.plist"},
                                                                                       {"tv-top", "javascript:alert(1)"}})}});
    // A category the bag does not mention and one with a URL of another scheme both give an empty
    // URL, so the caller has a single condition to test.
    EXPECT_EQ(KRXVideoStorePage::pageURLInBag(bag, "movies-top").absoluteString(), "https://s/top.plist");
    EXPECT_FALSE(KRXVideoStorePage::pageURLInBag(bag, "tv-top"));
    EXPECT_FALSE(KRXVideoStorePage::pageURLInBag(bag, "movies-genres"));
}

TEST_F(VideoStoreAppliances, EachShelfShowsItsTopPagesTitlesAndPlaysTheirPreviews) {
    struct Case {
        const char* file;
        const char* kind;
        const char* page;
    };
    for (Case c : {Case{"Movies", "movies", "/video/pages/movies-top.plist"}, Case{"TVShows", "tv", "/video/pages/tv-top.plist"}}) {
        SCOPED_TRACE(c.file);
        pf::Ref<KRXVideoStoreAppliance> appliance = make(c.file);
        auto shelf = pf::dynamicCast<KRXStoreTopShelfController>(appliance->topShelfController());
        ASSERT_TRUE(shelf);
        EXPECT_EQ(appliance->topShelfController().get(), shelf.get()) << "one shelf per appliance";
        GXTopShelfView* view = shelf->mainMenuShelfView();
        EXPECT_EQ(view->state(), GXTopShelfView::kStateProductLogo) << "nothing read yet";
        // Showing the shelf is what starts the read; making the appliance and asking for its view
        // did not. completedReads counts finished reads whether or not they found titles, so the
        // titles and the view's state are checked separately.
        shelf->willBeShown();
        ASSERT_TRUE(spin([&] { return shelf->completedReads() == 1; }));
        const std::vector<std::string> expected = standInTitles(c.kind);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(titlesOf(shelf->titles()), expected);
        EXPECT_EQ(view->state(), GXTopShelfView::kStateShelf);
        EXPECT_EQ(store.requestsTo(c.page).size(), 1u);
        // One poster per title, titled as the store names it.
        GXMediaShelfView& posters = *view->shelf();
        // The shelf is asked directly as the data source of its view, with one column per title in
        // section 0.
        ASSERT_EQ(shelf->mediaShelfNumberOfColumnsInSection(posters, 0), int32_t(expected.size()));
        auto poster = pf::dynamicCast<GXPosterControl>(*shelf->mediaShelfItemAtIndexPath(posters, *pf::IndexPath::make(0, 0)));
        ASSERT_TRUE(poster && poster->title());
        EXPECT_EQ(poster->title()->string(), expected.front());
        // Select plays the title's clip from the store (no privacy notice is due).
        players.played.clear();
        EXPECT_EQ(shelf->mediaShelfDidSelectItemAtIndexPath(posters, *pf::IndexPath::make(0, 0)), true);
        ASSERT_EQ(players.played.size(), 1u);
        // The clip belongs to the first title of each kind, m1 for movies and t1 for TV, picked by
        // the first letter of the kind.
        EXPECT_EQ(players.played.front(), store.url("/video/" + std::string(c.kind[0] == 'm' ? "m1" : "t1") + "/preview.m4v"));
        // A row beyond the titles is not the shelf's.
        EXPECT_EQ(shelf->mediaShelfDidSelectItemAtIndexPath(posters, *pf::IndexPath::make(0, int32_t(expected.size()))), false);
    }
}

TEST_F(VideoStoreAppliances, WithoutAPageTheShelfKeepsItsLogoLogsNothingAndReadsOnceTheBagNamesOne) {
    // The script has to be in place before anything loads the bag, otherwise the page entry would
    // already be known.
    store.setScript(pf::Value::dictionary({{"bagRemove", pf::Value::array({"video-store-pages"})}}));
    ui().captureLog({kKRXSystemLog}, 3);
    pf::Ref<KRXVideoStoreAppliance> appliance = make("Movies");
    auto shelf = pf::dynamicCast<KRXStoreTopShelfController>(appliance->topShelfController());
    GXTopShelfView* view = shelf->mainMenuShelfView();
    shelf->refresh();
    // A refresh that finds no page still counts as a completed read, which gives the test
    // something definite to wait for even though no request goes out.
    ASSERT_TRUE(spin([&] { return shelf->completedReads() == 1; }));
    EXPECT_TRUE(shelf->titles().empty());
    EXPECT_EQ(view->state(), GXTopShelfView::kStateProductLogo);
    EXPECT_TRUE(store.requestsTo("/video/").empty());
    // Any captured line fails the test, because a bag without this entry is an ordinary state and
    // not worth a message.
    for (const auto& line : ui().logLines()) ADD_FAILURE() << "logged: " << line.message;
    // A bag loaded later names the page: the shelf reads it without being shown again.
    store.setScript(pf::Value::dictionary());
    // The bag read earlier lacks the page entry, so it is dropped and loaded again under the new,
    // empty script.
    QVURLBag::URLBagForContext()->invalidate();
    bool loaded = false;
    QVURLBag::URLBagForContext()->loadWithCompletion([&](bool ok, pf::Ref<pf::Error>) { loaded = ok; });
    // Two things are awaited because the shelf's own read starts from the loaded bag and ends
    // later than the load. The count goes from 1 to 2 with no call on the shelf in between.
    ASSERT_TRUE(spin([&] { return loaded && shelf->completedReads() == 2; }));
    EXPECT_EQ(titlesOf(shelf->titles()), standInTitles("movies"));
    EXPECT_EQ(view->state(), GXTopShelfView::kStateShelf);
}

TEST_F(VideoStoreAppliances, CategoriesFollowTheStoresMenusAndEachOpensItsScreen) {
    // The maker supplies the screen for store categories, so it is installed before any category
    // is opened.
    KRXCatalogApplianceControllerInterface::setMaker([]() -> pf::Ref<GXController> { return pf::make<RecordingCatalogScreen>(); });
    pf::Ref<KRXVideoStoreAppliance> movies = make("Movies");
    // Before the store front has answered there is no store collection, so only the categories
    // that need none are there.
    EXPECT_EQ(identifiers(movies->applianceCategories()), (std::vector<std::string>{"movie-trailers", "movies-purchased"}));
    // One entry per menu is enough: naming only movies-top also brings the genres and search
    // categories, which the expected list below shows.
    store.setScript(pf::Value::dictionary(
        {{"menus", pf::Value::dictionary({{"movies", pf::Value::dictionary({{"items", pf::Value::array({pf::Value::dictionary({{"canonical-name", "movies-top"}})})}})},
                                          {"tv-shows", pf::Value::dictionary({{"items", pf::Value::array({pf::Value::dictionary({{"canonical-name", "tv-top"}})})}})}})}}));
    connectStoreFront();
    // The appliance already built its category list before the store front answered, so it must be
    // told to build it again. The TV appliance below is made afterwards and needs no such call.
    movies->invalidateCategories();
    std::vector<pf::Ref<GXApplianceCategory>> categories = movies->applianceCategories();
    EXPECT_EQ(identifiers(categories),
              (std::vector<std::string>{"movie-trailers", "movies-top", "movies-genres", "movies-search", "movies-purchased"}));
    // Asserted before the list is indexed, so a short list ends the test instead of reading past
    // the end.
    ASSERT_EQ(categories.size(), 5u);
    EXPECT_TRUE(categories[1]->isDefaultCategory());
    // Named from the appliance's own table (the harness answers each key with itself).
    EXPECT_EQ(categories[0]->name(), "MovieTrailersCategory");
    pf::Ref<KRXVideoStoreAppliance> tv = make("TVShows");
    EXPECT_EQ(identifiers(tv->applianceCategories()), (std::vector<std::string>{"tv-top", "tv-genres", "tv-search", "tv-purchased"}));

    // The bag has loaded with the store front: the store categories open the catalog screen on
    // the page it names, loaded for the store.
    struct Case {
        pf::Ref<KRXVideoStoreAppliance> appliance;
        const char* identifier;
        const char* page;
    };
    for (const Case& c : {Case{movies, "movies-top", "/video/pages/movies-top.plist"},
                          Case{movies, "movies-genres", "/video/pages/movies-genres.plist"},
                          Case{tv, "tv-top", "/video/pages/tv-top.plist"}, Case{tv, "tv-genres", "/video/pages/tv-genres.plist"}}) {
        SCOPED_TRACE(c.identifier);
        auto screen = pf::dynamicCast<RecordingCatalogScreen>(c.appliance->controllerForIdentifierArgs(c.identifier, pf::Value()));
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->url, store.url(c.page));
        EXPECT_TRUE(screen->storeMerchant);
    }
    // Categories that are not store pages bypass the catalog maker: trailers and search have their
    // own controllers, and the purchased categories answer with an alert.
    EXPECT_TRUE(pf::dynamicCast<KRXMovieTrailersController>(movies->controllerForIdentifierArgs("movie-trailers", pf::Value())));
    // Nothing is bought on the box yet.
    EXPECT_TRUE(pf::dynamicCast<GXAlertController>(movies->controllerForIdentifierArgs("movies-purchased", pf::Value())));
    EXPECT_TRUE(pf::dynamicCast<GXAlertController>(tv->controllerForIdentifierArgs("tv-purchased", pf::Value())));
    EXPECT_TRUE(pf::dynamicCast<KRXSearchController>(movies->controllerForIdentifierArgs("movies-search", pf::Value())));
    // An identifier the appliance does not have opens nothing.
    EXPECT_FALSE(movies->controllerForIdentifierArgs("tv-top", pf::Value()));
    // These identifiers are valid for the other appliance. Each appliance has to answer null for
    // them, so a category cannot open from the wrong place.
    EXPECT_FALSE(tv->controllerForIdentifierArgs("movie-trailers", pf::Value()));
    EXPECT_FALSE(movies->controllerForIdentifierArgs("tv-purchased", pf::Value()));
    // A bag that names no page for a store category gives the no-remote-content alert.
    store.setScript(pf::Value::dictionary({{"bagRemove", pf::Value::array({"video-store-pages"})}}));
    QVURLBag::URLBagForContext()->invalidate();
    // The same appliance object opened this category successfully a moment ago. That it now
    // answers with an alert shows that the page is looked up in the current bag on each opening.
    // The synchronous load makes sure the reduced bag has arrived first.
    ASSERT_TRUE(QVURLBag::URLBagForContext()->loadSynchronously());
    EXPECT_TRUE(pf::dynamicCast<GXAlertController>(movies->controllerForIdentifierArgs("movies-top", pf::Value())));
}

TEST_F(VideoStoreAppliances, TheTrailersScreenListsTheStoresMoviesAndPlaysTheChosenOnesTrailer) {
    auto screen = pf::make<KRXMovieTrailersController>();
    // Pushing the screen starts its loading, so the wait comes after the push and ends at the
    // first collection.
    ui().stack().pushController(screen);
    ASSERT_TRUE(spin([&] { return !screen->collections().empty(); }));
    const std::vector<std::string> expected = standInTitles("movies");
    std::vector<std::string> rows;
    // A row without a title is kept as an empty string, so a missing title shows up as a
    // difference in the list.
    for (int64_t row = 0; row < screen->itemCount(); ++row) rows.push_back(screen->titleForRow(row).value_or(""));
    EXPECT_EQ(rows, expected);
    EXPECT_FALSE(screen->primaryInfoTextControl()) << "nothing to say once the trailers are listed";
    EXPECT_EQ(store.requestsTo("/video/trailers.xml").size(), 1u);
    // Rows count from 0, so this is the second movie and its clip is m2.
    screen->itemSelected(1);
    ASSERT_EQ(players.played.size(), 1u);
    EXPECT_EQ(players.played.front(), store.url("/video/m2/preview.m4v"));
    // One past the last row is refused with false, and the unchanged count below shows that no
    // play was attempted.
    EXPECT_FALSE(screen->playTrailerAtRow(int64_t(expected.size())));
    EXPECT_EQ(players.played.size(), 1u);
}

TEST_F(VideoStoreAppliances, WithoutAFeedTheTrailersScreenSaysThereAreNone) {
    store.setScript(pf::Value::dictionary({{"bagRemove", pf::Value::array({"movie-trailer-feeds"})}}));
    auto screen = pf::make<KRXMovieTrailersController>();
    ui().stack().pushController(screen);
    // The loading text is there directly after the push, before the main loop has been run by
    // spin, so the user does not start with an empty screen.
    ASSERT_TRUE(screen->primaryInfoTextControl());
    EXPECT_EQ(screen->primaryInfoTextControl()->text(), "LoadingDataFromZelto");
    // The text control is fetched again and checked for null on each pass, since the screen may
    // replace or remove it while its state changes.
    ASSERT_TRUE(spin([&] { return screen->primaryInfoTextControl() &&
                                  screen->primaryInfoTextControl()->text() == "NoMovieTrailers"; }));
    EXPECT_EQ(screen->itemCount(), 0);
    // With no feed named in the bag there is nothing to ask for, so not even a trailers request
    // may reach the store.
    EXPECT_TRUE(store.requestsTo("/video/").empty());
}

TEST_F(VideoStoreAppliances, SearchAsksTheStoresSearchPageAndPlaysAFoundTitle) {
    // The search category exists only once the store front names a movies collection. The TV menu
    // is left out because this test opens Movies alone.
    store.setScript(pf::Value::dictionary(
        {{"menus", pf::Value::dictionary({{"movies", pf::Value::dictionary({{"items", pf::Value::array({pf::Value::dictionary({{"canonical-name", "movies-top"}})})}})}})}}));
    connectStoreFront();
    pf::Ref<KRXVideoStoreAppliance> movies = make("Movies");
    auto screen = pf::dynamicCast<KRXSearchController>(movies->controllerForIdentifierArgs("movies-search", pf::Value()));
    ASSERT_TRUE(screen);
    auto* agent = dynamic_cast<KRXVideoStoreSearchAgent*>(screen->searchAgent());
    ASSERT_TRUE(agent);
    EXPECT_EQ(agent->searchKindName(), "movies-search") << "the terms are kept per category";
    std::vector<pf::Value> answers;
    // The observer listens to this agent alone, so searches by other agents are not counted. It
    // writes into the local list by reference, which is why it is removed before the test ends.
    pf::Ref<pf::Object> token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        KRXSearchAgentSearchCompleteNotification, agent, nullptr,
        [&](pf::Notification* note) { answers.push_back(note->userInfo()); });
    // The term is in capitals while the title found is "Copper Skies", so the match does not
    // depend on case. The request must carry the term as it was typed.
    agent->search("COPPER");
    ASSERT_TRUE(spin([&] { return answers.size() == 1; }));
    EXPECT_EQ(titlesOf(agent->results()), (std::vector<std::string>{"Copper Skies"}));
    auto searches = store.requestsTo("/video/pages/movies-search.plist?");
    ASSERT_EQ(searches.size(), 1u);
    EXPECT_NE(searches.front().path.find("term=COPPER"), std::string::npos) << searches.front().path;
    // One provider, one row; Select on it plays the title's preview.
    const pf::Value& providers = answers.front()[KRXSearchAgentSearchResultSetKey];
    ASSERT_EQ(providers.count(), 1u);
    auto* provider = dynamic_cast<GXProvider*>(providers[size_t(0)].objectValue().get());
    ASSERT_TRUE(provider);
    ASSERT_EQ(provider->dataCount(), 1);
    auto mediator = provider->dataAtIndex(0).objectValueAs<GXControlMediator>();
    ASSERT_TRUE(mediator && mediator->control());
    ASSERT_TRUE(mediator->control()->selectionHandler());
    // The control's own selection handler is called directly, without a screen or a button press.
    // The title found is the store's second movie, hence the m2 clip.
    EXPECT_TRUE(mediator->control()->selectionHandler()->handleSelectionForControl(*mediator->control()));
    EXPECT_EQ(players.played, (std::vector<std::string>{store.url("/video/m2/preview.m4v")}));
    // A term the store finds nothing for answers no provider.
    agent->search("nothing like it");
    ASSERT_TRUE(spin([&] { return answers.size() == 2; }));
    EXPECT_TRUE(agent->results().empty());
    // A search without results still posts its notification, with a result set of no providers. A
    // listener that waits for completion is therefore released in both cases.
    EXPECT_EQ(answers.back()[KRXSearchAgentSearchResultSetKey].count(), 0u);
    pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
}

namespace {

// The shell's services as far as the privacy welcome goes: a welcome screen for every appliance,
// whose dismissal the test gives.
class WelcomingServices final : public KRXMainMenuServices {
public:
    // The callback is kept instead of called, so the moment and the answer of the dismissal are up
    // to the test. Only the latest callback is held, while the list of asked appliances grows with
    // each request.
    pf::Ref<GXController> privacyWelcomeControllerForAppliance(GXAppliance& appliance, WelcomeDismissal dismissed) override {
        asked.push_back(appliance.applianceInfo()->key());
        dismissal = std::move(dismissed);
        return pf::make<GXController>();
    }
    std::vector<std::string> asked;
    WelcomeDismissal dismissal;
};

}  // namespace

TEST_F(VideoStoreAppliances, AShelfTitlePlaysOnlyOnceThePrivacyWelcomeIsAcknowledged) {
    WelcomingServices services;
    // The shared pointer refers to a local object, so it is set back to null before that object
    // goes out of scope.
    KRXMainMenuServices::setShared(&services);
    pf::Ref<KRXVideoStoreAppliance> movies = make("Movies");
    auto shelf = pf::dynamicCast<KRXStoreTopShelfController>(movies->topShelfController());
    GXMediaShelfView& posters = *shelf->mainMenuShelfView()->shelf();
    shelf->refresh();
    ASSERT_TRUE(spin([&] { return shelf->completedReads() == 1; }));
    // Refusal comes first on purpose: it leaves nothing recorded, so the check that nothing plays
    // before the answer also holds in the second round. The other way round, the first clip would
    // still be in the list.
    for (bool acknowledged : {false, true}) {
        SCOPED_TRACE(acknowledged);
        // Measured again in each round, because the test does not pop the welcome itself and a
        // fixed depth could be out of date.
        const size_t depth = ui().stack().controllers().size();
        // The selection counts as handled although nothing has played yet; the play waits inside
        // the dismissal callback.
        EXPECT_EQ(shelf->mediaShelfDidSelectItemAtIndexPath(posters, *pf::IndexPath::make(0, 0)), true);
        ASSERT_EQ(services.asked.back(), kKRXMoviesApplianceIdentifier);
        EXPECT_EQ(ui().stack().controllers().size(), depth + 1) << "the welcome is shown first";
        EXPECT_TRUE(players.played.empty()) << "nothing plays before the welcome is answered";
        ASSERT_TRUE(services.dismissal);
        services.dismissal(acknowledged);
        EXPECT_EQ(players.played.size(), acknowledged ? 1u : 0u);
    }
    KRXMainMenuServices::setShared(nullptr);
}

namespace {

// The store's page screens as the program installs them, in the catalog screen the channels make.
class VideoStorePages : public VideoStoreAppliances {
protected:
    // The base constructor has already set up the store, the verifier and the players. This adds
    // the real catalog screen and the agents behind it, so pages are fetched and turned into
    // controls instead of only being recorded.
    VideoStorePages() {
        KRXCatalogApplianceControllerInterface::setMaker([]() -> pf::Ref<GXController> { return KRXCatalogApplianceController::control(); });
        KRXMusicStoreCatalogAgent::installStartupService();
        KRXVideoStoreScreens::installStartupService();
    }
    // Runs before the base destructor, which takes back the maker, so the screens and the agent
    // are gone before the rest of the setup is undone.
    ~VideoStorePages() override {
        KRXMusicStoreCatalogScreens::setShared(nullptr);
        KRXCatalogAgent::setStoreAgent(nullptr);
    }
    // The store front names the store categories of both appliances, whose pages the bag names
    // (with `bag` over the stand-in's own entries), with the user-added sites `sites`.
    void connectWithStoreCategories(pf::Value bag = pf::Value::dictionary(), pf::Value sites = pf::Value::dictionary()) {
        auto menu = [](const char* name) {
            return pf::Value::dictionary({{"items", pf::Value::array({pf::Value::dictionary({{"canonical-name", name}})})}});
        };
        store.setScript(pf::Value::dictionary(
            {{"menus", pf::Value::dictionary({{"movies", menu("movies-top")}, {"tv-shows", menu("tv-top")}})},
             {"bag", std::move(bag)},
             {"sites", std::move(sites)}}));
        // Tests call this several times with different scripts. Dropping the bag first makes the
        // connection read the new entries instead of pages from the previous round.
        QVURLBag::URLBagForContext()->invalidate();
        connectStoreFront();
    }
    // The catalog screen once its page has been answered, whatever the answer.
    bool waitForPage(const pf::Ref<KRXCatalogApplianceController>& screen) {
        // Success and failure both leave the waiting state, so a true result says only that an
        // answer came. Callers then compare the state with Complete or Error.
        return spin([&] { return screen->state() != KRXCatalogApplianceController::WaitingForControl; });
    }
    // What the store agent announces for a document of the content loaded elsewhere, once it has
    // announced something.
    std::vector<pf::Value> announcementsOfDocument(const pf::Bytes& content) {
        // The request is never sent. It serves as the identity of the load: the document carries
        // it as metadata, the agent announces under it, and the observer filters by it.
        auto token = pf::make<QVURLRequestProperties>(pf::URL::URLWithString(store.url("/elsewhere.plist")));
        auto document = pf::make<KRXURLDocument>(GXMerchant::lmrs());
        document->setContent(content);
        document->setMetadataForKey(pf::Value(pf::Ref<pf::Object>(token)), kKRXCatalogLoadedMetadataKey);
        std::vector<pf::Value> answers;
        pf::Ref<pf::Object> observer = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            GXAsyncControlCreationNotification, token.get(), nullptr, [&](pf::Notification* note) { answers.push_back(note->userInfo()); });
        // The observer is registered before the document is processed, so an announcement made
        // during the call itself is not missed.
        KRXMusicStoreCatalogAgent::processResponseDocument(document);
        // An EXPECT, because a fatal assertion cannot be used in a function that returns a value.
        // On a timeout the list comes back empty, and callers check its size.
        EXPECT_TRUE(spin([&] { return !answers.empty(); }));
        pf::NotificationCenter::defaultCenter()->removeObserver(observer.get());
        return answers;
    }
    // An empty container gives null, and a dynamic_cast of null is null again, so callers need
    // only the one assertion after their cast.
    static GXControl* shownContent(const KRXCatalogApplianceController& screen) {
        const auto& shown = screen.contentContainer()->subviews();
        return shown.empty() ? nullptr : shown.front().get();
    }
};

}  // namespace

TEST_F(VideoStorePages, AStoreCategoryShowsItsPagesTitlesAsPosters) {
    // Connected before the appliances are made, so their first category list already contains the
    // store categories.
    connectWithStoreCategories();
    pf::Ref<KRXVideoStoreAppliance> movies = make("Movies");
    pf::Ref<KRXVideoStoreAppliance> tv = make("TVShows");
    struct Case {
        pf::Ref<KRXVideoStoreAppliance> appliance;
        const char* identifier;
        const char* kind;
    };
    // A genre page groups its titles; the first genre is the first title's.
    for (const Case& c : {Case{movies, "movies-top", "movies"}, Case{movies, "movies-genres", "movies"},
                          Case{tv, "tv-top", "tv"}, Case{tv, "tv-genres", "tv"}}) {
        SCOPED_TRACE(c.identifier);
        auto screen = pf::dynamicCast<KRXCatalogApplianceController>(c.appliance->controllerForIdentifierArgs(c.identifier, pf::Value()));
        ASSERT_TRUE(screen);
        ui().stack().pushController(screen);
        ASSERT_TRUE(waitForPage(screen));
        ASSERT_EQ(screen->state(), KRXCatalogApplianceController::Complete);
        auto* page = dynamic_cast<KRXVideoStorePageControl*>(shownContent(*screen));
        ASSERT_TRUE(page);
        const std::vector<std::string> expected = standInTitles(c.kind);
        ASSERT_FALSE(expected.empty());
        // The genre pages hold the same titles inside groups, so an equal count also shows that
        // the groups were flattened without losing or repeating any.
        EXPECT_EQ(page->titles().size(), expected.size());
        EXPECT_EQ(page->titles().front().title, expected.front());
        // Shown: one poster per title, titled as the store names it.
        ui().settle();
        EXPECT_EQ(page->grid()->numberOfItems(), int32_t(expected.size()));
        // The grid hands out controls for visible items, so this is read after the screen has been
        // laid out and settled.
        auto* poster = dynamic_cast<GXAsyncImageControl*>(page->grid()->visibleControlAtIndex(0));
        ASSERT_TRUE(poster && poster->titleControl());
        EXPECT_EQ(poster->titleControl()->text(), expected.front());
        // The screen is popped so that the next category starts from the same stack.
        ui().stack().popController();
        ui().settle();
    }
    // A title without artwork shows its initials in the poster's place at once.
    connectWithStoreCategories(
        pf::Value::dictionary({{"video-store-pages", pf::Value::dictionary({{"movies-top", store.url("/sites/bare")}})}}),
        pf::Value::dictionary({{"bare", pf::Value::dictionary({{"bag", pf::Value::dictionary({{"items", pf::Value::array({pf::Value::dictionary(
                                                                  {{"title", "Night Train"}, {"kind", "movie"}})})}})}})}}));
    // The page address now leads to the fake store's "bare" site, whose answer is a single movie
    // with no artwork entry. Its picture must therefore be made on the device.
    auto screen = pf::dynamicCast<KRXCatalogApplianceController>(make("Movies")->controllerForIdentifierArgs("movies-top", pf::Value()));
    ASSERT_TRUE(screen);
    ui().stack().pushController(screen);
    ASSERT_TRUE(waitForPage(screen));
    ui().settle();
    auto* page = dynamic_cast<KRXVideoStorePageControl*>(shownContent(*screen));
    ASSERT_TRUE(page);
    auto* bare = dynamic_cast<GXAsyncImageControl*>(page->grid()->visibleControlAtIndex(0));
    ASSERT_TRUE(bare);
    EXPECT_NE(bare->layer()->contents(), nullptr);
}

TEST_F(VideoStorePages, APageThatIsNoStorePageShowsTheErrorContentInsteadOfWaiting) {
    std::filesystem::create_directories(store.folder() + "/www/video");
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // on disk before the store is asked for it.
    std::ofstream(store.folder() + "/www/video/junk.plist") << "<plist><dict><key>items</key>";
    std::ofstream(store.folder() + "/www/video/empty.plist")
        << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>items</key><array/></dict></plist>";
    // A refused page is no page even when its body would read as one.
    const pf::Value titled = pf::Value::dictionary(
        {{"items", pf::Value::array({pf::Value::dictionary({{"id", "x"}, {"title", "Error Page"}, {"kind", "movie"}})})}});
    struct Case {
        const char* name;
        const char* path;
        pf::Value sites;
    };
    // The cases fail at different stages: the answer's status, the parsing, and the count of
    // titles. The last one has a readable page as its body, so only the 404 status can be the
    // reason for refusing it.
    const Case cases[] = {
        {"a page the store does not have", "/video/pages/missing.plist", pf::Value::dictionary()},
        {"bytes that are no property list", "/video/junk.plist", pf::Value::dictionary()},
        {"a page without titles", "/video/empty.plist", pf::Value::dictionary()},
        {"a page of titles answered 404", "/sites/refused",
         pf::Value::dictionary({{"refused", pf::Value::dictionary({{"bag", titled}, {"status", int64_t(404)}})}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        connectWithStoreCategories(
            pf::Value::dictionary({{"video-store-pages", pf::Value::dictionary({{"movies-top", store.url(c.path)}})}}), c.sites);
        // The store's request list is not cleared between rounds, so the count is taken before the
        // screen opens. One more afterwards shows that the page was asked for once and not
        // retried.
        const size_t asked = store.requestsTo(c.path).size();
        pf::Ref<KRXVideoStoreAppliance> movies = make("Movies");
        auto screen = pf::dynamicCast<KRXCatalogApplianceController>(movies->controllerForIdentifierArgs("movies-top", pf::Value()));
        ASSERT_TRUE(screen);
        ui().stack().pushController(screen);
        ASSERT_TRUE(waitForPage(screen)) << "the screen still waits";
        EXPECT_EQ(store.requestsTo(c.path).size(), asked + 1);
        EXPECT_EQ(screen->state(), KRXCatalogApplianceController::Error);
        // The failure appears as an alert inside the catalog screen's own content. The screen
        // stays on the stack and is popped like a successful one.
        EXPECT_TRUE(dynamic_cast<GXAlertControl*>(shownContent(*screen)));
        ui().stack().popController();
        ui().settle();
    }
}

TEST_F(VideoStorePages, SelectOnATitleOfTheMoviesScreenPlaysItsPreviewOnceTheWelcomeIsAcknowledged) {
    WelcomingServices services;
    KRXMainMenuServices::setShared(&services);
    connectWithStoreCategories();
    pf::Ref<KRXVideoStoreAppliance> movies = make("Movies");
    // Movies opens on Top Movies under its categories.
    auto appliance = pf::dynamicCast<KRXApplianceController>(movies->applianceController());
    ASSERT_TRUE(appliance);
    ui().stack().pushController(appliance);
    ui().settle();
    // The catalog screen is not pushed itself; it is the controller selected in the appliance's
    // navigation bar. The cast gives null if something else is selected, which the assertion
    // catches.
    auto screen = pf::Ref<KRXCatalogApplianceController>(
        dynamic_cast<KRXCatalogApplianceController*>(appliance->navigationBarController()->selectedViewController()));
    ASSERT_TRUE(screen);
    // The page has to be there before Down is pressed, since without posters there is nothing
    // below the categories to take the focus.
    ASSERT_TRUE(waitForPage(screen));
    ui().settle();
    auto* page = dynamic_cast<KRXVideoStorePageControl*>(shownContent(*screen));
    ASSERT_TRUE(page);
    // Down from the categories to the first poster, and Select on it.
    ui().press(kGXRemoteDownButton);
    ui().settle();
    ASSERT_EQ(page->grid()->selectedIndex(), 0) << ui().dump();
    // Taken after the appliance is on the stack, so the one additional controller after Select can
    // only be the welcome.
    const size_t depth = ui().stack().controllers().size();
    ui().press(kGXRemoteSelectButton);
    ui().settle();
    ASSERT_EQ(services.asked, (std::vector<std::string>{kKRXMoviesApplianceIdentifier}));
    EXPECT_EQ(ui().stack().controllers().size(), depth + 1) << "the welcome is shown first";
    EXPECT_TRUE(players.played.empty());
    services.dismissal(true);
    EXPECT_EQ(players.played, (std::vector<std::string>{store.url("/video/m1/preview.m4v")}));
    // A store item the catalog agent is asked to play plays the same way.
    services.asked.clear();
    // This play request comes through the agent and not from a poster, yet it has to ask for the
    // welcome again. The earlier acknowledgement does not carry over, because this service
    // presents a welcome for each request.
    KRXMusicStoreCatalogAgent::playItem(pf::Value::dictionary({{"id", "m2"},
                                                               {"title", "Two"},
                                                               {"kind", "movie"},
                                                               {"preview-url", store.url("/video/m2/preview.m4v")}}));
    ASSERT_EQ(services.asked.size(), 1u);
    services.dismissal(true);
    EXPECT_EQ(players.played.back(), store.url("/video/m2/preview.m4v"));
    KRXMainMenuServices::setShared(nullptr);
}

TEST_F(VideoStorePages, ADocumentLoadedElsewhereIsAnnouncedAsTheSameGridOrAsAFailure) {
    const pf::Value page = pf::Value::dictionary(
        {{"items", pf::Value::array({pf::Value::dictionary({{"id", "m1"}, {"title", "One"}, {"kind", "movie"}})})}});
    const std::string junk = "<plist><dict><key>items</key>";
    struct Case {
        const char* name;
        pf::Bytes content;
        std::vector<std::string> titles;  // none: announced without a control
    };
    // The readable page goes through the XML writer first, so the agent receives bytes as it would
    // from a load. The other content breaks off in the middle of a dictionary.
    const Case cases[] = {
        {"a page of titles", *pf::dataWithPropertyList(page, pf::PropertyListFormat::XML), {"One"}},
        {"bytes that are no property list", pf::Bytes(junk.begin(), junk.end()), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<pf::Value> answers = announcementsOfDocument(c.content);
        ASSERT_FALSE(answers.empty());
        EXPECT_EQ(answers.size(), 1u) << "one outcome";
        // A missing result and one of another type both read as null and so as an empty title
        // list, which is how a failure is announced. Asserting above that an answer exists keeps
        // silence from passing as a failure.
        auto control = answers.front()[GXAsyncControlCreationResultKey].objectValueAs<KRXVideoStorePageControl>();
        EXPECT_EQ(control ? titlesOf(control->titles()) : std::vector<std::string>{}, c.titles);
    }
}

// A loaded page names its template: the templates table the program ships gives the screen that
// shows it; a template the table does not name is a page of titles as before.
TEST_F(VideoStorePages, ATemplatePageBecomesTheScreenItsTemplateNames) {
    const std::string bundle = pf::Bundle::mainBundle()->bundlePath();
    std::filesystem::create_directories(bundle);
    // The table is put into the bundle before any document is processed, replacing a copy that may
    // already be there, so that template names can be resolved.
    std::filesystem::copy_file(std::string(VIMMERA_SOURCE_RESOURCES) + "/StoreTemplates.plist", bundle + "/StoreTemplates.plist",
                               std::filesystem::copy_options::overwrite_existing);
    KRXFeedActionCollectionController::registerTemplateClass();
    KRXImageViewController::registerTemplateClass();
    // The demo channel's template pages, as the stand-in store serves them.
    auto demoPage = [&](const char* name) {
        std::ifstream file(std::string(VIMMERA_SOURCE_RESOURCES) + "/../standins/content/store/www/channels/demo-pages/" + name);
        std::stringstream text;
        text << file.rdbuf();
        std::string content = text.str();
        const std::string base = store.url("");
        // The marker is six characters long, so "{base}/a.png" becomes the store's URL followed by
        // "/a.png". The search resumes at the start of the inserted text, which ends because the
        // URL does not contain the marker itself.
        for (size_t at = content.find("{base}"); at != std::string::npos; at = content.find("{base}", at))
            content.replace(at, 6, base);
        pf::Value page = pf::propertyListWithData(std::string_view(content));
        // A file that could not be read yields empty text and so no dictionary. The check names
        // that file here, before the case fails later for a less obvious reason.
        EXPECT_TRUE(page.isDictionary()) << name;
        return page;
    };
    // Carries a template name that the table lacks together with ordinary items, so the fallback
    // to a grid has a title to show.
    pf::Value untemplated = pf::Value::dictionary(
        {{"page-type", pf::Value::dictionary({{"template-name", "no-such-template"}})},
         {"items", pf::Value::array({pf::Value::dictionary({{"id", "m1"}, {"title", "One"}, {"kind", "movie"}})})}});
    struct Case {
        const char* name;
        pf::Value page;
        const char* screen;  // the screen's kind; "titles" for the grid of titles
    } cases[] = {
        {"an action collection", demoPage("collection.plist"), "action collection"},
        {"an image", demoPage("picture.plist"), "image"},
        {"a template of no screen", untemplated, "titles"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<pf::Value> answers = announcementsOfDocument(*pf::dataWithPropertyList(c.page, pf::PropertyListFormat::XML));
        ASSERT_EQ(answers.size(), 1u) << "one outcome";
        const pf::Value& result = answers.front()[GXAsyncControlCreationResultKey];
        // Starts as "nothing", so a failure announced without a control shows up as a readable
        // mismatch with the expected kind.
        std::string shown = "nothing";
        if (auto collection = result.objectValueAs<KRXFeedActionCollectionController>()) {
            shown = "action collection";
            KRXActionCollectionView* view = collection->collectionView();
            // The right class alone is not enough: the header, content and bottom shelf must exist
            // too, which shows that the page's data reached the view.
            EXPECT_TRUE(view && view->headerControl() && view->content() && view->bottomShelf());
        } else if (auto image = result.objectValueAs<KRXImageViewController>()) {
            shown = "image";
            EXPECT_TRUE(image->imageProxy());
        }
        else if (result.objectValueAs<KRXVideoStorePageControl>()) shown = "titles";
        EXPECT_EQ(shown, c.screen);
    }
}
