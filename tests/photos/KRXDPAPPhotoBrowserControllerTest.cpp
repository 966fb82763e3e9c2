/*
 * Drives the shared-library photo browser against a data client that holds each query until the
 * test answers it, then checks what was asked, what is shown and what the buttons and remote keys
 * do. A test pushes a browser, which submits a query; it answers with hand-built items, lets the
 * UI settle and looks at the grid, the controller stack or the player doubles' records. The
 * browsers of one test share one library, so its query list grows from screen to screen and the
 * newest query is at the back. The player doubles keep their records in static lists, which is why
 * set-up empties them.
 */
#include "photos/KRXDPAPPhotoBrowserController.h"

#include "media/model/GXMediaType.h"
#include "media/model/GXStreamingPhotoAsset.h"
#include "media/model/GXStreamingPhotoCollection.h"
#include "photos/GXPhotoBrowserBannerButton.h"
#include "photos/GXPhotoBrowserHeaderControl.h"
#include "photos/GXSlideshowSettingsController.h"
#include "photos/KRXPhotoBrowserView.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataType.h"
#include "settings/store/KRXScreenSaverArchiverInterface.h"
#include "settings/store/KRXSettingsFacade.h"
#include "tests/media/doubles/PlayerDoubles.h"
#include "tests/photos/HeldQueriesClient.h"
#include "tests/photos/RecordingPlayers.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controls/GXPanelControl.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXViewController.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/lists/GXGridView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A computer's shared photo library, answering when the test says.
using SharedLibrary = phototest::HeldQueriesClient;
using phototest::MoviePlayer;
using phototest::SlideshowPlayer;

// Archives a library collection as the screen saver's archiver names it: type, server, collection.
class ArchiverDouble final : public KRXScreenSaverArchiverInterface {
public:
    pf::Value archiveForCollectionCustomKeys(pf::Object* collection, const pf::Value&) override {
        auto* photos = dynamic_cast<GXStreamingPhotoCollection*>(collection);
        // A collection of another kind has no archive here and gives an empty value.
        if (!photos) return {};
        // Only the collection ID varies, so two archives are equal exactly when their collection
        // IDs are. A missing ID counts as the empty string.
        return pf::Value::dictionary(
            {{"type", "shared-photos"}, {"server", "ada"}, {"collection", photos->collectionID().value_or("")}});
    }
    std::string screenSaverTypeFromArchive(const pf::Value& archive) override { return archive["type"].stringValue(); }
    std::optional<std::string> screenSaverServerIDFromArchive(const pf::Value& archive) override {
        return archive["server"].stringValue();
    }
    std::optional<std::string> screenSaverCollectionIDFromArchive(const pf::Value& archive) override {
        return archive["collection"].stringValue();
    }
    // The saver asks for a library album's photos before it announces the album.
    pf::Ref<KRXDataQuery> newItemsQueryForCollection(const pf::Value&) override { return pf::make<KRXDataQuery>(1); }
};

class KRXDPAPPhotoBrowserControllerTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        scope.manager->registerPlayerClass<SlideshowPlayer>();
        scope.manager->registerPlayerClass<MoviePlayer>();
        SlideshowPlayer::clear();
        MoviePlayer::clear();
        // Client type 4 is what a change notice must carry for these browsers to ask again; the
        // tests also send type 1, which they ignore.
        library = pf::make<SharedLibrary>("Ada's photos", 4);
        library->connect();
        album = pf::make<KRXDataCollection>(pf::Ref<KRXDataClient>(library));
        album->setValueWithoutTransactionForProperty(pf::Value("Summer"), kKRXDataPropertyName);
        album->setValueWithoutTransactionForProperty(pf::Value("album-7"), kKRXDataPropertyID);
        // Agrees with the three items that albumItems() returns.
        album->setValueWithoutTransactionForProperty(pf::Value(int64_t(3)), kKRXDataPropertyCollectionCount);
    }
    pf::Value item(const std::string& id, bool video = false) {
        auto made = pf::make<KRXDataItem>(pf::Ref<KRXDataClient>(library));
        made->setValueWithoutTransactionForProperty(pf::Value(id), kKRXDataPropertyID);
        // The media type is the one property that tells a photo from a video here. It is an
        // object, not a string, so it is wrapped as one.
        made->setValueWithoutTransactionForProperty(
            pf::Value(pf::Ref<pf::Object>(video ? kKRXDataTypeMovie : kKRXDataTypePhoto)), kKRXDataPropertyMediaType);
        return pf::Value(pf::Ref<pf::Object>(made));
    }
    // The name doubles as the ID, so albums with different names also differ in the screen saver's
    // archives.
    pf::Ref<KRXDataCollection> albumNamed(const std::string& name) {
        auto made = pf::make<KRXDataCollection>(pf::Ref<KRXDataClient>(library));
        made->setValueWithoutTransactionForProperty(pf::Value(name), kKRXDataPropertyName);
        made->setValueWithoutTransactionForProperty(pf::Value(name), kKRXDataPropertyID);
        made->setValueWithoutTransactionForProperty(pf::Value(int64_t(3)), kKRXDataPropertyCollectionCount);
        return made;
    }
    pf::Ref<KRXDPAPPhotoBrowserController> pushAndAnswer(const pf::Ref<KRXDataCollection>& shown, pf::Value::Array items) {
        push(KRXDPAPPhotoBrowserController::controllerForCollectionDataClient(shown, library));
        // Answers the newest query, so this also works when earlier screens have left queries in
        // the list. Afterwards the browser member points at the screen just pushed; a test that
        // needs an earlier one keeps its own reference.
        library->answer(library->queries.back(), std::move(items));
        ui().settle();
        return browser;
    }
    pf::Ref<GXController> top() { return ui().stack().controllers().back(); }
    // A collection as a list of events or faces receives it: a name and an ID, with no count.
    pf::Value event(const std::string& name) {
        auto made = pf::make<KRXDataCollection>(pf::Ref<KRXDataClient>(library));
        made->setValueWithoutTransactionForProperty(pf::Value(name), kKRXDataPropertyName);
        made->setValueWithoutTransactionForProperty(pf::Value(name), kKRXDataPropertyID);
        return pf::Value(pf::Ref<pf::Object>(made));
    }
    // Photo, photo, video.
    pf::Value::Array albumItems() { return {item("p1"), item("p2"), item("v1", true)}; }
    // Over a root screen of its own, as the Computers appliance's lists stand below it.
    void push(pf::Ref<KRXDPAPPhotoBrowserController> shown) {
        ui();
        // The root goes in only when the stack is empty, so a test that pushes several browsers
        // still has a single root beneath them.
        if (ui().stack().count() == 0) ui().pushController(pf::make<GXViewController>());
        browser = std::move(shown);
        ui().pushController(browser);
        ui().runUntilIdle();
    }
    void pushAlbumAndAnswer() {
        push(KRXDPAPPhotoBrowserController::controllerForCollectionDataClient(album, library));
        // Expects the push to cause the library's first and only query, so this helper belongs at
        // the start of a test.
        ASSERT_EQ(1u, library->queries.size());
        library->answer(library->queries.back(), albumItems());
        ui().settle();
    }
    void TearDown() override {
        // Comes before the harness is torn down, because the library would otherwise go on holding
        // the unanswered queries and their handlers.
        library->forgetQueries();
        vtest::UIHarnessTest::TearDown();
    }
    GXGridView& grid() { return *browser->photoBrowserView()->gridView(); }
    // Looks for this very controller at any depth, so a covered screen counts as present.
    bool onStack(const GXController* controller) {
        for (const auto& c : ui().stack().controllers())
            if (c.get() == controller) return true;
        return false;
    }

    ManagerScope scope;
    pf::Ref<SharedLibrary> library;
    pf::Ref<KRXDataCollection> album;
    pf::Ref<KRXDPAPPhotoBrowserController> browser;
};

}  // namespace

