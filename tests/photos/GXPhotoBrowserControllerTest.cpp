/*
 * Drives the photo browser in the test interface: shows it over an album or a list of collections,
 * presses remote keys, and checks what the grid, the header, the player doubles and the controller
 * stack make of it. Most tests build a collection with album, wrap it with photosOf, push it, and
 * settle the interface before they look at the result. The player doubles record their starts in
 * static lists, which the fixture clears before each test. The gallery fixture draws the same
 * kinds of screen from JPEG files written to disk and saves the pictures as one sheet per screen
 * size.
 */
#include "photos/GXPhotoBrowserController.h"

#include "media/model/GXMediaCollectionType.h"
#include "media/model/GXMediaType.h"
#include "media/model/GXPhotoMediaAsset.h"
#include "media/model/GXPhotoMediaCollection.h"
#include "media/model/GXPhotoProvider.h"
#include "media/model/GXPhotoProviderForCollectionImpl.h"
#include "media/model/GXStreamingPhotoAsset.h"
#include "media/playback-ui/GXFullScreenPhotoController.h"
#include "photos/GXPhotoBrowserBannerButton.h"
#include "photos/KRXPhotoPlayerSwapView.h"
#include "photos/KRXPhotoSwapView.h"
#include "platform/services/KRXNormalization.h"
#include "tests/photos/PhotoViewScreen.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXAsyncImageControl.h"
#include "photos/GXPhotoBrowserHeaderControl.h"
#include "photos/GXPhotoControlFactory.h"
#include "photos/GXSlideshowSettingsController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "settings/store/KRXScreenSaverArchiverInterface.h"
#include "settings/store/KRXSettingsFacade.h"
#include "ui/core/events/GXEvent.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXNormalization.h"
#include "platform/foundation/FileSystem.h"
#include "tests/media/doubles/PlayerDoubles.h"
#include "tests/photos/RecordingPlayers.h"
#include "tests/photos/ShippedStrings.h"
#include "tests/support/TestImages.h"
#include "tests/support/ui/GallerySheet.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controls/GXPanelControl.h"
#include "ui/controls/GXScrollControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/controls/GXProvider.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/lists/GXControlMediator.h"
#include "ui/lists/GXGridControl.h"
#include "ui/lists/GXMediatorProvider.h"
#include "ui/lists/GXMenuItem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Differs from a plain photo only in the media type it reports, yet Play on it is expected to
// reach MoviePlayer and not the slideshow.
class Movie final : public GXPhotoMediaAsset {
public:
    pf::Ref<GXMediaType> mediaType() const override { return GXMediaType::movie(); }
};

using phototest::MoviePlayer;
using phototest::SlideshowPlayer;

// A data client that takes every query and keeps it.
class QueryRecorder final : public KRXDataClient {
public:
    explicit QueryRecorder(uint32_t type) : KRXDataClient("photos", type) {}
    bool processQueryAsync(KRXDataQuery*) const override { return false; }
    std::vector<pf::Ref<KRXDataQuery>> queries;

protected:
    void executeQueryWithCompletionQueueCompletionHandler(const pf::Ref<KRXDataQuery>& query, const pf::Ref<pf::DispatchQueue>&,
                                                          const CompletionHandler&) override {
        // The completion handler is dropped, so a query taken here never finishes; tests look only
        // at what was asked.
        queries.push_back(query);
    }
};

// Archives a collection as its identifier, as the screen saver's archiver would name it.
class ArchiverDouble final : public KRXScreenSaverArchiverInterface {
public:
    pf::Value archiveForCollectionCustomKeys(pf::Object* collection, const pf::Value&) override {
        auto* photos = dynamic_cast<GXPhotoMediaCollection*>(collection);
        // Anything but a photo collection, null included, archives to a default value. A photo
        // collection without an ID archives with an empty string.
        if (!photos) return {};
        return pf::Value::dictionary({{"photo-collection-identifier", photos->collectionID().value_or("")}});
    }
    std::string screenSaverTypeFromArchive(const pf::Value&) override { return ""; }
    pf::Ref<KRXDataQuery> newItemsQueryForCollection(const pf::Value&) override { return nullptr; }
};

