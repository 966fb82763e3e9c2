#include "radio/screens/KRXRadioStationEditController.h"

#include "platform/foundation/FileSystem.h"
#include "platform/radio/RadioRecords.h"
#include "platform/radio/RadioServiceStandIn.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "radio/screens/KRXRadioCreateStationController.h"
#include "radio/screens/KRXRadioScreens.h"
#include "radio/screens/KRXRadioStationPreviewView.h"
#include "radio/service/KRXRadioMetricsController.h"
#include "radio/service/KRXRadioStationsDataSource.h"
#include "tests/radio/RadioScreensTestSupport.h"
#include "tests/radio/RadioUtilitesTestSupport.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/textentry/GXTextEntryControl.h"
#include "ui/textentry/GXTextEntryController.h"
#include "ui/textentry/GXTextEntryHistory.h"
#include "ui/textentry/GXTextFieldControl.h"
#include "ui/widgets/KRXActionButtonMenuItem.h"

#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using V = pf::Value;
using Screen = KRXRadioStationEditController;

// Installed through the metrics maker, so code that asks for a metrics controller gets one of
// these and not the real one.
class DetailMetrics final : public pf::Object, public KRXRadioMetricsController {
public:
    void reportViewedEditStationDetailPageForStation(const pf::Ref<KRXDataCollection>&) override { ++viewed; }
    // Static, because the maker returns a new object each time and a count kept in an instance
    // would be lost with it. SetUp puts it back to 0, since it also outlives the test.
    static inline int viewed = 0;
};

// An entry as the service stores it in a station's likes or bans; the same shape serves for both
// lists.
V likeItem(int64_t storeID, const std::string& title) {
    return V::dictionary({{"storeID", storeID}, {"type", 1}, {"seedMetadata", V::dictionary({{"title", title}, {"subtitle", "Artist"}})}});
}

class KRXRadioStationSettings : public radiotest::RadioUtilitesTest {
protected:
    void SetUp() override {
        DetailMetrics::viewed = 0;
        // The maker is set before the screens are installed and the client connects, and taken
        // away after the base TearDown, so no report can reach another metrics controller in
        // between.
        KRXRadioMetricsController::setMaker([] { return pf::IRef<KRXRadioMetricsController>(pf::make<DetailMetrics>()); });
        radiotest::RadioUtilitesTest::SetUp();
        KRXRadioScreensInstall();
        ASSERT_NO_FATAL_FAILURE(rig->connect());
    }
    void TearDown() override {
        while (ui().stack().controllers().size() > 1) ui().stack().popController();
        ui().settle();
        // The screen is released after it has left the stack and before the radio screens are
        // uninstalled, so its departure, which can still send a changed mix, happens while what it
        // uses is in place.
        screen = nullptr;
        radiotest::uninstallRadioScreens();
        radiotest::RadioUtilitesTest::TearDown();
        KRXRadioMetricsController::setMaker(nullptr);
    }
    // Station 17 of the service, with the settings a case gives it.
    pf::Ref<KRXRadioStation> settingsStation(bool likes, bool name, bool mix, int64_t songMix = 2, const std::string& seed = "") {
        // The name and mix rows depend on these field names being listed, and likesEnabled decides
        // whether the two list sections exist. A seed name is set only when one is given, so that
        // a station without a seed lacks the field and doesn't carry an empty one.
        V editable = V::array();
        if (name) editable.append("name");
        if (mix) editable.append("mix-type");
        V extra = V::dictionary({{"editableFields", editable}, {"likesEnabled", likes}, {"songMixType", songMix}});
        if (!seed.empty()) extra.setObjectForKey(seed, "coreSeedName");
        return station(17, extra);
    }
    // Replaces the service's whole table of likes with one entry. The key is the station ID as
    // text and has to match the 17 used by settingsStation(). Call it before the screen is pushed,
    // because the screen asks for the lists when it loads.
    void storeLikes(V likes, V bans) {
        pf::RadioServiceStandIn::shared().editFixture([&](V& fixture) {
            fixture.setObjectForKey(V::dictionary({{"17", V::dictionary({{"likes", likes}, {"bans", bans}})}}), "likes");
        });
    }
    // Returns when the harness is idle, which doesn't mean the lists have come; a test of the
    // loading itself starts from here.
    void push(pf::Ref<KRXDataCollection> edited) {
        screen = pf::make<Screen>(edited);
        ui().pushController(screen);
        ui().runUntilIdle();
    }
    void pushAndLoad(pf::Ref<KRXDataCollection> edited, bool likes = true) {
        ASSERT_NO_FATAL_FAILURE(push(edited));
        // The menu can be the view before the lists are known, so both are checked. With likes off
        // the lists are never asked for and waiting for them would fail, which is why callers pass
        // false for such a station.
        ASSERT_TRUE(spinUntil([&] { return screen->view() == screen->mediaMenuView() && (!likes || !screen->stationLikesBans().isNull()); }));
        ui().settle();
    }
    GXListView& list() { return *screen->mediaMenuView()->list(); }
    // Looks at the journal from the mark onward and returns copies in the order sent. Since
    // requests go out asynchronously, an empty result proves something only after the harness has
    // settled or the time has been moved on.
    std::vector<V> sent(const std::string& requestClass) {
        std::vector<V> found;
        std::vector<V> journal = pf::RadioServiceStandIn::shared().journal();
        for (size_t at = _journalMark; at < journal.size(); ++at)
            if (journal[at]["class"].stringValue() == requestClass) found.push_back(journal[at]);
        return found;
    }
    // Asks the screen for the row instead of looking at the visible ones, so it also works for
    // rows scrolled out of view. A row with an action button wraps the real item, whose text is
    // the one wanted; a control of another kind gives an empty text.
    std::string rowText(int32_t section, int32_t row) {
        auto control = *screen->listMenuItemForRowAtIndexPath(list(), *pf::IndexPath::make(section, row));
        if (auto* wrapped = dynamic_cast<KRXActionButtonMenuItem*>(control.get())) return wrapped->menuItem()->text();
        auto* item = dynamic_cast<GXMenuItem*>(control.get());
        return item ? item->text() : std::string();
    }
    // Key presses go to the focused row, so this comes before a press. Settling also lets the row
    // update what it shows only while focused, such as its trash can.
    void focus(int32_t section, int32_t row) {
        list().selectRowAtIndexPath(*pf::IndexPath::make(section, row));
        ui().settle();
    }