TEST_F(KRXDPAPPhotoBrowserControllerTest, AnAlbumAsksForItsPhotosAndVideosAndShowsThemSevenToARow) {
    pushAlbumAndAnswer();
    const KRXDataQuery& query = *library->queries.front();
    // Type 1 asks for the items of a collection; type 2, in the tests below, asks for collections.
    EXPECT_EQ(1, query.queryType());
    EXPECT_EQ(pf::Value("album-7"), query.filterValueForProperty(kKRXDataPropertyID));
    // Videos are requested by a flag of their own, while the media type filter below still says
    // photo.
    EXPECT_EQ(1, query.filterValueForProperty(kKRXDataPropertyPhotoIncludeVideos).intValue());
    EXPECT_EQ(kKRXDataTypePhoto.get(), query.filterValueForProperty(kKRXDataPropertyMediaType).objectValue().get());
    ASSERT_EQ(browser->photoBrowserView(), browser->view());
    EXPECT_EQ("Summer", browser->photoBrowserView()->headerView()->title());
    EXPECT_EQ(3, browser->photoBrowserView()->headerView()->count());
    EXPECT_EQ(7, grid().numberOfColumns());
    EXPECT_NEAR(146.0, grid().controlFrameAtIndex(0).size.height, 0.5);
    // Index 2 is the last of the three items, and a row holds seven, so the whole album sits in
    // the first row.
    ASSERT_NE(nullptr, grid().visibleControlAtIndex(2));
    // A photo without a date leaves a blank subtitle.
    EXPECT_EQ(" ", browser->photoBrowserView()->headerView()->subtitle());
    // Slideshow and use-as-screen-saver.
    EXPECT_EQ(2u, browser->photoBrowserView()->headerView()->buttons().size());
}

TEST_F(KRXDPAPPhotoBrowserControllerTest, EventsAndFacesListsAskForTheirCollections) {
    struct Case {
        const char* type;
        int32_t columns;
        double height;
    };
    // Both lists have five columns, so the cell height is what tells their layouts apart: 259 for
    // events and 202 for faces.
    for (const Case& c : {Case{kKRXDataPropertyCollectionTypePhotoEvent, 5, 259},
                          Case{kKRXDataPropertyCollectionTypePhotoFaces, 5, 202}}) {
        SCOPED_TRACE(c.type);
        // Emptied for each round so that the count of one and front() below refer to this round's
        // query. The second round would otherwise see the first one's.
        library->queries.clear();
        push(KRXDPAPPhotoBrowserController::controllerForCollectionTypeDataClient(c.type, library));
        ASSERT_EQ(1u, library->queries.size());
        EXPECT_EQ(2, library->queries.front()->queryType());
        EXPECT_EQ(pf::Value(c.type), library->queries.front()->filterValueForProperty(kKRXDataPropertyCollectionType));
        library->answer(library->queries.front(), {event("Paris"), event("Rome")});
        ui().settle();
        EXPECT_EQ(c.columns, grid().numberOfColumns());
        EXPECT_NEAR(c.height, grid().controlFrameAtIndex(0).size.height, 0.5);
        EXPECT_NE(nullptr, grid().visibleControlAtIndex(1));
        // Takes the list away so that the next round's browser again stands directly over the
        // root.
        ui().stack().removeController(browser);
        ui().settle();
    }
}

TEST_F(KRXDPAPPhotoBrowserControllerTest, TheWaitPromptShowsOnlyWhenResultsTakeLongerThanASecondAndAHalf) {
    // The query stays unanswered while the clock moves, which stands for a slow library.
    push(KRXDPAPPhotoBrowserController::controllerForCollectionDataClient(album, library));
    ui().advance(1.4);
    EXPECT_EQ(nullptr, dynamic_cast<GXWaitPromptControl*>(browser->view()));
    // 1.4 + 0.2 makes 1.6 seconds, just past the limit of 1.5; the check before it fell just
    // short.
    ui().advance(0.2);
    auto* prompt = dynamic_cast<GXWaitPromptControl*>(browser->view());
    ASSERT_NE(nullptr, prompt);
    EXPECT_EQ("LoadingDataFromZelto", prompt->promptText());
    library->answer(library->queries.back(), albumItems());
    ui().settle();
    // The late answer replaces the prompt with the browser's own view.
    EXPECT_EQ(browser->photoBrowserView(), browser->view());
}

