/*
 * Tests the mixes screen and the sentry that refills a playing mix, over a recording library whose
 * answers the fixture writes. Queries of type 4 get the test's playlists, other queries get newly
 * named songs. Choosing a mix leads to a song query and then to a player made by the recording
 * interface; from there the sentry follows the player's notifications and asks for more songs.
 * Holding one type of query lets a test look at the state while its answer is outstanding.
 */
#include "musicmenus/MusicMerrowMixesController.h"

#include "media/model/GXMediaPlayerTypes.h"
#include "music/MusicMerrowMixesInterface.h"
#include "musicmenus/MerrowMixClusterDescriptionView.h"
#include "musicmenus/MerrowMixClusterView.h"
#include "musicmenus/MusicMerrowMixSentry.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/music/support/MusicListsFixture.h"
#include "tests/musicmenus/support/MusicMenusFixture.h"
#include "ui/controls/GXAlertControl.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/lists/GXPageStripView.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

// The player of a mix: where it stands in its list and what was appended to it.
struct MixPlayer final : ScriptedPlayer {
    int64_t mediaIndex() const override { return index; }
    void appendMediaList(const AssetList& assets) override { appended.insert(appended.end(), assets.begin(), assets.end()); }
    // The index changes before the post because observers run inside it: one that reads
    // mediaIndex() there must find the new position.
    void moveTo(int64_t at) {
        index = at;
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMPCurrentAssetChanged, this);
    }
    int64_t index = 0;
    AssetList appended;
};

// Mixes as a remote app or the screen start them, recorded.
struct Mixes final : MusicMerrowMixesInterface {
    // The interface is registered by bare pointer, so the destructor has to clear it, or shared()
    // would lead to a dead object after the test.
    Mixes() { setShared(this); }
    ~Mixes() override { setShared(nullptr); }
    pf::Ref<GXMediaPlayer> playerForMix(const KRXPlayQueueTrackList::MediaList& assets, const std::string& title) override {
        titles.push_back(title);
        counts.push_back(assets.size());
        made = pf::make<MixPlayer>();
        made->list = assets;
        return made;
    }
    void enableSentry(const pf::Ref<KRXDataQuery>& query, const pf::Ref<KRXDataClient>& client) override {
        MusicMerrowMixSentry::sharedInstance()->enableWithQueryDataClient(query, client);
    }
    std::vector<std::string> titles;
    std::vector<size_t> counts;
    pf::Ref<MixPlayer> made;
};

// The rewrite reads playlists and songsPerAnswer when a query is answered, so a test may still
// fill them after the constructor has connected the library.
class MusicMerrowMixesTest : public musictest::MusicMenusTest {
protected:
    MusicMerrowMixesTest() {
        library->connect();
        // The library's playlists are the test's; a mix's songs are new ones each time.
        library->setRewrite([this](KRXDataQuery& query) {
            pf::Value results = pf::Value::array();
            // The list goes out whole, without a look at the query's filters, so playlists of
            // other kinds are in the answer too.
            if (query.queryType() == 4) {
                for (const auto& playlist : playlists) results.append(pf::Value(playlist));
            } else {
                // Counted before the names are made: the first answer holds song 1.0 to song 1.6,
                // the second song 2.0 to song 2.6.
                ++songQueries;
                for (int i = 0; i < songsPerAnswer; ++i)
                    results.append(pf::Value(item("song " + std::to_string(songQueries) + "." + std::to_string(i), library)));
            }
            query.setResults(results);
        });
    }
    // The sentry is shared and outlives the fixture, so one left armed would carry its query and
    // client into the next test.
    ~MusicMerrowMixesTest() override { MusicMerrowMixSentry::sharedInstance()->shutdownMerrowMix(); }

    void SetUp() override {
        MusicMenusTest::SetUp();
        // The framework's error texts, beside the shipped strings.
        for (const char* table : {"GXErrorFailureReasons.strings", "GXErrorRecoverySuggestions.strings"})
            std::filesystem::copy_file(std::string(VIMMERA_SOURCE_RESOURCES) + "/strings/en.lproj/" + table,
                                       bundle() + "/" + table);
        // The base class announced the bundle before these two tables were in it, so it is
        // announced again.
        GXLocalizedStringManager::sharedInstance()->resouceBundleHasChangedAtPath(bundle());
    }