// Art IDs are the name and the index: album(2, true, "Spring") holds Spring0, Spring1 and then
// Spring-movie, so a movie sits at the index equal to the number of photos. The name also serves
// as the collection's ID, so collections shown side by side need different names wherever the ID
// tells them apart.
pf::Ref<GXPhotoMediaCollection> album(int photos, bool withMovie = false, const std::string& name = "Holidays") {
    auto made = GXPhotoMediaCollection::collectionWithCollectionInfo(pf::Value::dictionary());
    std::vector<pf::IRef<GXMediaAsset>> assets;
    for (int i = 0; i < photos; ++i) {
        auto photo = pf::make<GXPhotoMediaAsset>();
        photo->setArtID(name + std::to_string(i));
        assets.emplace_back(photo);
    }
    if (withMovie) {
        auto movie = pf::make<Movie>();
        movie->setArtID(name + "-movie");
        assets.emplace_back(movie);
    }
    made->setMediaAssets(std::move(assets));
    made->setCollectionName(name);
    made->setCollectionID(name);
    made->setCollectionType(GXMediaCollectionType::pixendraAlbum());
    return made;
}

// The returned reference is built from two views of the one provider: the object itself, and the
// interface pointer reached by way of GXPhotoProviderForCollection.
pf::IRef<GXProvider> photosOf(const pf::Ref<GXPhotoMediaCollection>& collection) {
    auto provider = GXPhotoProviderForCollectionImpl::providerForCollectionControlFactory(
        collection, pf::IRef<GXControlFactory>(GXPhotoControlFactory::make()));
    return pf::IRef<GXProvider>(pf::Ref<pf::Object>(provider), static_cast<GXPhotoProviderForCollection*>(provider.get()));
}

// Registers both player doubles with the manager of its own scope, so that Play in a browser ends
// in one of their recorded starts.
class GXPhotoBrowserControllerTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        scope.manager->registerPlayerClass<SlideshowPlayer>();
        scope.manager->registerPlayerClass<MoviePlayer>();
        // The starts are static and outlive a test. Without the clearing, a check for exactly one
        // start would also count those of earlier tests.
        SlideshowPlayer::clear();
        MoviePlayer::clear();
    }
    // Replaces whatever `browser` held before. Tests that push in a loop therefore take the old
    // browser off the stack at the end of each round, while the member still names it.
    pf::Ref<GXPhotoBrowserController> push(pf::IRef<GXProvider> provider, int32_t style = 0) {
        ui();
        browser = GXPhotoBrowserController::controllerForProviderStyle(std::move(provider), style);
        return pushBrowser(browser);
    }
    // Leaves the `browser` member alone, so a test can put a second browser on top and still reach
    // the first through the member.
    pf::Ref<GXPhotoBrowserController> pushBrowser(const pf::Ref<GXPhotoBrowserController>& shown) {
        ui().pushController(shown);
        ui().settle();
        return shown;
    }
    // Null when the stack is empty. Callers cast the result to the screen they expect and check
    // the cast before using it.
    pf::Ref<GXController> top() {
        auto controllers = ui().stack().controllers();
        return controllers.empty() ? nullptr : controllers.back();
    }

    // Besides the manager it gives the tests the player controllers made so far, and takes the
    // players' screens down again before a test goes on with the browser.
    ManagerScope scope;
    pf::Ref<GXPhotoBrowserController> browser;
};

}  // namespace

