#include "photos/KRXHalvernPhotoBrowserTemplate.h"

#include "media/model/GXMediaPlayerTypes.h"
#include "media/player/GXMediaPlayerManager.h"
#include "photos/GXSlideshowSettingsController.h"
#include "photos/KRXFullScreenPhotoBrowserController.h"
#include "photos/KRXHalvernDataClient.h"
#include "photos/KRXSingleCommentView.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/AttributedString.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXDataType.h"
#include "tests/media/doubles/PlayerDoubles.h"
#include "tests/photos/HeldQueriesClient.h"
#include "tests/photos/RecordingPlayers.h"
#include "tests/photos/ShippedStrings.h"
#include "ui/controls/GXPanelControl.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/foundation/DateGXAdditions.h"
#include "ui/core/controls/GXProvider.h"
#include "ui/lists/GXControlMediator.h"
#include "ui/lists/GXMenuItem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using phototest::HeldQueriesClient;
using phototest::MoviePlayer;
using phototest::SlideshowPlayer;

// The smallest concrete screen: it keeps the photos as they come and records what it is asked.
class PhotoStrip final : public KRXHalvernPhotoBrowserTemplate {
public:
    void _reloadView() override {
        ++reloads;
        setView(pf::make<GXPanelControl>());
    }
    void _focusPhotoAtIndex(int32_t index) override { focused.push_back(index); }
    int32_t _fullScreenControllerType() override { return KRXFullScreenPhotoBrowserTypeFullScreenOnly; }
    int reloads = 0;
    std::vector<int32_t> focused;
};

class KRXHalvernPhotoBrowserTemplateTest : public ShippedStringsTest {
protected:
    void SetUp() override {
        loadShippedStrings();
        scope.manager->registerPlayerClass<SlideshowPlayer>();
        scope.manager->registerPlayerClass<MoviePlayer>();
        SlideshowPlayer::clear();
        MoviePlayer::clear();
        library = pf::make<HeldQueriesClient>("cloud photos", kKRXDataClientTypeCloudPhotos);
        library->connect();
        album = albumWith({photo("p1"), photo("p2"), photo("p3")});
    }
    void TearDown() override {
        library->forgetQueries();
        ShippedStringsTest::TearDown();
    }
    pf::Ref<KRXDataItem> photo(const std::string& id, bool video = false) {
        auto made = pf::make<KRXDataItem>(pf::Ref<KRXDataClient>(library));
        made->setValueWithoutTransactionForProperty(pf::Value(id), kKRXDataPropertyID);
        made->setValueWithoutTransactionForProperty(
            pf::Value(pf::Ref<pf::Object>(video ? kKRXDataTypeVideoClip : kKRXDataTypePhoto)), kKRXDataPropertyMediaType);
        made->setValueWithoutTransactionForProperty(pf::Value("album-7"), kKRXDataPropertyParentContainerID);
        return made;
    }
    pf::Ref<KRXDataCollection> albumWith(const KRXHalvernPhotoBrowserTemplate::Results& photos) {
        auto made = pf::make<KRXDataCollection>(pf::Ref<KRXDataClient>(library));
        made->setValueWithoutTransactionForProperty(pf::Value("album-7"), kKRXDataPropertyID);
        pf::Value::Array items;
        for (const auto& p : photos) items.emplace_back(pf::Ref<pf::Object>(p));
        made->setValueWithoutTransactionForProperty(pf::Value(items), kKRXDataPropertyCollectionMediaItems);
        return made;
    }
    static pf::Value::Array one(const pf::Ref<KRXDataCollection>& collection) {
        return {pf::Value(pf::Ref<pf::Object>(collection))};
    }
    // Over a root screen of its own, as the cloud photo root screen stands below it.
    void push() {
        ui();
        if (ui().stack().count() == 0) ui().pushController(pf::make<GXViewController>());
        strip = PhotoStrip::controllerForCollectionDataClient<PhotoStrip>(album, library);
        ui().pushController(strip);
        ui().runUntilIdle();
    }
    // Pushed and loaded with the album's own photos.
    void pushAndLoad() {
        push();
        auto fetches = library->queriesOfType(kKRXDataQueryTypeCollections);
        ASSERT_FALSE(fetches.empty());
        library->answer(fetches.back(), one(album));
        ui().settle();
    }
    void openFullScreen(int32_t index, const KRXHalvernPhotoBrowserTemplate::Results* subset = nullptr) {
        strip->_pushFullScreenControllerWithTypeResultSubsetInitialIndex(KRXFullScreenPhotoBrowserTypeFullScreenOnly,
                                                                          subset, uint32_t(index));
        ui().settle();
    }
    // The collection's photos change and the service delivers the new copy.
    void reloadWith(const KRXHalvernPhotoBrowserTemplate::Results& photos) {
        library->changed(kKRXDataClientTypeCloudPhotos);
        ui().settle();
        auto queries = library->queriesOfType(kKRXDataQueryTypeCollections);
        library->answer(queries.back(), one(albumWith(photos)));
        ui().settle();
    }
    std::vector<std::string> idsShown(const KRXFullScreenPhotoBrowserController& browser) {
        std::vector<std::string> ids;
        for (const auto& value : browser.photos())
            ids.push_back(value.objectValueAs<KRXDataItem>()->valueForProperty(kKRXDataPropertyID).stringValue());
        return ids;
    }
    pf::Ref<GXController> top() { return ui().stack().controllers().back(); }
    bool onStack(const GXController* controller) {
        for (const auto& c : ui().stack().controllers())
            if (c.get() == controller) return true;
        return false;
    }
    static pf::Value comment(const std::string& id, const std::string& type, pf::Date created,
                             const std::string& text = "Lovely") {
        return pf::Value::dictionary({{kKRXDataPropertyDescription, text},
                                      {kKRXDataPropertyFullName, "Cy Young"},
                                      {kKRXDataPropertyFotorillCommentType, type},
                                      {kKRXDataPropertyID, id},
                                      {kKRXDataPropertyDateCreated, created}});
    }