    // Stands for a track fetched in advance. Tests put one in a station's queue and later look
    // whether it is still there, to see if the station's fetched tracks were dropped.
    static pf::Ref<RadioTrackPlaybackDescriptor> cachedTrack() {
        auto track = RadioTrack::trackWithDictionary(V::dictionary({{"storeID", 4242}, {"title", "T"}, {"duration", 200}}));
        return RadioTrackPlaybackDescriptor::initWithTrack(*track);
    }

    void markJournal() { _journalMark = pf::RadioServiceStandIn::shared().journal().size(); }

    pf::Ref<Screen> screen;
    size_t _journalMark = 0;
};

TEST_F(KRXRadioStationSettings, SectionsAndRowsFollowWhatTheStationAllows) {
    struct Case {
        const char* name;
        bool likes, editName, editMix;
        std::string seed;
        std::vector<Screen::SectionType> sections;
        std::vector<int32_t> rows;
        bool deleteDivider;
    };
    using S = Screen::SectionType;
    // The first section has a row for each field that can be edited. A list section has its
    // entries plus the add row: with a seed and one liked item that is 1 + 1 + 1 = 3, with one
    // banned item 1 + 1 = 2, and 1 when nothing is stored. The delete section's divider is missing
    // only where no row stands above it.
    for (const auto& c : {
             Case{"likes off", false, true, true, "", {S::kSectionStation, S::kSectionDelete}, {2, 1}, true},
             Case{"nothing to edit", false, false, false, "", {S::kSectionStation, S::kSectionDelete}, {0, 1}, false},
             Case{"mix only", false, false, true, "", {S::kSectionStation, S::kSectionDelete}, {1, 1}, true},
             Case{"no likes stored", true, false, false, "", {S::kSectionStation, S::kSectionPlayMore, S::kSectionNeverPlay, S::kSectionDelete}, {0, 1, 1, 1}, true},
             Case{"a seed and stored lists", true, true, false, "Seed Artist", {S::kSectionStation, S::kSectionPlayMore, S::kSectionNeverPlay, S::kSectionDelete}, {1, 3, 2, 1}, true},
         }) {
        SCOPED_TRACE(c.name);
        markJournal();
        // The seed name doubles as the switch for stored lists: cases without one get empty
        // arrays, so lists left by an earlier case can't add rows.
        storeLikes(c.seed.empty() ? V::array() : V::array({likeItem(501, "Liked")}), c.seed.empty() ? V::array() : V::array({likeItem(601, "Banned")}));
        ASSERT_NO_FATAL_FAILURE(push(settingsStation(c.likes, c.editName, c.editMix, 2, c.seed)));
        if (!c.likes) {
            // Nothing to load: the artwork is there at once and the service is not asked.
            EXPECT_EQ(screen->view(), screen->mediaMenuView());
            EXPECT_TRUE(dynamic_cast<KRXRadioStationPreviewView*>(screen->mediaMenuView()->preview()));
            EXPECT_FALSE(screen->likesQuery());
        }
        // This repeats the wait of pushAndLoad() because the checks for a station without likes
        // have to run before the main loop turns again.
        ASSERT_TRUE(spinUntil([&] { return screen->view() == screen->mediaMenuView() && (!c.likes || !screen->stationLikesBans().isNull()); }));
        ui().settle();
        EXPECT_EQ(sent("RadioGetLikesRequest").size(), c.likes ? 1u : 0u);
        EXPECT_EQ(screen->sectionTypes(), c.sections);
        ASSERT_EQ(*screen->numberOfSectionsInList(list()), int32_t(c.rows.size()));
        for (int32_t section = 0; section < int32_t(c.rows.size()); ++section)
            EXPECT_EQ(*screen->listNumberOfRowsInSection(list(), section), c.rows[size_t(section)]) << section;
        EXPECT_FALSE(*screen->listSectionHeaderForSection(list(), 0));
        int32_t last = int32_t(c.rows.size()) - 1;
        EXPECT_EQ(bool(*screen->listSectionHeaderForSection(list(), last)), c.deleteDivider);
        EXPECT_EQ(rowText(last, 0), "RadioStationDeleteButton");
        if (c.likes) {
            auto playMore = pf::dynamicCast<GXHorizontalDividerControl>(*screen->listSectionHeaderForSection(list(), 1));
            auto neverPlay = pf::dynamicCast<GXHorizontalDividerControl>(*screen->listSectionHeaderForSection(list(), 2));
            ASSERT_TRUE(playMore && neverPlay);
            EXPECT_EQ(playMore->label(), "RadioEditPlayMore");
            EXPECT_EQ(neverPlay->label(), "RadioEditNeverPlay");
            // The add row is the last of its section whatever stands above it, and it is lower
            // than an entry: 52 against 75 before scaling.
            int32_t addRow = c.rows[1] - 1;
            EXPECT_EQ(rowText(1, addRow), "RadioEditAddArtistSongGenre");
            EXPECT_FLOAT_EQ(*screen->listHeightForItemAtIndexPath(list(), *pf::IndexPath::make(1, addRow)), GXScaleHeightToScreen(52));
            if (addRow > 0) {
                EXPECT_FLOAT_EQ(*screen->listHeightForItemAtIndexPath(list(), *pf::IndexPath::make(1, 0)), GXScaleHeightToScreen(75));
            }
        }
        ui().stack().popController();
        ui().settle();
    }
    // One report for each of the five cases, so showing the lists after loading doesn't report the
    // page a second time.
    EXPECT_EQ(DetailMetrics::viewed, 5);
}