    pf::Ref<KRXDataCollection> playlist(const std::string& name, int64_t kind, pf::Value artists = pf::Value()) {
        auto made = pf::make<KRXDataCollection>(pf::Ref<KRXDataClient>(library));
        made->setValueWithoutTransactionForProperty(pf::Value(name), kKRXDataPropertyName);
        made->setValueWithoutTransactionForProperty(pf::Value(kind), kKRXDataPropertyPlaylistKind);
        made->setValueWithoutTransactionForProperty(pf::Value(int64_t(playlists.size() + 1)), kKRXDataPropertyID);
        // A null leaves the property unset instead of storing a null. Several names come joined by
        // three commas, as in Ada,,,Bo,,,Cy.
        if (!artists.isNull()) made->setValueWithoutTransactionForProperty(artists, kKRXDataPropertyMerrowMixArtists);
        return made;
    }
    // Returns once the playlist query has been answered, so it can't be used while type 4 queries
    // are held. The view may by then be the strip or an alert.
    pf::Ref<MusicMerrowMixesController> show() {
        auto screen = pf::make<MusicMerrowMixesController>(pf::Ref<KRXDataClient>(library), 32);
        ui().pushController(screen);
        EXPECT_TRUE(vtest::runMainLoopUntil([&] { return !screen->queryRunning(); }));
        ui().settle();
        return screen;
    }
    void postLibraryChange() {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kKRXDataClientDataUpdateNotification,
                                                                            library.get());
    }

    pf::Ref<musictest::RecordingLibraryClient> library =
        pf::make<musictest::RecordingLibraryClient>("Home", 32, pf::make<KRXDataLibrary>());
    std::vector<pf::Ref<KRXDataCollection>> playlists;
    std::atomic<int> songQueries{0};
    int songsPerAnswer = 7;
    Mixes mixes;
};

}  // namespace

// Kinds 0, 16, 6 and 16 go in, and the two of kind 16 come out as pages 0 and 1, in the order they
// were given.
TEST_F(MusicMerrowMixesTest, OnlyKind16PlaylistsAreMixes) {
    playlists = {playlist("Road trip", 0), playlist("Ada mix", 16, pf::Value("Ada,,,Bo,,,Cy")), playlist("Smart", 6),
                 playlist("Quiet mix", 16)};
    auto screen = show();
    GXPageStripView& strip = *screen->merrowMixesView();
    EXPECT_EQ(screen->view(), &strip);
    EXPECT_EQ(strip.title(), "Merrow Mixes");
    ASSERT_EQ(screen->numberOfPagesInPageStripView(strip), 2);
    auto tile = pf::dynamicCast<MerrowMixClusterView>(screen->pageStripViewPageAtIndex(strip, 0));
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->merrowMixName(), "Ada mix");
    EXPECT_EQ(tile->merrowMixBasedOnArtists(), "Ada, Bo, Cy and others");
    EXPECT_EQ(tile->frame(), pf::Rect(0, 0, 372, 580)) << "at 720 lines";
    auto description = pf::dynamicCast<MerrowMixClusterDescriptionView>(
        screen->pageStripViewDetailedPageAtIndex(strip, 1).value_or(nullptr));
    ASSERT_TRUE(description);
    EXPECT_EQ(description->clusterName(), "Quiet mix");
    EXPECT_EQ(description->basedOnText(), "") << "a mix without artists names none, and no others";
    EXPECT_EQ(description->frame(), pf::Rect(0, 0, 1280, 100));
    EXPECT_EQ(screen->xPagePositionOffsetForPageStripView(strip), 501);
    EXPECT_EQ(screen->yPagePositionOffsetForPageStripView(strip), -66);
    EXPECT_EQ(screen->yDetailedPagePositionOffsetForPageStripView(strip), 140);
    EXPECT_FALSE(screen->pageStripViewPageAtIndex(strip, 2)) << "outside the list";
}