TEST_F(KRXDPAPPhotoBrowserControllerTest, AnEmptyAlbumRemovesItsScreenEvenUnderAnother) {
    push(KRXDPAPPhotoBrowserController::controllerForCollectionDataClient(album, library));
    auto above = pf::make<GXViewController>();
    ui().pushController(above);
    ui().settle();
    // The answer comes while another screen is on top, so popping the top would remove the wrong
    // one. The browser has to be taken out from the middle of the stack.
    library->answer(library->queries.back(), {});
    ui().settle();
    EXPECT_FALSE(onStack(browser.get()));
    EXPECT_TRUE(onStack(above.get()));
}

TEST_F(KRXDPAPPhotoBrowserControllerTest, LibraryChangesAskAgainAndALostLibraryGoesToTheRoot) {
    pushAlbumAndAnswer();
    library->changed(1);  // another library's change
    ui().settle();
    // Still the one query from the first push: the notice carried type 1 and this library is type
    // 4.
    EXPECT_EQ(1u, library->queries.size());
    library->changed(4);
    ui().settle();
    ASSERT_EQ(3u, library->queries.size());  // the album's metadata, then its items
    EXPECT_EQ(2, library->queries[1]->queryType());
    EXPECT_EQ(1, library->queries[2]->queryType());

    // Covered by another screen, the change waits for the return.
    auto above = pf::make<GXViewController>();
    ui().pushController(above);
    ui().settle();
    library->changed(4);
    ui().settle();
    // The count stays at 3 while the browser is covered, so the change is remembered and not acted
    // on yet.
    EXPECT_EQ(3u, library->queries.size());
    ui().stack().popController();
    ui().settle();
    // Coming back asks for the metadata and the items once more: 3 + 2 = 5.
    EXPECT_EQ(5u, library->queries.size());

    // Sets the client's status to 0, after which the browser must leave the stack by itself.
    library->goAway();
    ui().settle();
    EXPECT_FALSE(onStack(browser.get()));
}

TEST_F(KRXDPAPPhotoBrowserControllerTest, PlayPresentsAVideoOrSlidesThePhotosFromTheChosenOne) {
    pushAlbumAndAnswer();
    grid().focusControlAtIndex(1);
    ui().settle();
    ui().press(kGXRemotePlay);
    ui().settle();
    // The album is p1, p2, v1. The slideshow leaves the video out, so its length is 2, and p2
    // keeps its index 1 as the starting slide.
    EXPECT_EQ((std::vector<int64_t>{1}), SlideshowPlayer::starts);
    EXPECT_EQ((std::vector<size_t>{2}), SlideshowPlayer::lengths);
    // Removes the player's screen so that the next key press reaches the grid again.
    scope.takeScreensDown();
    ui().settle();
    // Index 2 is the video, so Play must start the movie player and leave the slideshow's record
    // at one start.
    grid().focusControlAtIndex(2);
    ui().settle();
    ui().press(kGXRemotePlay);
    ui().settle();
    EXPECT_EQ(1u, MoviePlayer::starts.size());
    EXPECT_EQ(1u, SlideshowPlayer::starts.size());
    scope.takeScreensDown();
    ui().settle();

    // Nothing that is a photo to show: the limit sound.
    auto untyped = pf::make<KRXDataItem>(pf::Ref<KRXDataClient>(library));
    // Gets an ID but no media type, so it is neither a photo nor a video and leaves the slideshow
    // without a slide.
    untyped->setValueWithoutTransactionForProperty(pf::Value("x1"), kKRXDataPropertyID);
    pushAndAnswer(albumNamed("Odd"), {pf::Value(pf::Ref<pf::Object>(untyped))});
    ui().press(kGXRemotePlay);
    ui().settle();
    ASSERT_FALSE(ui().soundsPlayed().empty());
    EXPECT_EQ(18, ui().soundsPlayed().back());
    EXPECT_EQ(1u, SlideshowPlayer::starts.size());
}