TEST_F(KRXRadioStationSettings, TheStandInsOwnStationsOfferEveryRow) {
    // The stations the box is run with: the radio stand-in's shipped fixture.
    rig->client->disconnect();
    // The client reads the stations when it connects, so the fixture is swapped while it is
    // disconnected.
    ASSERT_TRUE(pf::RadioServiceStandIn::shared().loadFixture(VIMMERA_RADIODIRECTORY_FIXTURES "/../content/radio/stations.template.json"));
    ASSERT_NO_FATAL_FAILURE(rig->connect());
    using S = Screen::SectionType;
    for (const char* hash : {"morning-tones", "low-hum", "high-notes"}) {
        SCOPED_TRACE(hash);
        V fields = pf::RadioServiceStandIn::shared().stationWithHash(hash);
        ASSERT_TRUE(fields.isDictionary());
        auto edited = pf::make<KRXRadioStation>(rig->client, pf::make<RadioStation>(fields));
        EXPECT_FALSE(fields["artworks"].arrayValue().empty()) << "the tile and the screen show its artwork";
        ASSERT_NO_FATAL_FAILURE(pushAndLoad(edited));
        EXPECT_EQ(screen->sectionTypes(), (std::vector<S>{S::kSectionStation, S::kSectionPlayMore, S::kSectionNeverPlay, S::kSectionDelete}));
        EXPECT_EQ(*screen->listNumberOfRowsInSection(list(), 0), 2) << "the name and the mix";
        // A lower bound, because how many entries the fixture stores for a station is not this
        // test's business; 2 means at least one entry besides the add row.
        EXPECT_GE(*screen->listNumberOfRowsInSection(list(), 1), 2) << "what it plays more of, and the add row";
        EXPECT_FALSE(screen->stationMixType().isNull());
        ui().stack().popController();
        ui().settle();
    }
}

TEST_F(KRXRadioStationSettings, TheSeedStaysAndATrashCanRemovesAnItemUnlessTheServiceRefuses) {
    storeLikes(V::array({likeItem(501, "Liked")}), V::array());
    ASSERT_NO_FATAL_FAILURE(pushAndLoad(settingsStation(true, false, false, 2, "Seed Artist")));
    // The seed row is a plain row; choosing it has no action.
    auto seedRow = *screen->listMenuItemForRowAtIndexPath(list(), *pf::IndexPath::make(1, 0));
    EXPECT_FALSE(dynamic_cast<KRXActionButtonMenuItem*>(seedRow.get()));
    ui().clearRecords();
    // The choice counts as handled and makes one sound, yet nothing is removed: the seed is what
    // the station was built from and has no trash can to choose.
    EXPECT_TRUE(screen->listDidSelectItemAtIndexPath(list(), pf::IndexPath::make(1, 0).get()));
    EXPECT_EQ(ui().soundsPlayed(), std::vector<int32_t>{18});

    // The liked row shows its trash can only while focused; its row rather than its can: no action.
    focus(1, 1);
    auto* liked = dynamic_cast<KRXActionButtonMenuItem*>(list().visibleRowAtIndexPath(*pf::IndexPath::make(1, 1)));
    ASSERT_TRUE(liked && liked->actionButton());
    EXPECT_FALSE(liked->actionButton()->isHidden());
    focus(1, 0);
    EXPECT_TRUE(liked->actionButton()->isHidden());
    focus(1, 1);
    // The row is looked up again after the focus has moved there and back, so the pointer used is
    // that of the row now in the list.
    liked = dynamic_cast<KRXActionButtonMenuItem*>(list().visibleRowAtIndexPath(*pf::IndexPath::make(1, 1)));
    ASSERT_TRUE(liked);

    struct Case { const char* name; bool refused; size_t rowsAfter; };
    // The refusal comes first because the item returns after it and is there to be removed in the
    // second case. The other way round there would be nothing left to refuse.
    for (const auto& c : {Case{"refused", true, 3u}, Case{"accepted", false, 2u}}) {
        SCOPED_TRACE(c.name);
        focus(1, 1);
        liked = dynamic_cast<KRXActionButtonMenuItem*>(list().visibleRowAtIndexPath(*pf::IndexPath::make(1, 1)));
        ASSERT_TRUE(liked);
        // Choosing the row removes the item only if the trash can is the row's active control, so
        // it is made active before the choice.
        liked->setActiveControl(liked->actionButton());
        markJournal();
        if (c.refused) pf::RadioServiceStandIn::shared().scriptOutcome("RadioLikeRequest", V::dictionary({{"status", 3}, {"errorCode", 1}}));
        EXPECT_TRUE(screen->listDidSelectItemAtIndexPath(list(), pf::IndexPath::make(1, 1).get()));
        // Shown at once.
        EXPECT_EQ(*screen->listNumberOfRowsInSection(list(), 1), 2);
        ASSERT_TRUE(spinUntil([&] { return !sent("RadioLikeRequest").empty(); }));
        EXPECT_EQ(sent("RadioLikeRequest")[0]["itemID"].intValue(), 501);
        // Removing is sent as a like request with status 0 for the item, not as a request of its
        // own kind.
        EXPECT_EQ(sent("RadioLikeRequest")[0]["likeStatus"].intValue(), 0);
        if (c.refused) {
            // After a refusal the screen doesn't put the row back by itself; it asks for the lists
            // again, and the row returns with them. Both conditions are needed, since the count
            // alone wouldn't show where the row came from.
            ASSERT_TRUE(spinUntil([&] { return !sent("RadioGetLikesRequest").empty() && *screen->listNumberOfRowsInSection(list(), 1) == 3; }));
        }
        ui().settle();
        EXPECT_EQ(size_t(*screen->listNumberOfRowsInSection(list(), 1)), c.rowsAfter);
    }
}