TEST_F(GXPhotoBrowserControllerTest, EachStyleHasItsColumnsGapsAndTitle) {
    // The gaps are lengths at the 720-line reference. They are normalised before the comparison,
    // the vertical one by height and the horizontal one by width.
    struct Case {
        int32_t style;
        int32_t columns;
        double vertical, horizontal;
        std::string title;
        bool headerScrolls;
    };
    const std::vector<Case> cases = {
        {0, 7, 13, 14, "Holidays", false},
        {1, 5, 1, 38, "PhotoEvents", false},
        {2, 5, 12, 10, "PhotoFaces", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("style " + std::to_string(c.style));
        push(photosOf(album(9)), c.style);
        EXPECT_EQ(c.columns, browser->columnCount());
        EXPECT_FLOAT_EQ(float(KRXNormFromHeight(c.vertical, kKRXReferenceResolution720)), browser->verticalGap());
        EXPECT_FLOAT_EQ(float(KRXNormFromWidth(c.horizontal, kKRXReferenceResolution720)), browser->horizontalGap());
        EXPECT_EQ(c.title, browser->title());
        EXPECT_EQ(c.style == 0, browser->displaysCount());
        EXPECT_EQ(c.style == 0, browser->slideshowButton() != nullptr);
        // A header that scrolls along is no longer a direct child of the browser, while a fixed
        // one is.
        EXPECT_EQ(c.headerScrolls, browser->header()->parent() != browser.get());
        // Only the style with the scrolling header has side margins: 0.0703125 of a width of 1280
        // is 90 pixels. The other styles get their inset from the scroller's own frame below.
        EXPECT_FLOAT_EQ(c.headerScrolls ? 0.0703125f : 0.0f, browser->grid()->leftMargin());
        EXPECT_FLOAT_EQ(browser->grid()->leftMargin(), browser->grid()->rightMargin());
        const pf::Rect scroller = browser->scroller()->frame();
        if (c.headerScrolls) {
            EXPECT_EQ((pf::Rect{0, 0, 1280, 720}), scroller);
        } else {
            // The scroller is inset by 96 on both sides (96 + 1088 + 96 = 1280) and runs from y 36
            // up to the header, rounded down to a whole pixel. With a header 120 high, the header
            // would start at 600 and the scroller would be 564 high.
            EXPECT_EQ((pf::Rect{96, 36, 1088, std::floor(browser->header()->frame().origin.y - 36)}), scroller);
            EXPECT_DOUBLE_EQ(720 - browser->header()->frame().size.height, browser->header()->frame().origin.y);
        }
        EXPECT_TRUE(browser->spinner()->isHidden());
        ui().stack().removeController(browser);
        ui().settle();
    }
}

TEST_F(GXPhotoBrowserControllerTest, AnEmptyAlbumWaitsThenSaysSoAndDataLaterHidesTheMessage) {
    auto empty = album(0);
    ui();
    browser = GXPhotoBrowserController::controllerForProvider(photosOf(empty));
    browser->setIsValidWithZeroData(true);
    // Settling would run the clock on; the wait is counted from the push.
    ui().pushController(browser);
    ui().runUntilIdle();
    // While the album may still fill, the spinner shows and the grid refuses focus, since it has
    // no cell to give it to.
    EXPECT_FALSE(browser->spinner()->isHidden());
    EXPECT_FALSE(browser->grid()->acceptsFocus());
    // The two steps bracket the wait: after 29.5 there is no message yet, and after 30.1 in all
    // there must be one. A change of the wait to a value outside that span fails here.
    ui().advance(29.5);
    EXPECT_EQ(nullptr, browser->noContentMessageControl());
    ui().advance(0.6);
    ASSERT_NE(nullptr, browser->noContentMessageControl());
    EXPECT_EQ("NoPhotosInAlbumMessage", browser->noContentMessageControl()->text());
    EXPECT_TRUE(browser->spinner()->isHidden());
    // Still valid although the message is up, because of the flag set before the push; the plain
    // browser at the end of the test shows the opposite.
    EXPECT_TRUE(browser->isValidAfterDataUpdate());

    auto photo = pf::make<GXPhotoMediaAsset>();
    photo->setArtID("late");
    empty->setMediaAssets({pf::IRef<GXMediaAsset>(photo)});
    // The assets were replaced in the collection, behind the provider's back, so the test posts
    // the change notice itself. The notice carries the browser's own provider as its object, and
    // the assets are set first so that whoever reads them on the notice finds the new photo.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXProviderDataSetChangedNotification,
                                                                        browser->provider().object().get());
    ui().settle();
    EXPECT_EQ(nullptr, browser->noContentMessageControl());
    EXPECT_TRUE(browser->grid()->acceptsFocus());

    // Without the flag an empty browser is not worth keeping.
    auto plain = GXPhotoBrowserController::controllerForProvider(photosOf(album(0)));
    EXPECT_FALSE(plain->isValidAfterDataUpdate());
}

TEST_F(GXPhotoBrowserControllerTest, PlayStartsASlideshowAtThePhotoOrPresentsTheMovie) {
    // Photos take the indices 0 to 3 and the movie index 4, which the second half of the test
    // relies on.
    auto shown = album(4, true);
    push(photosOf(shown));
    browser->setIndex(2);
    ui().settle();
    ui().press(kGXRemotePlay);
    ui().settle();
    ASSERT_EQ((std::vector<int64_t>{2}), SlideshowPlayer::starts);
    // A slideshow moving on moves the grid's focus along.
    auto players = scope.controllers;
    ASSERT_FALSE(players.empty());
    // The list was copied before the screens come down, so this lookup does not depend on what
    // takeScreensDown does to the scope's own list.
    auto* slideshow = dynamic_cast<SlideshowPlayer*>(players.back()->player().get());
    ASSERT_NE(slideshow, nullptr);
    scope.takeScreensDown();
    ui().settle();
    // The item is changed before the notice goes out, so that a listener asking the player for its
    // current asset finds photo 3 and not the photo it started with.
    slideshow->item = shown->mediaAssets()[3];
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMPCurrentAssetChanged, slideshow);
    ui().settle();
    EXPECT_EQ(shown->mediaAssets()[3].object(), browser->grid()->focusedControl()->object().objectValue());

    browser->setIndex(4);
    ui().settle();
    ui().press(kGXRemotePlayPauseButton);
    ui().settle();
    // The movie's recorded start is 0 and not its place 4 in the album, and the slideshow's count
    // stays at one: the second press went to the movie player alone.
    EXPECT_EQ((std::vector<int64_t>{0}), MoviePlayer::starts);
    EXPECT_EQ(1u, SlideshowPlayer::starts.size());
    scope.takeScreensDown();
    ui().settle();
}