TEST_F(KRXDPAPPhotoBrowserControllerTest, AChooserHasNoButtonsAndRefusesPlay) {
    ui();
    auto chooser = KRXDPAPPhotoBrowserController::controllerForCollectionDataClient(album, library);
    std::vector<pf::Ref<GXPhotoMediaAsset>> chosen;
    // Set before the push, so the browser is already a chooser when its header is built and its
    // first query is answered.
    chooser->setSinglePhotoSelectionBlock([&](const pf::Ref<GXPhotoMediaAsset>& photo) { chosen.push_back(photo); });
    push(chooser);
    library->answer(library->queries.back(), albumItems());
    ui().settle();
    EXPECT_TRUE(browser->photoBrowserView()->headerView()->buttons().empty());
    ui().press(kGXRemotePlay);
    ui().settle();
    ASSERT_FALSE(ui().soundsPlayed().empty());
    // Another sound than the 18 an album with nothing to play gives: this album has photos, but a
    // chooser does not play them.
    EXPECT_EQ(17, ui().soundsPlayed().back());
    EXPECT_TRUE(SlideshowPlayer::starts.empty());
    ui().press(kGXRemoteSelectButton);
    ui().settle();
    ASSERT_EQ(1u, chosen.size());
    // Select hands the photo to the block and goes no further: the grid is still the view, where
    // an ordinary browser would have opened the photo full screen.
    EXPECT_EQ(browser->photoBrowserView(), browser->view());
}

TEST_F(KRXDPAPPhotoBrowserControllerTest, SelectOpensThePhotoFullScreenAndMenuComesBackThenLeaves) {
    pushAlbumAndAnswer();
    ui().press(kGXRemoteSelectButton);
    ui().settle();
    ASSERT_NE(nullptr, browser->photoFullScreenView());
    EXPECT_EQ(browser->photoFullScreenView(), browser->view());
    // Moves from the first photo to the second, which is why the grid has index 1 selected after
    // Menu.
    ui().press(kGXRemoteRightButton);
    ui().settle();
    ui().press(kGXRemoteMenuButton);
    ui().settle();
    EXPECT_EQ(browser->photoBrowserView(), browser->view());
    // The grid is focused on the photo last shown.
    EXPECT_EQ(1, grid().selectedIndex());
    // The first Menu only closes the full-screen photo; it takes a second one to remove the
    // browser.
    EXPECT_TRUE(onStack(browser.get()));
    ui().press(kGXRemoteMenuButton);
    ui().settle();
    EXPECT_FALSE(onStack(browser.get()));
}

TEST_F(KRXDPAPPhotoBrowserControllerTest, TheSlideshowButtonPlaysOnlyThePhotosAndAnAlbumOfVideosGetsNoPlay) {
    pushAlbumAndAnswer();
    GXPhotoBrowserBannerButton* button = browser->photoBrowserView()->slideshowButton();
    ASSERT_NE(nullptr, button);
    // Calls the button's handler directly, without moving focus to the header. True means that the
    // selection was handled.
    EXPECT_TRUE(button->selectionHandler()->handleSelectionForControl(*button));
    ui().settle();
    auto settings = pf::dynamicCast<GXSlideshowSettingsController>(top());
    ASSERT_NE(nullptr, settings);
    ASSERT_TRUE(bool(settings->playHandler()));
    // Emptied so that the records checked below come from this play alone.
    SlideshowPlayer::clear();
    settings->playHandler()(settings.get());
    ui().settle();
    // The settings screen starts the show with -1, as no photo was chosen; the Play key on the
    // grid passes the focused photo's index. The length is again 2, without the video.
    EXPECT_EQ((std::vector<int64_t>{-1}), SlideshowPlayer::starts);
    EXPECT_EQ((std::vector<size_t>{2}), SlideshowPlayer::lengths);
    // Playing also takes the settings screen off the stack, so it is not there when the player's
    // screen goes.
    EXPECT_EQ(nullptr, settings->stack());
    scope.takeScreensDown();
    ui().settle();

    // Two videos and no photo: the slideshow button still opens the settings, but they come
    // without a play handler.
    auto videos = pushAndAnswer(albumNamed("Clips"), {item("v1", true), item("v2", true)});
    button = videos->photoBrowserView()->slideshowButton();
    EXPECT_TRUE(button->selectionHandler()->handleSelectionForControl(*button));
    ui().settle();
    auto bare = pf::dynamicCast<GXSlideshowSettingsController>(top());
    ASSERT_NE(nullptr, bare);
    EXPECT_FALSE(bool(bare->playHandler()));
}