TEST_F(KRXRadioStationSettings, TheMixStepsAndIsSentOnlyWhenItDiffersAfterFifteenSecondsOrOnLeaving) {
    struct Case { const char* name; int64_t start; int steps; bool leave; std::vector<std::string> shown; int64_t sentMix; };
    // Steps go round in a fixed order: 2 leads to 1 (variety), 1 to 3 (discovery) and 3 to 2
    // (hits). Three steps from 2 therefore end where they began and nothing is sent. A mix of 0 is
    // none of the three; stepping leaves its text empty and sends nothing. An expected sentMix of
    // 0 means that no request may go out.
    for (const auto& c : {
             Case{"one step", 2, 1, false, {"RadioEditStationMixVariety"}, 1},
             Case{"round trip", 2, 3, false, {"RadioEditStationMixVariety", "RadioEditStationMixDiscovery", "RadioEditStationMixHits"}, 0},
             Case{"left early", 1, 1, true, {"RadioEditStationMixDiscovery"}, 3},
             Case{"none of the three", 0, 2, false, {"", ""}, 0},
         }) {
        SCOPED_TRACE(c.name);
        pf::Ref<KRXRadioStation> edited = settingsStation(false, false, true, c.start);
        pf::Ref<KRXRadioStation> other = station(18);
        // Both stations get a waiting track, so the test can tell dropping the edited station's
        // tracks from dropping those of other stations too.
        for (const auto& each : {edited, other}) each->radioStation()->setTrackPlaybackDescriptorQueue({cachedTrack()});
        ASSERT_NO_FATAL_FAILURE(pushAndLoad(edited, false));
        markJournal();
        ui().captureLog({"QUENBY"}, 5);
        ui().clearRecords();
        focus(0, 0);
        for (int step = 0; step < c.steps; ++step) {
            ui().press(kGXRemoteSelectButton);
            ui().settle();
            auto* row = dynamic_cast<GXMenuItem*>(list().visibleRowAtIndexPath(*pf::IndexPath::make(0, 0)));
            ASSERT_TRUE(row);
            EXPECT_EQ(row->rightJustifiedText(), c.shown[size_t(step)]) << step;
        }
        if (c.leave) {
            ui().stack().popController();
        } else {
            // The screen waits fifteen seconds before it sends: at 14.9 nothing may have gone, and
            // 0.2 later the limit is passed. Leaving the screen, as in the other branch, sends
            // without the wait.
            ui().advance(14.9);
            EXPECT_TRUE(sent("RadioUpdateStationRequest").empty());
            ui().advance(0.2);
        }
        ui().runUntilIdle();
        if (c.sentMix) {
            ASSERT_TRUE(spinUntil([&] { return !sent("RadioUpdateStationRequest").empty(); }));
            EXPECT_EQ(sent("RadioUpdateStationRequest")[0]["songMixType"].intValue(), c.sentMix);
            bool logged = false;
            for (const auto& line : ui().logLines())
                logged |= line.message.rfind("Requesting to update mix type to [", 0) == 0 && line.message.find("for statopn [") != std::string::npos;
            EXPECT_TRUE(logged);
            // Tracks fetched for the old mix are dropped once the service has the new one.
            EXPECT_TRUE(spinUntil([&] { return edited->radioStation()->trackPlaybackDescriptorQueue().empty(); }));
        } else {
            ui().settle();
            EXPECT_TRUE(sent("RadioUpdateStationRequest").empty());
            // With the mix unchanged, the tracks fetched for it still fit and have to stay.
            EXPECT_EQ(edited->radioStation()->trackPlaybackDescriptorQueue().size(), 1u);
        }
        EXPECT_EQ(other->radioStation()->trackPlaybackDescriptorQueue().size(), 1u) << "only the edited station's tracks go";
        if (!c.leave) ui().stack().popController();
        ui().runUntilIdle();
        if (c.sentMix && !c.leave) {
            // The mix sent last becomes the one to compare with, so leaving afterwards finds no
            // difference and the count stays at one.
            EXPECT_EQ(sent("RadioUpdateStationRequest").size(), 1u) << "leaving after the mix was sent asks for it again";
        }
        ui().settle();
    }
}