TEST_F(GXPhotoBrowserControllerTest, PlayOnACollectionStartsItsSlideshowAndAChooserRefusesPlay) {
    auto first = album(3, false, "Spring");
    auto second = album(2, false, "Summer");
    auto collections = GXPhotoProvider::providerWithCollectionsControlFactory(
        {first, second}, pf::IRef<GXControlFactory>(GXPhotoControlFactory::make()));
    push(pf::IRef<GXProvider>(collections));
    browser->setIndex(1);
    ui().settle();
    ui().press(kGXRemotePlay);
    ui().settle();
    // Starting from a collection records -1, not the collection's index 1, because no photo inside
    // it was picked.
    EXPECT_EQ((std::vector<int64_t>{-1}), SlideshowPlayer::starts);
    scope.takeScreensDown();
    ui().settle();

    // With a selection block set the browser serves as a chooser: Play must start nothing and
    // answer with a single sound.
    browser->setPhotoSelectionBlock([](const pf::Ref<GXPhotoMediaAsset>&) {});
    // Earlier steps may have played sounds as well, so they are counted first and only the one
    // added by this press is examined.
    const size_t soundsBefore = ui().soundsPlayed().size();
    ui().press(kGXRemotePlay);
    ui().settle();
    EXPECT_EQ(1u, SlideshowPlayer::starts.size());
    ASSERT_EQ(soundsBefore + 1, ui().soundsPlayed().size());
    EXPECT_EQ(17, ui().soundsPlayed().back());
}

TEST_F(GXPhotoBrowserControllerTest, SelectOpensThePhotoFullScreenOrHandsItToTheChooser) {
    auto shown = album(5);
    push(photosOf(shown));
    browser->setIndex(3);
    ui().settle();
    ui().press(kGXRemoteSelectButton);
    ui().settle();
    auto* fullScreen = dynamic_cast<GXFullScreenPhotoController*>(top().get());
    ASSERT_NE(fullScreen, nullptr);
    EXPECT_EQ(3, fullScreen->currentIndex());
    EXPECT_TRUE(fullScreen->imagePrefetchDisabled());
    ui().press(kGXRemoteMenuButton);
    ui().settle();
    // The second half presses Select again and needs the browser back on top, hence an assertion
    // that ends the test here if Menu did not close the photo.
    ASSERT_EQ(browser.get(), top().get());

    std::vector<pf::Ref<GXPhotoMediaAsset>> chosen;
    browser->setPhotoSelectionBlock([&](const pf::Ref<GXPhotoMediaAsset>& photo) { chosen.push_back(photo); });
    ui().press(kGXRemoteSelectButton);
    ui().settle();
    ASSERT_EQ(1u, chosen.size());
    // Compares the objects themselves, so a different asset with the same art ID would not pass.
    EXPECT_EQ(shown->mediaAssets()[3].object(), pf::Ref<pf::Object>(chosen[0]));
    // Choosing only calls the block; closing the browser is left to whoever set it, so the browser
    // is still on top.
    EXPECT_EQ(browser.get(), top().get());
}