// Two browsers stay on the stack together, Summer below Spring, and the saver's album moves from
// one to the other. Each header must follow, including the covered one.
TEST_F(KRXDPAPPhotoBrowserControllerTest, TheScreenSaversAlbumOffersOnlyTheSlideshowAndYesRebuildsEveryBrowser) {
    ArchiverDouble archiver;
    KRXScreenSaverArchiverInterface::setShared(&archiver);
    auto summer = albumNamed("Summer");
    auto spring = albumNamed("Spring");
    auto facade = KRXSettingsFacade::sharedInstance();
    ui();
    facade->screenSaverSetCollectionBlock()(GXStreamingPhotoCollection::collectionWithKRXMediaCollection(summer));
    // This query is the saver's own, made through the archiver when the album was set. Until it is
    // answered the album is not announced as the saver's.
    library->answer(library->queries.back(), albumItems());
    ui().settle();
    auto summers = pushAndAnswer(summer, albumItems());
    // Summer is already the saver's album, so the button that would choose it is missing and only
    // the slideshow's remains.
    ASSERT_EQ(1u, summers->photoBrowserView()->headerView()->buttons().size());
    EXPECT_EQ(summers->photoBrowserView()->slideshowButton(), summers->photoBrowserView()->headerView()->buttons()[0].get());
    auto springs = pushAndAnswer(spring, albumItems());
    ASSERT_EQ(2u, springs->photoBrowserView()->headerView()->buttons().size());
    // Kept by a strong reference, because the header drops this button once Spring becomes the
    // saver's album.
    pf::Ref<GXPhotoBrowserBannerButton> useIt = springs->photoBrowserView()->headerView()->buttons()[1];
    EXPECT_EQ("PhotoCollectionUseForScreensaverTitle", useIt->text());

    // "Yes" (the default): the question runs a loop of its own, which the press ends.
    pf::RunLoop::main()->perform([&] {
        // Queued before the handler is called, since the handler does not return until the
        // question is closed. The nested loop runs this block, which presses Select on the default
        // answer and then stops that loop.
        ui().press(kGXRemoteSelectButton);
        ui().settle();
        pf::RunLoop::current()->stop();
    });
    // Taken before the question so that the one query more can be put down to the saver asking for
    // Spring's photos.
    const size_t asked = library->queries.size();
    EXPECT_TRUE(useIt->selectionHandler()->handleSelectionForControl(*useIt));
    ui().settle();
    ASSERT_EQ(asked + 1, library->queries.size());
    library->answer(library->queries.back(), albumItems());
    ui().settle();
    EXPECT_EQ(archiver.archiveForCollectionCustomKeys(GXStreamingPhotoCollection::collectionWithKRXMediaCollection(spring).get(), {}),
              facade->screenSaverCollectionArchive());
    // The counts have changed places: Spring went from 2 buttons to 1 and Summer from 1 to 2,
    // although Summer's browser is covered.
    EXPECT_EQ(1u, springs->photoBrowserView()->headerView()->buttons().size());
    EXPECT_EQ(2u, summers->photoBrowserView()->headerView()->buttons().size());
    // The archiver is a local of this test, so the shared pointer must be cleared before it goes
    // out of scope.
    KRXScreenSaverArchiverInterface::setShared(nullptr);
}

TEST_F(KRXDPAPPhotoBrowserControllerTest, AnAnswerAfterTheScreenIsGoneReachesNothing) {
    push(KRXDPAPPhotoBrowserController::controllerForCollectionDataClient(album, library));
    // Keeps the query itself alive, so that it can still be answered once the screen is gone.
    pf::Ref<KRXDataQuery> query = library->queries.back();
    pf::Weak<KRXDPAPPhotoBrowserController> gone(browser.get());
    ui().stack().removeController(browser);
    ui().settle();
    // The fixture's own reference has to go too, or the browser would live on after leaving the
    // stack.
    browser = nullptr;
    // The library still holds the query's handler at this point, so an expired weak reference
    // shows that a waiting query does not keep its screen alive.
    ASSERT_EQ(nullptr, gone.strongRef());
    library->answer(query, albumItems());
    ui().settle();
    // The query completes as usual even though the browser that asked no longer exists.
    EXPECT_TRUE(query->isCompleted());
}