TEST_F(KRXRadioStationSettings, AMixTheServiceRefusedIsAskedForAgainOnLeaving) {
    pf::Ref<KRXRadioStation> edited = settingsStation(false, false, true, 2);
    // This track serves as a signal. The queue is emptied when the request completes, even when it
    // was refused, which gives the test something to wait for before it leaves the screen.
    edited->radioStation()->setTrackPlaybackDescriptorQueue({cachedTrack()});
    ASSERT_NO_FATAL_FAILURE(pushAndLoad(edited, false));
    markJournal();
    pf::RadioServiceStandIn::shared().scriptOutcome("RadioUpdateStationRequest", V::dictionary({{"status", 3}, {"errorCode", 1}}));
    focus(0, 0);
    ui().press(kGXRemoteSelectButton);
    ui().settle();
    // Just past the fifteen seconds, so the first request goes out by itself and meets the
    // scripted refusal.
    ui().advance(15.1);
    ui().runUntilIdle();
    ASSERT_TRUE(spinUntil([&] { return sent("RadioUpdateStationRequest").size() == 1; }));
    // The refusal has reached the screen once the request's completion has dropped the tracks.
    ASSERT_TRUE(spinUntil([&] { return edited->radioStation()->trackPlaybackDescriptorQueue().empty(); }));
    // Leaving before the refusal arrived would test something else: the screen must know that the
    // service still has the old mix. It then sends the same value a second time, where an accepted
    // mix would send nothing.
    ui().stack().popController();
    ui().runUntilIdle();
    ASSERT_TRUE(spinUntil([&] { return sent("RadioUpdateStationRequest").size() == 2; }));
    EXPECT_EQ(sent("RadioUpdateStationRequest")[1]["songMixType"], sent("RadioUpdateStationRequest")[0]["songMixType"]);
    ui().settle();
}

TEST_F(KRXRadioStationSettings, RenamingSendsOnlyANewNameClosesTheScreenAndTakesBackARefusal) {
    struct Case { const char* name; std::string typed; bool refused; bool sends; std::string shownAfter; };
    // An empty name and the present name both close the rename screen without a request. A refused
    // name is sent all the same, and the shown name ends up as the old one.
    for (const auto& c : {
             Case{"empty", "", false, false, "Station 17"},
             Case{"unchanged", "Station 17", false, false, "Station 17"},
             Case{"new", "Evening", false, true, "Evening"},
             Case{"refused", "Evening", true, true, "Station 17"},
         }) {
        SCOPED_TRACE(c.name);
        // A new station object for each case, so a name accepted in one case isn't the starting
        // name of the next.
        ASSERT_NO_FATAL_FAILURE(pushAndLoad(settingsStation(false, true, false), false));
        markJournal();
        if (c.refused) pf::RadioServiceStandIn::shared().scriptOutcome("RadioUpdateStationRequest", V::dictionary({{"status", 3}, {"errorCode", 1}}));
        focus(0, 0);
        ui().press(kGXRemoteSelectButton);
        ui().settle();
        GXTextEntryController* entry = screen->stationNameController();
        ASSERT_TRUE(entry);
        ASSERT_EQ(ui().stack().peekController(), entry);
        EXPECT_EQ(entry->editor()->textLengthLimit(), 50);
        entry->textField()->setString(c.typed);
        // Called directly in place of the key press that ends typing. It has to close the rename
        // screen in each case, whether or not a request follows.
        screen->textDidEndEditing(*entry->textField());
        ui().settle();
        EXPECT_EQ(ui().stack().peekController(), screen.get());
        EXPECT_FALSE(screen->stationNameController());
        if (c.sends) {
            ASSERT_TRUE(spinUntil([&] { return !sent("RadioUpdateStationRequest").empty(); }));
            EXPECT_EQ(sent("RadioUpdateStationRequest")[0]["name"].stringValue(), c.typed);
        }
        // A wait and not a plain check, because the old name can only come back once the service's
        // refusal has arrived.
        ASSERT_TRUE(spinUntil([&] { return screen->stationName() == c.shownAfter; }));
        ui().settle();
        if (!c.sends) {
            EXPECT_TRUE(sent("RadioUpdateStationRequest").empty());
        }
        auto* row = dynamic_cast<GXMenuItem*>(list().visibleRowAtIndexPath(*pf::IndexPath::make(0, 0)));
        ASSERT_TRUE(row);
        EXPECT_EQ(row->rightJustifiedText(), c.shownAfter);
        ui().stack().popController();
        ui().settle();
    }
}