TEST_F(GXPhotoBrowserControllerTest, SelectOnACollectionOpensItsBrowserOrHandsItToTheChooser) {
    auto spring = album(3, false, "Spring");
    auto collections = GXPhotoProvider::providerWithCollectionsControlFactory(
        {spring}, pf::IRef<GXControlFactory>(GXPhotoControlFactory::make()));
    push(pf::IRef<GXProvider>(collections), 1);
    browser->setIndex(0);
    ui().settle();
    ui().press(kGXRemoteSelectButton);
    ui().settle();
    auto* opened = dynamic_cast<GXPhotoBrowserController*>(top().get());
    ASSERT_NE(opened, nullptr);
    // The opened screen is of the same class as the one below it, so the cast alone would also
    // succeed if nothing had opened.
    ASSERT_NE(opened, browser.get());
    EXPECT_EQ("Spring", opened->title());
    // The collection is not the screen saver: both buttons.
    ASSERT_EQ(2u, opened->header()->buttons().size());
    EXPECT_EQ(opened->slideshowButton(), opened->header()->buttons()[0].get());
    EXPECT_EQ(opened->useForScreensaverButton(), opened->header()->buttons()[1].get());
    ui().press(kGXRemoteMenuButton);
    ui().settle();

    std::vector<pf::Ref<GXPhotoMediaCollection>> chosen;
    // The collection counterpart of the photo selection block: once set, Select on a collection
    // calls it and no longer opens a browser.
    browser->setScreenSaverSetCollectionBlock([&](const pf::Ref<GXPhotoMediaCollection>& c) { chosen.push_back(c); });
    ui().press(kGXRemoteSelectButton);
    ui().settle();
    ASSERT_EQ(1u, chosen.size());
    EXPECT_EQ(spring.get(), chosen[0].get());
    EXPECT_EQ(browser.get(), top().get());
}

TEST_F(GXPhotoBrowserControllerTest, TheSubtitleIsTheFocusedDateOrOneBlank) {
    push(photosOf(album(3)));
    browser->setIndex(1);
    ui().settle();
    // Without a date the subtitle is a single space, not an empty string. A key the browser does
    // not know gives nullopt instead.
    EXPECT_EQ(" ", browser->subtitle());
    EXPECT_EQ(std::nullopt, browser->_subtitleStringForKey("Other"));

    auto dated = album(2, false, "Dated");
    // Only the album gets a date here and its photos have none set, so the text that replaces the
    // blank comes from the collection.
    dated->setDate(pf::Date(800000000));
    auto second = GXPhotoBrowserController::controllerForProvider(photosOf(dated));
    pushBrowser(second);
    second->setIndex(0);
    ui().settle();
    EXPECT_NE(" ", second->subtitle());
    EXPECT_FALSE(second->subtitle().empty());
}

TEST_F(GXPhotoBrowserControllerTest, TheSlideshowButtonOpensTheSettingsWhosePlayStartsAtTheBeginning) {
    push(photosOf(album(3)));
    ASSERT_NE(nullptr, browser->slideshowButton());
    auto handler = browser->slideshowButton()->selectionHandler();
    ASSERT_TRUE(bool(handler));
    EXPECT_TRUE(handler->handleSelectionForControl(*browser->slideshowButton()));
    ui().settle();
    auto* settings = dynamic_cast<GXSlideshowSettingsController*>(top().get());
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(bool(settings->playHandler()));
    // The settings screen's preview may have asked for a player of its own.
    SlideshowPlayer::starts.clear();
    // Playing takes the settings screen off the stack. This reference keeps it alive, so that its
    // missing stack can still be checked afterwards.
    pf::Ref<GXSlideshowSettingsController> keep(settings);
    settings->playHandler()(settings);
    ui().settle();
    EXPECT_EQ((std::vector<int64_t>{-1}), SlideshowPlayer::starts);
    EXPECT_EQ(nullptr, keep->stack());
    scope.takeScreensDown();
    ui().settle();
    // With the player's screens gone the browser is on top and not the settings, which left the
    // stack when playback began.
    EXPECT_EQ(browser.get(), top().get());

    // An album without photos gets the settings without Play.
    auto empty = GXPhotoBrowserController::controllerForProvider(photosOf(album(0)));
    empty->setIsValidWithZeroData(true);
    pushBrowser(empty);
    EXPECT_TRUE(empty->slideshowButton()->selectionHandler()->handleSelectionForControl(*empty->slideshowButton()));
    ui().settle();
    auto* bare = dynamic_cast<GXSlideshowSettingsController*>(top().get());
    ASSERT_NE(bare, nullptr);
    EXPECT_FALSE(bool(bare->playHandler()));
}