// The two cases end differently: a screen that finds no mixes on opening stays and shows an alert,
// while one that loses its mixes later pops itself.
TEST_F(MusicMerrowMixesTest, ALibraryWithoutMixesSaysSoAndOneThatLosesThemClosesTheScreen) {
    playlists = {playlist("Road trip", 0)};
    auto screen = show();
    auto* alert = dynamic_cast<GXAlertControl*>(screen->view());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "No Merrow Mixes");
    EXPECT_EQ(alert->primaryText(), "This library has no Merrow mixes yet.") << "error 313's failure reason";

    ui().stack().popController();
    ui().settle();
    playlists = {playlist("Ada mix", 16)};
    screen = show();
    // The root and the mixes screen make 2 here, so the last wait is for a stack of 1.
    size_t screens = ui().controllerStack().size();
    // A change while another screen is on top waits for the screen's return.
    auto over = pf::make<GXController>();
    ui().pushController(over);
    ui().settle();
    playlists.clear();
    // Counted before the change, so the checks below show no query while the screen is covered and
    // exactly one on its return.
    size_t asked = library->askedOfType(4);
    postLibraryChange();
    ui().settle();
    EXPECT_EQ(library->askedOfType(4), asked);
    ui().stack().popController();
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return ui().controllerStack().size() == screens - 1; }))
        << "the library has no mixes left: the screen goes";
    EXPECT_EQ(library->askedOfType(4), asked + 1);
}

// show() would wait for the answer, so the screen is pushed by hand with the query held. The
// prompt is absent at 1.4 seconds and present at 1.4 + 0.2 = 1.6, which puts the delay between the
// two.
TEST_F(MusicMerrowMixesTest, TheWaitPromptShowsOnlyAfterTheDelay) {
    playlists = {playlist("Ada mix", 16)};
    library->holdQueriesOfType(4);
    auto screen = pf::make<MusicMerrowMixesController>(pf::Ref<KRXDataClient>(library), 32);
    ui().pushController(screen);
    ui().advance(1.4);
    EXPECT_FALSE(dynamic_cast<GXWaitPromptControl*>(screen->view()));
    ui().advance(0.2);
    auto* prompt = dynamic_cast<GXWaitPromptControl*>(screen->view());
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->promptText(), "Loading Home…");
    library->releaseHeldQueries();
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return !screen->queryRunning(); }));
    EXPECT_EQ(screen->view(), screen->merrowMixesView());
}

// The root, the mixes screen and a plain controller make a stack of three. The disconnect takes
// off the upper two, although the mixes screen isn't on top.
TEST_F(MusicMerrowMixesTest, ALibraryThatDisconnectsReturnsTheStackToItsRoot) {
    playlists = {playlist("Ada mix", 16)};
    show();
    ui().pushController(pf::make<GXController>());
    ui().settle();
    library->disconnect();
    ui().settle();
    EXPECT_EQ(ui().controllerStack().size(), 1u);
}

TEST_F(MusicMerrowMixesTest, ChoosingAMixPlaysItAndTheSentryRefillsIt) {
    playlists = {playlist("Ada mix", 16)};
    auto screen = show();
    auto playing = pf::make<ScriptedPlayer>();
    playing->state = kGXMediaPlayerStatePlaying;
    players.active = playing;
    ASSERT_TRUE(screen->pageStripViewDidSelectPageAtIndex(*screen->merrowMixesView(), 0).value_or(false));
    // Selecting only starts the song query; the player is made when the answer arrives, so the
    // main loop has to run first.
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return bool(mixes.made); }));
    EXPECT_EQ(playing->statesSet, (std::vector<int32_t>{0})) << "what played before stops";
    EXPECT_EQ(mixes.titles, (std::vector<std::string>{"Ada mix"}));
    EXPECT_EQ(mixes.counts, (std::vector<size_t>{7}));
    ASSERT_EQ(players.presented.size(), 1u);
    EXPECT_EQ(players.presented[0], mixes.made);
    ASSERT_TRUE(MusicMerrowMixSentry::sharedInstance()->enabled());

    // 7 songs: the refill comes at the fourth (index 3), not before, and once while it runs.
    pf::Ref<MixPlayer> mix = mixes.made;
    players.active = mix;
    auto* sentry = MusicMerrowMixSentry::sharedInstance().get();
    // Held so that the refill stays pending: queryPending() can be read between moves, and the
    // move to 4 falls while a query is running.
    library->holdQueriesOfType(1);
    for (int64_t at : {1, 2}) mix->moveTo(at);
    EXPECT_FALSE(sentry->queryPending());
    mix->moveTo(3);
    EXPECT_TRUE(sentry->queryPending());
    mix->moveTo(4);
    library->releaseHeldQueries();
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return !sentry->queryPending(); }));
    EXPECT_EQ(songQueries, 2) << "the mix's first answer and one refill";
    std::vector<pf::Ref<KRXDataQuery>> asked = library->asked();
    ASSERT_GE(asked.size(), 2u);
    EXPECT_EQ(musictest::describe(asked.back()), musictest::describe(asked[asked.size() - 2]))
        << "the refill asks the mix's own question again";
    EXPECT_EQ(mix->appended.size(), 7u);

    // A refill answered while a new list plays from its first song appends nothing.
    library->holdQueriesOfType(1);
    // The player's own list still has 7 songs, because appendMediaList fills only appended, so
    // index 6 is past the refill point again.
    mix->moveTo(6);
    ASSERT_TRUE(sentry->queryPending());
    // Set without a notification, so the sentry can notice the new position only when the answer
    // arrives.
    mix->index = 0;
    library->releaseHeldQueries();
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return !sentry->queryPending(); }));
    EXPECT_EQ(mix->appended.size(), 7u);

    // The player stopping disarms it.
    mix->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
    EXPECT_FALSE(sentry->enabled());
}