TEST_F(KRXRadioStationSettings, AFailedOrStaleLoadKeepsTheListsAndTheWaitPromptComesAfterOneAndAHalfSeconds) {
    storeLikes(V::array({likeItem(501, "Liked")}), V::array({likeItem(601, "Banned")}));
    // The answer is held back for 3 seconds, long enough for the wait prompt to appear first. At
    // 1.4 seconds it must not be there, at 1.6 it must, and at 4.6 the answer is due.
    pf::RadioServiceStandIn::shared().scriptOutcome("RadioGetLikesRequest", V::dictionary({{"delay", 3}}));
    ASSERT_NO_FATAL_FAILURE(push(settingsStation(true, false, false)));
    ui().advance(1.4);
    EXPECT_FALSE(dynamic_cast<GXWaitPromptControl*>(screen->view()));
    ui().advance(0.2);
    auto* prompt = dynamic_cast<GXWaitPromptControl*>(screen->view());
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->promptText(), "LoadingDataFromZelto");
    ui().advance(3);
    ASSERT_TRUE(spinUntil([&] { return !screen->stationLikesBans().isNull(); }));
    EXPECT_EQ(*screen->listNumberOfRowsInSection(list(), 1), 2);

    // A search result's seed is added; the lists come back a second after, and here that load fails.
    markJournal();
    // Section 2 is the never-play list. It holds one banned item, so its add row is row 1, and the
    // search opened from it has to know which list it is for.
    ASSERT_TRUE(screen->listDidSelectItemAtIndexPath(list(), pf::IndexPath::make(2, 1).get()));
    ui().settle();
    auto search = pf::dynamicCast<KRXRadioCreateStationController>(pf::Ref<GXController>(ui().stack().peekController()));
    ASSERT_TRUE(search);
    EXPECT_EQ(search->searchType(), KRXRadioCreateStationController::kSearchTypeNeverPlay);
    EXPECT_TRUE(search->excludeStationsFromResults());
    auto result = radiotest::stationWithArtwork("", V::dictionary({{kKRXDataPropertyStationSeeds, V::array({V::dictionary({{"id", 777}, {"type", 2}})})}}));
    // The first seed's id and type move to the keys the lists use, and the entry is marked as a
    // seed. A station without seeds gives null and not an empty dictionary.
    EXPECT_EQ(Screen::seedTrackFromStationDict(result),
              V::dictionary({{kKRXDataPropertyID, 777}, {kKRXDataPropertyStationItemType, 2}, {kKRXDataPropertyStationItemIsSeed, true}}));
    EXPECT_TRUE(Screen::seedTrackFromStationDict(radiotest::stationWithArtwork("")).isNull());
    // Scripted before the selection is made, because the reload follows the change without a
    // further step by the test.
    pf::RadioServiceStandIn::shared().scriptOutcome("RadioGetLikesRequest", V::dictionary({{"status", 3}, {"errorCode", 1}}));
    ASSERT_TRUE(search->selectionHandler());
    search->selectionHandler()(result);
    ui().runUntilIdle();
    // Back on this screen, waiting while the change goes out.
    EXPECT_EQ(ui().stack().peekController(), screen.get());
    EXPECT_TRUE(dynamic_cast<GXWaitPromptControl*>(screen->view()));
    ASSERT_TRUE(spinUntil([&] { return !sent("RadioLikeRequest").empty(); }));
    EXPECT_EQ(sent("RadioLikeRequest")[0]["itemID"].intValue(), 777);
    // The seed is sent with status -1, which is how an entry for the never-play list goes out;
    // removing an item sends 0.
    EXPECT_EQ(sent("RadioLikeRequest")[0]["likeStatus"].intValue(), -1);
    // The lists are asked for a second after the change and not along with it. The mark set before
    // the search keeps the screen's first load out of this count.
    EXPECT_TRUE(sent("RadioGetLikesRequest").empty());
    ui().advance(1.1);
    ASSERT_TRUE(spinUntil([&] { return !sent("RadioGetLikesRequest").empty() && screen->view() == screen->mediaMenuView(); }));
    // The failed load left the lists as they were.
    EXPECT_EQ(*screen->listNumberOfRowsInSection(list(), 1), 2);
    EXPECT_EQ(*screen->listNumberOfRowsInSection(list(), 2), 2);
}