TEST_F(GXPhotoBrowserControllerTest, OnlyTheCloudServicesPhotosOfferDeletion) {
    struct Case {
        const char* what;
        uint32_t clientType;
        bool offered;
    };
    for (const Case& c : {Case{"cloud photo", kKRXDataClientTypeCloudPhotos, true}, Case{"computer's photo", kKRXDataClientTypePhotoApp, false}}) {
        SCOPED_TRACE(c.what);
        auto client = pf::make<QueryRecorder>(c.clientType);
        // The loop runs until idle after connecting, so that whatever the connection set going is
        // done before the client's item is shown.
        client->connect();
        ui().runUntilIdle();
        auto item = pf::make<KRXDataItem>(pf::Ref<KRXDataClient>(client));
        item->setValueWithoutTransactionForProperty("cloud-1", kKRXDataPropertyArtworkIdentifier);
        item->setValueWithoutTransactionForProperty(pf::Value(pf::Ref<pf::Object>(kKRXDataTypePhoto)), kKRXDataPropertyMediaType);
        // album makes plain photos only, so an empty one is taken and filled with the streaming
        // asset that ties the item to its client.
        auto shown = album(0);
        shown->setMediaAssets({pf::IRef<GXMediaAsset>(GXStreamingPhotoAsset::assetWithKRXMediaItemDataClient(item, client))});
        push(photosOf(shown));
        browser->setIndex(0);
        ui().settle();
        auto providers = browser->providersForContextMenu();
        // The menu is either one provider with one row or nothing at all. The assertion also
        // guards the access to the first entry below.
        ASSERT_EQ(c.offered ? 1u : 0u, providers.size());
        if (c.offered) {
            auto* menu = dynamic_cast<GXMediatorProvider*>(providers[0].get());
            ASSERT_NE(menu, nullptr);
            ASSERT_EQ(1u, menu->mediators().size());
            auto* row = dynamic_cast<GXMenuItem*>(menu->mediators()[0]->control());
            ASSERT_NE(row, nullptr);
            EXPECT_EQ("FotorillDeletePhotoTitle", row->text());
            EXPECT_TRUE(row->selectionHandler()->handleSelectionForControl(*row));
            // Selecting the row sends the query at once, with no question in between. Each round
            // has a client of its own, so one query here means one from this selection.
            ASSERT_EQ(1u, client->queries.size());
            const auto& query = client->queries[0];
            EXPECT_EQ(14, query->queryType());
            ASSERT_EQ(1u, query->dataQueryFilters().size());
            // The filter carries an array holding just the focused photo's item, so the deletion
            // is limited to that one photo.
            EXPECT_EQ(pf::Value::array({pf::Value(pf::Ref<pf::Object>(item))}),
                      query->filterValueForProperty(kKRXDataPropertyQueryFilterData));
        }
        ui().stack().removeController(browser);
        ui().settle();
    }
    // A photo of no data client has no menu either.
    push(photosOf(album(2)));
    browser->setIndex(0);
    ui().settle();
    EXPECT_TRUE(browser->providersForContextMenu().empty());
}

TEST_F(GXPhotoBrowserControllerTest, TheScreenSaversCollectionOffersOnlyTheSlideshowAndYesMakesAnotherOneIt) {
    ArchiverDouble archiver;
    KRXScreenSaverArchiverInterface::setShared(&archiver);
    auto spring = album(3, false, "Spring");
    auto summer = album(2, false, "Summer");
    auto facade = KRXSettingsFacade::sharedInstance();
    // Makes Summer the screen saver's collection before any browser opens, so that the browsers
    // opened below find it already stored.
    facade->screenSaverSetCollectionBlock()(summer);
    ui().settle();
    auto collections = GXPhotoProvider::providerWithCollectionsControlFactory(
        {spring, summer}, pf::IRef<GXControlFactory>(GXPhotoControlFactory::make()));
    push(pf::IRef<GXProvider>(collections), 1);
    // Focuses the collection, selects it and returns the browser that opened, or null if the top
    // screen is something else. It works from the collection browser, so Menu has to be pressed
    // between two calls.
    auto open = [&](int32_t index) {
        browser->setIndex(index);
        ui().settle();
        ui().press(kGXRemoteSelectButton);
        ui().settle();
        return pf::dynamicCast<GXPhotoBrowserController>(top());
    };
    auto summers = open(1);
    ASSERT_NE(nullptr, summers);
    ASSERT_EQ(1u, summers->header()->buttons().size());
    EXPECT_EQ(summers->slideshowButton(), summers->header()->buttons()[0].get());
    ui().press(kGXRemoteMenuButton);
    ui().settle();
    auto springs = open(0);
    ASSERT_NE(nullptr, springs);
    ASSERT_EQ(2u, springs->header()->buttons().size());
    GXPhotoBrowserBannerButton* useIt = springs->useForScreensaverButton();
    EXPECT_EQ(useIt, springs->header()->buttons()[1].get());
    EXPECT_EQ("PhotoCollectionUseForScreensaverTitle", useIt->text());

    // "Yes" (the default) stores the collection; the announcement rebuilds the buttons.
    // The question runs a loop of its own inside the main thread's: the press is handed to it.
    pf::RunLoop::main()->perform([&] {
        ui().press(kGXRemoteSelectButton);
        ui().settle();
        // The harness's own runs took the dialog's stop; this one ends the dialog's loop.
        pf::RunLoop::current()->stop();
    });
    // The call does not return until the question is answered, so the press that answers it had to
    // be queued beforehand.
    EXPECT_TRUE(useIt->selectionHandler()->handleSelectionForControl(*useIt));
    ui().settle();
    // The stored archive must equal what the double makes of Spring: a dictionary with "Spring"
    // under photo-collection-identifier.
    EXPECT_EQ(archiver.archiveForCollectionCustomKeys(spring.get(), {}), facade->screenSaverCollectionArchive());
    // Spring is now the screen saver's collection, so its browser is down to the slideshow button,
    // as Summer's was at the start.
    EXPECT_EQ(1u, springs->header()->buttons().size());
    // The double is a local variable, so the shared pointer to it is cleared before it goes out of
    // scope.
    KRXScreenSaverArchiverInterface::setShared(nullptr);
}