    ManagerScope scope;
    pf::Ref<HeldQueriesClient> library;
    pf::Ref<KRXDataCollection> album;
    pf::Ref<PhotoStrip> strip;
};

}  // namespace

TEST_F(KRXHalvernPhotoBrowserTemplateTest, FetchesTheCollectionOnceAndKeepsItWhenTheAnswerIsNotOneCollection) {
    push();
    ASSERT_EQ(1u, library->queries.size());
    const KRXDataQuery& query = *library->queries.front();
    EXPECT_EQ(kKRXDataQueryTypeCollections, query.queryType());
    EXPECT_EQ(pf::Value("album-7"), query.filterValueForProperty(kKRXDataPropertyID));
    EXPECT_EQ((std::vector<std::string>{kKRXDataPropertyMetadataOnly, kKRXDataPropertyCollectionMediaItems}),
              query.properties());
    EXPECT_FALSE(strip->dataRequiresUpdate());
    EXPECT_EQ(0, strip->reloads);

    // One fresh copy replaces the collection.
    auto fresh = albumWith({photo("p9")});
    library->answer(library->queries.front(), one(fresh));
    ui().settle();
    EXPECT_EQ(fresh, strip->collection());
    ASSERT_EQ(1u, strip->resultData().size());
    EXPECT_EQ(1, strip->reloads);

    // Two collections in the answer: the old one stays and its photos are shown.
    library->changed(kKRXDataClientTypeCloudPhotos);
    ui().settle();
    ASSERT_EQ(2u, library->queries.size());
    library->answer(library->queries.back(), {one(albumWith({}))[0], one(albumWith({}))[0]});
    ui().settle();
    EXPECT_EQ(fresh, strip->collection());
    EXPECT_EQ(1u, strip->resultData().size());
    EXPECT_EQ(2, strip->reloads);
}