// A queued song makes playing a mix ask first. The presenter's -1 declines, which leaves the
// player unmade and the sentry unarmed, yet the strip still gets true for the press.
TEST_F(MusicMerrowMixesTest, KeepingTheQueueKeepsTheMixFromPlaying) {
    playlists = {playlist("Ada mix", 16)};
    auto screen = show();
    trackList("abc", 1);
    int asked = 0;
    KRXPlayQueue::setPresenter([&](const KRXPlayQueue::Prompt&) {
        ++asked;
        return int64_t(-1);
    });
    ASSERT_TRUE(screen->pageStripViewDidPlayPageAtIndex(*screen->merrowMixesView(), 0).value_or(false));
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return asked == 1; }));
    ui().settle();
    // The presenter refers to the local asked, so it must not stay installed after the test.
    KRXPlayQueue::setPresenter(nullptr);
    EXPECT_FALSE(mixes.made);
    EXPECT_FALSE(MusicMerrowMixSentry::sharedInstance()->enabled());
}

TEST_F(MusicMerrowMixesTest, ARemoteAppsMixIsRefilledWithItsOwnQuestion) {
    // A remote app's mix query, already answered, as the DACP handler hands it over.
    auto query = pf::make<KRXDataQuery>(1);
    query->addDataQueryFilter(pf::make<KRXDataQueryFilter>(kKRXDataPropertyMerrowSeedPlaylistID, 0, pf::Value(int64_t(9))));
    // Not part of the filter, so the refill's copy has to carry it as well; it is checked by
    // itself below.
    query->setObjectForKey(true, kKRXDataQueryDaapQueryKey);
    auto mix = pf::make<MixPlayer>();
    // Four songs put index 2 far enough in for a refill, as 3 is with seven; both fit half the
    // length, rounded down.
    for (int i = 0; i < 4; ++i) mix->list.push_back(asset(item("m" + std::to_string(i), library)));
    players.active = mix;
    MusicMerrowMixesInterface::shared()->enableSentry(query, library);
    mix->moveTo(2);
    auto* sentry = MusicMerrowMixSentry::sharedInstance().get();
    // Both conditions are needed: the count rises while the answer is being written, before the
    // sentry has appended it, and the pending flag alone would also be false if no refill had
    // begun.
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return songQueries == 1 && !sentry->queryPending(); }));
    pf::Ref<KRXDataQuery> refill = library->asked().back();
    EXPECT_NE(refill, query) << "a query runs once: the refill is a copy";
    EXPECT_EQ(musictest::describe(refill), musictest::describe(query));
    EXPECT_TRUE(refill->objectForKey(kKRXDataQueryDaapQueryKey).boolValue());
    EXPECT_EQ(mix->appended.size(), 7u);
    // The library going away disarms it.
    library->disconnect();
    EXPECT_FALSE(sentry->enabled());
}