TEST_F(KRXRadioStationSettings, TheDeleteRowAsksFirstAndOnlyAConfirmedDeletionRemovesTheScreen) {
    auto source = KRXRadioStationsDataSource::stationsDataSourceWithObserver();
    // The source is shared and may already be loaded from connecting, in which case a reload would
    // only add a wait.
    if (source->status() != KRXRadioStationsDataSource::kStatusLoaded) source->reloadData();
    ASSERT_TRUE(spinUntil([&] { return source->status() == KRXRadioStationsDataSource::kStatusLoaded; }));
    struct Case { const char* name; bool confirm; };
    // Cancelling comes first and leaves the station in place, so the second case has one to
    // delete.
    for (const auto& c : {Case{"cancelled", false}, Case{"confirmed", true}}) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(source->personalStations()->empty());
        pf::Ref<KRXDataCollection> mine = source->personalStations()->front();
        ASSERT_NO_FATAL_FAILURE(pushAndLoad(mine, false));
        markJournal();
        // The delete section is the last one, but its number depends on whether the station has
        // list sections, so it is worked out from the count.
        int32_t deleteSection = *screen->numberOfSectionsInList(list()) - 1;
        focus(deleteSection, 0);
        ui().press(kGXRemoteSelectButton);
        ui().settle();
        ASSERT_TRUE(dialogUp(KRXRadioUtilites::kDeletionConfirmationDialogIdentifier));
        EXPECT_TRUE(sent("RadioDeleteStationRequest").empty()) << "nothing goes before the answer";
        // The dialog opens with cancel focused: pressing select straight away declines, and
        // confirming takes one step down first.
        if (c.confirm) ui().press(kGXRemoteDownButton);
        ui().press(kGXRemotePlayPauseSelectButton);
        ui().settle();
        EXPECT_FALSE(dialogUp(KRXRadioUtilites::kDeletionConfirmationDialogIdentifier));
        if (c.confirm) {
            ASSERT_TRUE(spinUntil([&] { return sent("RadioDeleteStationRequest").size() == 1u; }));
            // The screen goes by itself once the deletion has been carried out; the loop below
            // makes sure it isn't merely covered by another controller.
            ASSERT_TRUE(spinUntil([&] { return ui().stack().peekController() != screen.get(); }));
            for (const auto& controller : ui().stack().controllers()) EXPECT_NE(controller.get(), screen.get());
        } else {
            EXPECT_TRUE(sent("RadioDeleteStationRequest").empty());
            EXPECT_EQ(ui().stack().peekController(), screen.get());
            ui().stack().popController();
            ui().settle();
        }
    }
}

TEST_F(KRXRadioStationSettings, DeletingTheStationElsewhereRemovesThisScreenAndItsRenameScreen) {
    auto source = KRXRadioStationsDataSource::stationsDataSourceWithObserver();
    if (source->status() != KRXRadioStationsDataSource::kStatusLoaded) source->reloadData();
    ASSERT_TRUE(spinUntil([&] { return source->status() == KRXRadioStationsDataSource::kStatusLoaded; }));
    ASSERT_FALSE(source->personalStations()->empty());
    pf::Ref<KRXDataCollection> mine = source->personalStations()->front();
    ASSERT_NO_FATAL_FAILURE(push(mine));
    ui().settle();
    // Opened by hand: the station of the service may not allow renaming.
    auto entry = GXTextEntryController::initWithTextEntryStyle(5);
    // The rename screen now lies on top, so removing the edit screen means taking it out from
    // under another controller and not just popping the top one.
    ui().stack().pushController(entry);
    ui().settle();
    size_t before = ui().stack().controllers().size();
    KRXRadioStationsDataSource::deletePersonalStation(mine);
    // Fewer controllers than before shows that the removal has begun; the check after settling is
    // the one that names the edit screen.
    ASSERT_TRUE(spinUntil([&] { return ui().stack().controllers().size() < before; }));
    ui().settle();
    for (const auto& controller : ui().stack().controllers()) EXPECT_NE(controller.get(), screen.get());
}

TEST_F(KRXRadioStationSettings, TheRenameScreenRemembersFiveNamesAndABoxThatKeptTwentyKeepsItsNewestFive) {
    auto history = GXTextEntryHistory::sharedInstance();
    // The shared history opens the file of this test's root, and the next test its own.
    struct Reopen {
        // Holds its own reference and reopens the history when the test ends. As a destructor it
        // also runs when a failed assertion leaves the test early, which a line at the end would
        // not.
        pf::Ref<GXTextEntryHistory> history;
        ~Reopen() { history->reopenForTesting(); }
    } reopen{history};
    const std::vector<std::string> client{Screen::kNameHistoryClient}, behavior{Screen::kNameHistoryBehavior};
    auto remembered = [&] {
        auto answer = history->historyForClients(client, behavior);
        // No answer is treated as an empty list, so a box without a history compares equal to an
        // empty list of names.
        return answer ? *answer : std::vector<std::string>();
    };
    // Counts down, to match the order in which the history returns names. When from is above to
    // the list is empty, which the new box relies on with names(1, 0).
    auto names = [](int from, int to) {  // newest first
        std::vector<std::string> list;
        for (int i = to; i >= from; --i) list.push_back("Name " + std::to_string(i));
        return list;
    };
    struct Case { const char* name; int keptBefore; };
    for (const auto& c : {Case{"a new box", 0}, Case{"a box whose screen kept twenty names", 8}}) {
        SCOPED_TRACE(c.name);
        (void)pf::removeItem(GXTextEntryHistory::storeFilePath());
        // Reopening after the file is removed makes the shared history forget what it holds in
        // memory, so the second case doesn't begin with names from the first.
        history->reopenForTesting();
        if (c.keptBefore > 0) {
            // Registered as the screen did before, with 0 for the largest bound.
            history->registerClientWithTextEntryBehaviorsMaxItemsPerBehavior(client[0], behavior, 0);
            for (int i = 1; i <= c.keptBefore; ++i) history->setHistoryItem("Name " + std::to_string(i), client, behavior);
            // Eight names are kept under the old registration, more than the five the screen
            // allows; without this the check below would have nothing to trim.
            ASSERT_EQ(remembered(), names(1, c.keptBefore));
        }
        ASSERT_NO_FATAL_FAILURE(pushAndLoad(settingsStation(false, true, false), false));
        // Opening the edit screen is enough to cut the list; nothing has been renamed yet. With
        // eight names kept the range starts at 8 - 4 = 4, so names 4 to 8 stay. With none it is
        // names(1, 0), which is empty.
        EXPECT_EQ(remembered(), names(std::max(1, c.keptBefore - 4), c.keptBefore)) << "the newest within the bound";
        focus(0, 0);
        ui().press(kGXRemoteSelectButton);
        ui().settle();
        GXTextEntryController* entry = screen->stationNameController();
        ASSERT_TRUE(entry);
        const int first = c.keptBefore + 1;
        for (int i = first; i < first + 7; ++i) {
            entry->textField()->setString("Name " + std::to_string(i));
            // Saving without ending the editing leaves the rename screen open, so one visit can
            // add all seven names.
            entry->editor()->saveTextEntryHistory();
        }
        // Of seven new names the last five stay. After eight old ones these are 9 to 15, and 11 to
        // 15 remain; in a new box 1 to 7, and 3 to 7 remain.
        EXPECT_EQ(remembered(), names(first + 2, first + 6));
        while (ui().stack().controllers().size() > 1) ui().stack().popController();
        ui().settle();
    }
}