TEST_F(KRXHalvernPhotoBrowserTemplateTest, TheLoadingPromptShowsOnlyAfterASecondAndAHalf) {
    push();
    ui().advance(1.4);
    EXPECT_EQ(nullptr, dynamic_cast<GXWaitPromptControl*>(strip->view()));
    ui().advance(0.2);
    auto* prompt = dynamic_cast<GXWaitPromptControl*>(strip->view());
    ASSERT_NE(nullptr, prompt);
    EXPECT_EQ("Loading…", prompt->promptText());
    EXPECT_EQ(nullptr, strip->spinnerTimer());
    library->answer(library->queries.back(), one(album));
    ui().settle();
    EXPECT_EQ(nullptr, dynamic_cast<GXWaitPromptControl*>(strip->view()));

    // An answer in time: no prompt ever.
    ui().stack().removeController(strip);
    ui().settle();
    push();
    library->answer(library->queries.back(), one(album));
    ui().settle();
    ui().advance(2);
    EXPECT_EQ(nullptr, dynamic_cast<GXWaitPromptControl*>(strip->view()));
}

TEST_F(KRXHalvernPhotoBrowserTemplateTest, PhotosThatGoWhileShownFullScreenMoveTheSelection) {
    struct Case {
        const char* name;
        int32_t selected;
        std::vector<std::string> remaining;
        int32_t expected;
    };
    for (const Case& c : {Case{"the shown one goes", 1, {"p1", "p3"}, 1}, Case{"the last goes", 2, {"p1", "p2"}, 1},
                          Case{"another goes", 2, {"p2", "p3"}, 1}}) {
        SCOPED_TRACE(c.name);
        album = albumWith({photo("p1"), photo("p2"), photo("p3")});
        pushAndLoad();
        openFullScreen(c.selected);
        auto browser = strip->fullScreenController();
        ASSERT_NE(nullptr, browser);
        EXPECT_EQ(browser, top());
        KRXHalvernPhotoBrowserTemplate::Results remaining;
        for (const auto& id : c.remaining) remaining.push_back(photo(id));
        reloadWith(remaining);
        EXPECT_EQ(c.remaining, idsShown(*browser));
        EXPECT_EQ(c.expected, browser->selectedIndex());
        EXPECT_TRUE(strip->viewReloadPending());

        // Back on this screen: rebuilt, focused on the photo last shown.
        const int reloads = strip->reloads;
        ui().stack().removeController(browser);
        ui().settle();
        EXPECT_EQ(reloads + 1, strip->reloads);
        EXPECT_EQ(c.expected, strip->focused.back());
        EXPECT_EQ(nullptr, strip->fullScreenController());
        ui().stack().popToController(ui().stack().controllers().front());
        ui().settle();
    }
}

TEST_F(KRXHalvernPhotoBrowserTemplateTest, ASubsetBrowserKeepsItsOrderAndGoesWhenItsPhotosDo) {
    pushAndLoad();
    KRXHalvernPhotoBrowserTemplate::Results subset{strip->resultData()[2], strip->resultData()[0]};
    openFullScreen(5, &subset);
    auto browser = strip->fullScreenController();
    EXPECT_TRUE(browser->isLabelled(KRXHalvernPhotoBrowserTemplate::kResultSubsetLabel));
    EXPECT_EQ((std::vector<std::string>{"p3", "p1"}), idsShown(*browser));
    EXPECT_EQ(0, browser->selectedIndex());  // the index given was past the end

    reloadWith({photo("p1"), photo("p2"), photo("p3"), photo("p4")});
    EXPECT_EQ((std::vector<std::string>{"p3", "p1"}), idsShown(*browser));
    reloadWith({photo("p1"), photo("p2")});
    EXPECT_EQ((std::vector<std::string>{"p1"}), idsShown(*browser));
    reloadWith({photo("p2")});
    EXPECT_FALSE(onStack(browser.get()));
    EXPECT_EQ(strip, top());
}