namespace {

// Browsers over photo files on the box's disk, in the shipped English texts, for a person to
// look at.
class GXPhotoBrowserGallery : public ShippedStringsTest, public testing::WithParamInterface<int> {
protected:
    // The parameter is the number of lines, and the width follows at 16 to 9: 720 gives 1280 and
    // 1080 gives 1920, both without a remainder.
    void SetUp() override { useSize(GetParam() * 16 / 9, GetParam()); }
    pf::Ref<GXPhotoMediaCollection> photosOnDisk(const std::string& name, int count, bool withMovie) {
        auto made = album(0, false, name);
        std::vector<pf::IRef<GXMediaAsset>> assets;
        // The movie, if wanted, is one extra round at index `count`, so photosOnDisk("Summer", 2,
        // true) writes Summer0.jpg to Summer2.jpg and the last of them belongs to the movie.
        for (int i = 0; i < count + (withMovie ? 1 : 0); ++i) {
            const std::string path = root().path() + "/" + name + std::to_string(i) + ".jpg";
            // Widths cycle through 320, 360 and 400 at a height of 240, so neighbouring pictures
            // differ in shape.
            EXPECT_TRUE(pf::writeFileAtomically(path, vtest::markedJPEG(320 + 40 * (i % 3), 240)));
            pf::Ref<GXPhotoMediaAsset> asset = i == count ? pf::Ref<GXPhotoMediaAsset>(pf::make<Movie>()) : pf::make<GXPhotoMediaAsset>();
            asset->setArtID(name + std::to_string(i));
            asset->setThumbURL(path);
            asset->setCoverArtURL(path);
            asset->setFullURL(path);
            assets.emplace_back(asset);
        }
        made->setMediaAssets(std::move(assets));
        // The first asset, whose art ID ends in 0, becomes the collection's key picture.
        made->setKeyAssetID(name + "0");
        return made;
    }
    ManagerScope scope;
};

}  // namespace