TEST_F(KRXRadioStationSettings, AFailedReloadOfTheStationsOrALostConnectionKeepsTheScreenAndTheNameBeingTyped) {
    // The user's own stations can be renamed, and need no likes loaded; the client reads them
    // when it connects.
    rig->client->disconnect();
    pf::RadioServiceStandIn::shared().editFixture([](V& fixture) {
        V renamable = V::array();
        // The changed stations are gathered in a new array, which then replaces the list in the
        // fixture as a whole.
        for (V station : fixture["stations"].arrayValue()) {
            station.setObjectForKey(V::array({"name"}), "editableFields");
            station.setObjectForKey(false, "likesEnabled");
            renamable.append(station);
        }
        fixture.setObjectForKey(renamable, "stations");
    });
    ASSERT_NO_FATAL_FAILURE(rig->connect());
    auto source = KRXRadioStationsDataSource::stationsDataSourceWithObserver();
    source->reloadData();
    // A query still under way could finish later and change the status in the middle of the test,
    // so the wait covers that as well as the loaded status.
    ASSERT_TRUE(spinUntil([&] { return source->status() == KRXRadioStationsDataSource::kStatusLoaded && !source->pendingQuery(); }));
    ASSERT_TRUE(source->personalStations() && !source->personalStations()->empty());
    pf::Ref<KRXDataCollection> mine = source->personalStations()->front();
    ASSERT_NO_FATAL_FAILURE(pushAndLoad(mine, false));
    focus(0, 0);
    ui().press(kGXRemoteSelectButton);
    ui().settle();
    // Held by reference, so the comparisons below stay valid even if the screen were to drop the
    // controller.
    pf::Ref<GXTextEntryController> entry(screen->stationNameController());
    ASSERT_TRUE(entry);
    entry->textField()->setString("Late Nig");

    struct Case { const char* name; std::function<bool()> cause; };
    for (const auto& c : {
             Case{"the stations fail to load again",
                  [&] {
                      // What the shared list publishes when a load fails: no lists, then the status.
                      source->_updateWithStationsStatus(V(), KRXRadioStationsDataSource::kStatusFailed);
                      return source->status() == KRXRadioStationsDataSource::kStatusFailed;
                  }},
             Case{"the radio client disconnects",
                  [&] {
                      rig->client->disconnect();
                      return spinUntil([&] { return source->status() == KRXRadioStationsDataSource::kStatusIdle; });
                  }},
         }) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.cause());
        // In both cases the source has no list at all, which is different from a list without this
        // station. The screen may take only the latter as a deletion; confusing the two would
        // close it and lose the half-typed name.
        EXPECT_FALSE(source->personalStations());
        ui().settle();
        EXPECT_EQ(ui().stack().peekController(), entry.get());
        EXPECT_EQ(screen->stationNameController(), entry.get());
        // That the same controller is on top would not be enough: the text typed so far has to be
        // in its field as well.
        EXPECT_EQ(entry->textField()->stringValue(), "Late Nig");
        bool onStack = false;
        for (const auto& controller : ui().stack().controllers()) onStack |= controller.get() == screen.get();
        EXPECT_TRUE(onStack);
    }

    // Back and loaded, the list names the station; once it is deleted, both screens go.
    ASSERT_NO_FATAL_FAILURE(rig->connect());
    ASSERT_TRUE(spinUntil([&] { return source->status() == KRXRadioStationsDataSource::kStatusLoaded && !source->pendingQuery(); }));
    ui().settle();
    EXPECT_EQ(ui().stack().peekController(), entry.get());
    // The counterpart to the cases above. With the list back, the station's absence from it does
    // mean a deletion, so the edit screen and the rename screen both go and one controller, the
    // root, remains.
    KRXRadioStationsDataSource::deletePersonalStation(mine);
    ASSERT_TRUE(spinUntil([&] { return ui().stack().controllers().size() == 1u; }));
}

}  // namespace