TEST_F(KRXHalvernPhotoBrowserTemplateTest, ASecondBrowserReplacesTheFirstAndSelectionOpensTheScreensType) {
    pushAndLoad();
    openFullScreen(0);
    auto first = strip->fullScreenController();
    openFullScreen(1);
    auto second = strip->fullScreenController();
    EXPECT_NE(first, second);
    EXPECT_FALSE(onStack(first.get()));
    EXPECT_EQ(second, top());
    ui().stack().removeController(second);
    ui().settle();

    // Selecting a photo of the screen: the screen's type, at its index; another photo: nothing.
    auto note = [&](const pf::Ref<KRXDataItem>& item) {
        return pf::Notification::notificationWithNameObjectUserInfo("select", item, pf::Value());
    };
    strip->_handleItemSelection(note(photo("elsewhere")).get());
    ui().settle();
    EXPECT_EQ(strip, top());
    strip->_handleItemSelection(note(strip->resultData()[2]).get());
    ui().settle();
    auto opened = strip->fullScreenController();
    ASSERT_NE(nullptr, opened);
    EXPECT_EQ(KRXFullScreenPhotoBrowserTypeFullScreenOnly, opened->type());
    EXPECT_EQ(2, opened->selectedIndex());
    EXPECT_FALSE(opened->isLabelled(KRXHalvernPhotoBrowserTemplate::kResultSubsetLabel));
}

TEST_F(KRXHalvernPhotoBrowserTemplateTest, SlideshowsLeaveVideosOut) {
    album = albumWith({photo("v1", true), photo("p1"), photo("p2")});
    pushAndLoad();
    // Started on a video: no particular photo first, over the two photos.
    strip->_initiateSlideshowPlaybackAtIndexInPhotosWithOptions(0, strip->resultData(), pf::Value());
    ui().settle();
    EXPECT_EQ((std::vector<int64_t>{-1}), SlideshowPlayer::starts);
    EXPECT_EQ((std::vector<size_t>{2}), SlideshowPlayer::lengths);
    SlideshowPlayer::clear();
    strip->_initiateSlideshowPlaybackAtIndexInPhotosWithOptions(2, strip->resultData(), pf::Value());
    ui().settle();
    EXPECT_EQ((std::vector<int64_t>{1}), SlideshowPlayer::starts);

    // Videos alone: nothing starts.
    SlideshowPlayer::clear();
    strip->_initiateSlideshowPlaybackAtIndexInPhotosWithOptions(0, {strip->resultData()[0]}, pf::Value());
    ui().settle();
    EXPECT_TRUE(SlideshowPlayer::starts.empty());
}