TEST_P(GXPhotoBrowserGallery, AlbumsEventsAndAPhotoFullScreen) {
    loadShippedStrings();
    std::vector<pf::Ref<pf::Image>> shots;
    auto events = GXPhotoProvider::providerWithCollectionsControlFactory(
        {photosOnDisk("Spring", 4, false), photosOnDisk("Summer", 2, true), photosOnDisk("Autumn", 1, false)},
        pf::IRef<GXControlFactory>(GXPhotoControlFactory::make()));
    auto eventsBrowser = GXPhotoBrowserController::controllerForProviderStyle(pf::IRef<GXProvider>(events), 1);
    ui().pushController(eventsBrowser);
    ui().settle();
    shots.push_back(ui().screenshot());
    // Summer opens as an album with its buttons; its movie wears the play badge.
    eventsBrowser->setIndex(1);
    ui().settle();
    ui().press(kGXRemoteSelectButton);
    ui().settle();
    auto summer = pf::dynamicCast<GXPhotoBrowserController>(ui().stack().controllers().back());
    ASSERT_NE(summer, nullptr);
    EXPECT_EQ(2u, summer->header()->buttons().size());
    // Summer has photos at 0 and 1, so index 2 puts the focus on the movie.
    summer->setIndex(2);
    // With four buttons the header shows the first two and "more".
    GXPhotoBrowserHeaderControl::Buttons four;
    for (const char* text : {"Slideshow", "Shuffle", "Share", "Delete"}) {
        auto button = GXPhotoBrowserBannerButton::button();
        button->setText(text);
        four.push_back(button);
    }
    summer->header()->setButtons(four);
    ui().settle();
    EXPECT_EQ(3u, summer->header()->buttonsPanel()->subviews().size());
    shots.push_back(ui().screenshot());
    // Focus goes back to a photo before Select, because the full-screen photo screen is what the
    // next picture should show.
    summer->setIndex(0);
    ui().settle();
    ui().press(kGXRemoteSelectButton);
    ui().settle();
    EXPECT_NE(nullptr, dynamic_cast<GXFullScreenPhotoController*>(ui().stack().controllers().back().get()));
    shots.push_back(ui().screenshot());
    // A carousel's video cell swapped to its player: the poster, the spinner and the side shadows,
    // between two photo cells.
    auto cells = GXControl::control();
    const auto assets = photosOnDisk("Cells", 3, false)->mediaAssets();
    // Cell sizes grow with the screen: 340 wide at 720 lines and 510 at 1080.
    const double side = 340.0 * GetParam() / 720;
    std::vector<pf::Ref<KRXPhotoSwapView>> row;
    for (size_t i = 0; i < assets.size(); ++i) {
        auto thumbnail = GXAsyncImageControl::imageControlWithImageProxy(assets[i]->imageProxy());
        auto cell = KRXPhotoSwapView::swapViewWithOriginalView(
            thumbnail, KRXNormFromRect({0, 0, side, side * 0.75}, kKRXReferenceResolutionScreen),
            KRXNormFromSize({side, side * 0.75}, kKRXReferenceResolutionScreen));
        // The cells stand 1.15 widths apart. At 720 lines they start at x 51, 442 and 833, and the
        // last ends at 1173, inside the 1280 width.
        cell->setFrame({side * 0.15 + double(i) * side * 1.15, side * 0.6, side, side * 0.75});
        cells->addSubview(cell);
        row.push_back(cell);
    }
    auto playing = KRXPhotoPlayerSwapView::control();
    // Uses the picture of the very asset in the middle cell, so the poster matches the photo it
    // replaces.
    playing->setImageControl(GXAsyncImageControl::imageControlWithImageProxy(assets[1]->imageProxy()));
    playing->setShadowWidth(KRXNormFromWidth(side * 64 / 663, kKRXReferenceResolutionScreen));
    auto spinner = pf::make<GXWaitSpinnerControl>();
    spinner->setBounds({0, 0, 64, 64});
    spinner->setSpins(true);
    playing->setCenterBadge(spinner);
    // The middle cell is swapped before the cells go on screen, which puts the player between two
    // plain photo cells in the picture.
    row[1]->swapToAlternateView(playing, false);
    pushPhotoViewScreen(ui(), cells);
    EXPECT_TRUE(row[1]->isSwapped());
    shots.push_back(ui().screenshot());
    vtest::writeGallerySheet(shots, "photo-browse", GetParam());
    // Each picture is compared with the one before it, so a step that left the screen unchanged
    // fails, and the index tells which one.
    for (size_t i = 1; i < shots.size(); ++i) EXPECT_NE(shots[i]->pngData(), shots[i - 1]->pngData()) << i;
}

// Each size runs the whole gallery and passes its line count to the sheet.
INSTANTIATE_TEST_SUITE_P(Lines, GXPhotoBrowserGallery, testing::Values(720, 1080));

TEST_F(GXPhotoBrowserControllerTest, AFullScreenSlideshowMovesTheGridUntilItStops) {
    auto shown = album(6);
    push(photosOf(shown));
    auto player = pf::make<SlideshowPlayer>();
    // The browser is told of the player directly, with no key press and no manager involved, so
    // the test holds the only slideshow and decides when it moves.
    browser->photoPlaybackWillStartForPlayer(player.get());
    // Makes the player announce the photo at the index and returns the object the grid then has in
    // focus, or null if nothing has it. The item is set before the notice, as a real change would
    // have it.
    auto showing = [&](size_t index) {
        player->item = shown->mediaAssets()[index];
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMPCurrentAssetChanged, player.get());
        ui().settle();
        return browser->grid()->focusedControl() ? browser->grid()->focusedControl()->object().objectValue() : nullptr;
    };
    EXPECT_EQ(shown->mediaAssets()[4].object(), showing(4));
    // Once stopped, the player is no longer followed.
    player->state = kGXMediaPlayerStatePlaying;
    (void)player->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
    // The player announces photo 1, but the focus must still be on photo 4 from the call before; a
    // browser that kept listening would have moved to 1.
    EXPECT_EQ(shown->mediaAssets()[4].object(), showing(1));
}