TEST_F(KRXHalvernPhotoBrowserTemplateTest, CommentDataNeedsEveryFieldAndFootersFollowTheDay) {
    const pf::Date now = pf::Date::now();
    const pf::Date yesterday = now.dateByAddingTimeInterval(-86400);
    const pf::Date older = now.dateByAddingTimeInterval(-10 * 86400);
    const std::string regular = kKRXDataPropertyFotorillRegularCommentType;
    struct Case {
        const char* name;
        pf::Value comment;
        bool filter;
        std::string footer;  // empty: no data
    };
    pf::Value noName = comment("c1", regular, now);
    noName.removeObjectForKey(kKRXDataPropertyFullName);
    pf::Value textNumber = comment("c1", regular, now);
    textNumber.setObjectForKey(int64_t(7), kKRXDataPropertyDescription);
    pf::Value dateText = comment("c1", regular, now);
    dateText.setObjectForKey("yesterday", kKRXDataPropertyDateCreated);
    const Case cases[] = {
        {"today", comment("c1", regular, now), true, "Cy Young, today at " + stringForDisplayingTime12H(now)},
        {"yesterday", comment("c1", regular, yesterday), true,
         "Cy Young, yesterday at " + stringForDisplayingTime12H(yesterday)},
        {"older", comment("c1", regular, older), true,
         "Cy Young, " + stringForGeneralDisplay(older) + " at " + stringForDisplayingTime12H(older)},
        {"a like, filtered", comment("c1", "like", now), true, ""},
        {"a caption, unfiltered", comment("c1", "caption", now), false,
         "Cy Young, today at " + stringForDisplayingTime12H(now)},
        {"empty text", comment("c1", regular, now, ""), false, ""},
        {"no name", noName, false, ""},
        {"text not a string", textNumber, false, ""},
        {"date not a date", dateText, false, ""},
        {"not a dictionary", pf::Value("Lovely"), false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const pf::Value data = KRXHalvernPhotoBrowserTemplate::_commentDataWithCommentFilterLikeAndCaption(c.comment, c.filter);
        if (c.footer.empty()) {
            EXPECT_TRUE(data.isNull());
            continue;
        }
        EXPECT_EQ(pf::Value("c1"), data["id"]);
        EXPECT_EQ(pf::Value("Lovely"), data["text"]);
        EXPECT_EQ(pf::Value(c.footer), data["footer"]);
    }
}

TEST_F(KRXHalvernPhotoBrowserTemplateTest, TheBrowserLearnsCommentStatusCommentsAndWhatWasRead) {
    const pf::Date now = pf::Date::now();
    const std::string regular = kKRXDataPropertyFotorillRegularCommentType;
    auto shown = photo("p1");
    shown->setValueWithoutTransactionForProperty(pf::Value("Ada Lovelace"), kKRXDataPropertyFullName);
    shown->setValueWithoutTransactionForProperty(comment("cap", "caption", now, "At the beach"), kKRXDataPropertyDescription);
    shown->setValueWithoutTransactionForProperty(
        pf::Value::array({comment("c1", "like", now), comment("c2", regular, now), comment("c3", regular, now)}),
        kKRXDataPropertyComments);
    shown->setValueWithoutTransactionForProperty(pf::Value("c3"), kKRXDataPropertyLastAccessedItem);
    album = albumWith({shown, photo("v1", true)});
    pushAndLoad();
    openFullScreen(0);
    auto browser = strip->fullScreenController();
    ASSERT_NE(nullptr, browser);

    // Comment status: none without a count, 2 when new, 1 otherwise; the count must be a number.
    struct Status {
        pf::Value count;
        pf::Value fresh;
        int32_t expected;
    };
    for (const Status& s : {Status{pf::Value(), pf::Value(true), 0}, Status{pf::Value(int64_t(0)), pf::Value(true), 0},
                            Status{pf::Value("3"), pf::Value(true), 0}, Status{pf::Value(int64_t(3)), pf::Value(true), 2},
                            Status{pf::Value(int64_t(3)), pf::Value("yes"), 1},
                            Status{pf::Value(int64_t(3)), pf::Value(false), 1}}) {
        shown->setValueWithoutTransactionForProperty(s.count, kKRXDataPropertyTotalCommentCount);
        shown->setValueWithoutTransactionForProperty(s.fresh, kKRXDataPropertyHasNewContent);
        EXPECT_EQ(s.expected, browser->photoDetails()(pf::Value(pf::Ref<pf::Object>(shown))).commentStatus);
    }
    const auto details = browser->photoDetails()(pf::Value(pf::Ref<pf::Object>(shown)));
    EXPECT_EQ("At the beach", details.captionText.value_or(""));
    EXPECT_FALSE(details.isVideo);
    EXPECT_TRUE(browser->photoDetails()(pf::Value(pf::Ref<pf::Object>(strip->resultData()[1]))).isVideo);

    // The like shows no view, so the last one read is the second view.
    int32_t lastViewed = -7;
    const auto metadata = browser->photoMetadataDetails()(pf::Value(pf::Ref<pf::Object>(shown)), &lastViewed);
    EXPECT_EQ("From Ada Lovelace", metadata.contributorLine.value_or(""));
    EXPECT_EQ(3u, metadata.totalCommentCount);
    EXPECT_NE(nullptr, metadata.captionView);
    EXPECT_EQ(2u, metadata.commentViews.size());
    EXPECT_EQ(1, lastViewed);
    shown->setValueWithoutTransactionForProperty(pf::Value("gone"), kKRXDataPropertyLastAccessedItem);
    browser->photoMetadataDetails()(pf::Value(pf::Ref<pf::Object>(shown)), &lastViewed);
    EXPECT_EQ(KRXFullScreenPhotoBrowserController::kNotFound, lastViewed);

    // Reading up to the last comment sends one update; once it is the last read, none.
    const size_t before = library->queries.size();
    browser->onMarkCommentsAsViewed()(*browser, 0);
    ASSERT_EQ(before + 1, library->queries.size());
    const KRXDataQuery& update = *library->queries.back();
    EXPECT_EQ(KRXHalvernDataClient::kQueryTypeUpdate, update.queryType());
    EXPECT_EQ(pf::Value("c3"), update.objectForKey(kKRXDataPropertyLastAccessedItem));
    EXPECT_EQ(shown, update.filterValueForProperty(kKRXDataPropertyAssets)[size_t(0)].objectValueAs<KRXDataItem>());
    shown->setValueWithoutTransactionForProperty(pf::Value("c3"), kKRXDataPropertyLastAccessedItem);
    browser->onMarkCommentsAsViewed()(*browser, 0);
    EXPECT_EQ(before + 1, library->queries.size());
}

TEST_F(KRXHalvernPhotoBrowserTemplateTest, ContextMenusOfferShowInAlbumAndDelete) {
    auto elsewhere = photo("p1");
    elsewhere->setValueWithoutTransactionForProperty(pf::Value("album-2"), kKRXDataPropertyParentContainerID);
    elsewhere->setValueWithoutTransactionForProperty(pf::Value(true), kKRXDataPropertyCanBeDeleted);
    auto video = photo("v1", true);
    video->setValueWithoutTransactionForProperty(pf::Value(true), kKRXDataPropertyCanBeDeleted);
    album = albumWith({elsewhere, video, photo("p3")});
    pushAndLoad();
    auto titles = [&](int32_t index) {
        std::vector<std::string> found;
        for (const auto& provider : strip->_standardProvidersForPhotoContextMenuPhotoAtIndex(index))
            for (int32_t i = 0; i < provider->dataCount(); ++i)
                if (auto mediator = provider->dataAtIndex(i).objectValueAs<GXControlMediator>())
                    if (auto* row = dynamic_cast<GXMenuItem*>(mediator->control()))
                    found.push_back(row->identifier() + ":" + row->text());
        return found;
    };
    EXPECT_EQ((std::vector<std::string>{"KRXHalvernActionItemShowInAlbum:Show in Album",
                                        "KRXHalvernActionItemDeletePhoto:Delete Photo"}),
              titles(0));
    EXPECT_EQ((std::vector<std::string>{"KRXHalvernActionItemDeletePhoto:Delete Video"}), titles(1));
    EXPECT_TRUE(titles(2).empty());
}

TEST_F(KRXHalvernPhotoBrowserTemplateTest, LeavingClearsTheNewMarkOnceAndALostConnectionPopsToTheRoot) {
    for (bool marked : {true, false}) {
        SCOPED_TRACE(marked);
        album = albumWith({photo("p1")});
        album->setValueWithoutTransactionForProperty(pf::Value(marked), kKRXDataPropertyHasNewContent);
        library->queries.clear();
        pushAndLoad();
        ui().stack().removeController(strip);
        ui().settle();
        auto updates = library->queriesOfType(KRXHalvernDataClient::kQueryTypeUpdate);
        ASSERT_EQ(marked ? 1u : 0u, updates.size());
        if (marked) {
            EXPECT_EQ(pf::Value(false), updates[0]->objectForKey(kKRXDataPropertyHasNewContent));
            EXPECT_EQ(album, updates[0]->filterValueForProperty(kKRXDataPropertyAssets)[size_t(0)]
                                 .objectValueAs<KRXDataCollection>());
        }
    }

    // Leaving while the fetch runs cancels it and asks for it again next time.
    push();
    auto pending = strip->pendingCollectionMetaDataQuery();
    ASSERT_NE(nullptr, pending);
    ui().stack().removeController(strip);
    ui().settle();
    EXPECT_EQ(kKRXDataQueryStatusCancelled, pending->status());
    EXPECT_TRUE(strip->dataRequiresUpdate());

    pushAndLoad();
    openFullScreen(0);
    library->goAway();
    ui().settle();
    EXPECT_EQ(1u, ui().stack().count());
}

TEST_F(KRXHalvernPhotoBrowserTemplateTest, PlaySlidesFromThePhotoAndTheSlideshowButtonFromNoneInParticular) {
    album = albumWith({photo("p1"), photo("v1", true), photo("p2")});
    pushAndLoad();
    auto note = [&](size_t index) {
        return pf::Notification::notificationWithNameObjectUserInfo("play", strip->resultData()[index], pf::Value());
    };
    strip->_handleItemPlay(note(2).get());
    ui().settle();
    EXPECT_EQ((std::vector<int64_t>{1}), SlideshowPlayer::starts);
    EXPECT_EQ((std::vector<size_t>{2}), SlideshowPlayer::lengths);
    ASSERT_FALSE(ui().soundsPlayed().empty());
    EXPECT_EQ(1, ui().soundsPlayed().back());

    // The player's current photo moves this screen's focus; its stop brings the screen back.
    ASSERT_NE(nullptr, scope.lastController());
    auto player = pf::dynamicCast<SlideshowPlayer>(scope.lastController()->player());
    ASSERT_NE(nullptr, player);
    player->item = player->list[0];
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMPCurrentAssetChanged, player.get());
    EXPECT_EQ((std::vector<int32_t>{0}), strip->focused);
    player->setStateWithError(0, nullptr);
    ui().settle();
    scope.takeScreensDown();
    ui().settle();
    EXPECT_EQ(strip, top());

    // A video opens the full-screen browser on it.
    strip->_handleItemPlay(note(1).get());
    ui().settle();
    ASSERT_NE(nullptr, strip->fullScreenController());
    EXPECT_EQ(1, strip->fullScreenController()->selectedIndex());
    ui().stack().removeController(strip->fullScreenController());
    ui().settle();

    // The slideshow button: the settings screen, whose play starts nowhere in particular and
    // takes the settings screen away.
    SlideshowPlayer::clear();
    GXControl& button = *strip->view();
    ASSERT_TRUE(strip->_handleSlideshowSelection(button));
    ui().settle();
    auto settings = pf::dynamicCast<GXSlideshowSettingsController>(top());
    ASSERT_NE(nullptr, settings);
    ASSERT_TRUE(settings->playHandler());
    SlideshowPlayer::clear();  // the settings screen's own preview
    settings->playHandler()(settings.get());
    ui().settle();
    EXPECT_EQ((std::vector<int64_t>{-1}), SlideshowPlayer::starts);
    EXPECT_EQ((std::vector<size_t>{2}), SlideshowPlayer::lengths);
    EXPECT_FALSE(onStack(settings.get()));
}

TEST_F(KRXHalvernPhotoBrowserTemplateTest, AnUpdatedPhotoReplacesItsOldCopyHereAndFullScreen) {
    pushAndLoad();
    openFullScreen(1);
    auto browser = strip->fullScreenController();
    auto updated = photo("p2");
    updated->setValueWithoutTransactionForProperty(pf::Value(true), kKRXDataPropertyLiked);
    strip->_updateItemInResultDataWithItem(updated);
    EXPECT_EQ(updated, strip->resultData()[1]);
    EXPECT_EQ(updated, browser->photos()[1].objectValueAs<KRXDataItem>());

    // A photo of no collection here changes nothing.
    auto stranger = photo("p7");
    strip->_updateItemInResultDataWithItem(stranger);
    EXPECT_EQ(3u, strip->resultData().size());
    EXPECT_EQ((std::vector<std::string>{"p1", "p2", "p3"}), idsShown(*browser));
}
