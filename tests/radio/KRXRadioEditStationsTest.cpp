#include "radio/screens/KRXRadioEditViewController.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Animation.h"
#include "platform/radio/RadioModel.h"
#include "platform/radio/RadioRecords.h"
#include "platform/radio/RadioServiceStandIn.h"
#include "platform/services/KRXDataProperties.h"
#include "radio/screens/KRXRadioNavigationBarController.h"
#include "radio/screens/KRXRadioScreens.h"
#include "radio/screens/KRXRadioStationEditController.h"
#include "radio/screens/KRXRadioSubScreens.h"
#include "radio/service/KRXRadioMetricsController.h"
#include "radio/service/KRXRadioScreensInterface.h"
#include "radio/service/KRXRadioStationsDataSource.h"
#include "settings/store/KRXSettingsFacade.h"
#include "tests/radio/RadioUtilitesTestSupport.h"
#include "ui/controls/GXAlertControl.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/widgets/KRXActionButtonMenuItem.h"
#include "ui/widgets/KRXNavigationBarController.h"
#include "ui/widgets/KRXImagePreviewView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using V = pf::Value;
using Screen = KRXRadioEditViewController;
using Stations = KRXRadioStationsDataSource::Stations;

class EditMetrics final : public pf::Object, public KRXRadioMetricsController {
public:
    void reportViewedEditStationsPage() override { ++viewed; }
    static inline int viewed = 0;
};

// The Edit tab over the stand-in's stations 17, 18 and 19.
class KRXRadioEditStations : public radiotest::RadioUtilitesTest {
protected:
    void SetUp() override {
        EditMetrics::viewed = 0;
        KRXRadioMetricsController::setMaker([] { return pf::IRef<KRXRadioMetricsController>(pf::make<EditMetrics>()); });
        radiotest::RadioUtilitesTest::SetUp();
        KRXSettingsFacade::sharedInstance()->setExplicitRadioContentAllowed(false);
        KRXRadioScreensInstall();
        ASSERT_NO_FATAL_FAILURE(rig->connect());
        source = KRXRadioStationsDataSource::stationsDataSourceWithObserver();
        if (source->status() != KRXRadioStationsDataSource::kStatusLoaded) source->reloadData();
        ASSERT_TRUE(spinUntil([&] { return source->status() == KRXRadioStationsDataSource::kStatusLoaded; }));
        ASSERT_EQ(source->personalStations()->size(), 3u);
    }
    void TearDown() override {
        while (ui().stack().controllers().size() > 1) ui().stack().popController();
        ui().settle();
        screen = nullptr;
        source = nullptr;
        radiotest::uninstallRadioScreens();
        radiotest::RadioUtilitesTest::TearDown();
        KRXRadioMetricsController::setMaker(nullptr);
    }
    void push() {
        screen = pf::dynamicCast<Screen>(KRXRadioSubScreens::makeEditController());
        ASSERT_TRUE(screen) << "the Edit tab is this screen";
        ui().pushController(screen);
        ui().settle();
        ASSERT_EQ(screen->view(), screen->mediaMenuView());
    }
    GXListView& list() { return *screen->mediaMenuView()->list(); }
    KRXActionButtonMenuItem* stationRow(int32_t row) {
        return dynamic_cast<KRXActionButtonMenuItem*>(list().visibleRowAtIndexPath(*pf::IndexPath::make(1, row)));
    }
    std::string explicitText() {
        auto* row = dynamic_cast<GXMenuItem*>(list().visibleRowAtIndexPath(*pf::IndexPath::make(0, 0)));
        return row ? row->rightJustifiedText() : std::string("(none)");
    }
    void focus(int32_t section, int32_t row) {
        list().selectRowAtIndexPath(*pf::IndexPath::make(section, row));
        ui().settle();
    }
    // Every station of the model holds a cached track.
    void cacheATrackOnEveryStation() {
        auto track = RadioTrack::trackWithDictionary(V::dictionary({{"storeID", 4242}, {"title", "T"}, {"duration", 200}}));
        for (const auto& station : RadioModel::sharedModel()->stations())
            station->setTrackPlaybackDescriptorQueue({RadioTrackPlaybackDescriptor::initWithTrack(*track)});
    }
    size_t stationsWithCachedTracks() {
        size_t count = 0;
        for (const auto& station : RadioModel::sharedModel()->stations()) count += station->trackPlaybackDescriptorQueue().empty() ? 0 : 1;
        return count;
    }

    pf::Ref<KRXRadioStationsDataSource> source;
    pf::Ref<Screen> screen;
};

TEST_F(KRXRadioEditStations, TheListHoldsTheExplicitRowWhenAllowedThenTheStations) {
    auto parental = GXParentalControlManager::sharedInstance();
    (void)parental->setPin(std::string("1234"));  // parental controls switch on only with a passcode
    struct Case {
        const char* name;
        bool stations;
        int32_t parentalMode;     // -1: parental controls off
        bool serviceHidesToggle;
        std::vector<int32_t> rows;
    };
    for (const auto& c : {
             Case{"stations", true, -1, false, {1, 3}},
             Case{"no stations", false, -1, false, {1}},
             Case{"parental mode 0 leaves the switch", true, 0, false, {1, 3}},
             Case{"parental controls decide", true, 2, false, {0, 3}},
             Case{"parental controls decide, no stations", false, 1, false, {0}},
             Case{"the service hides the switch", true, -1, true, {0, 3}},
         }) {
        SCOPED_TRACE(c.name);
        parental->setAccessControlEnabled(c.parentalMode >= 0);
        parental->setExplicitAccessModeForMediaType(std::max(c.parentalMode, 0), *GXMediaType::song());
        V radio = V::dictionary({{"base-url", "https://r.test/"}});
        if (c.serviceHidesToggle) radio.setObjectForKey(0, "show-explicit-toggle");
        ASSERT_NO_FATAL_FAILURE(rig->loadBag(V::dictionary({{"radio", radio}})));
        std::optional<Stations> kept = source->personalStations();
        if (!c.stations) source->setPersonalStations(Stations{});
        ASSERT_NO_FATAL_FAILURE(push());
        EXPECT_EQ(screen->showsExplicitRow(), c.rows[0] == 1);
        ASSERT_EQ(*screen->numberOfSectionsInList(list()), int32_t(c.rows.size()));
        for (int32_t section = 0; section < int32_t(c.rows.size()); ++section)
            EXPECT_EQ(*screen->listNumberOfRowsInSection(list(), section), c.rows[size_t(section)]) << section;
        EXPECT_FALSE(*screen->listSectionHeaderForSection(list(), 0));
        if (c.stations) {
            auto divider = pf::dynamicCast<GXHorizontalDividerControl>(*screen->listSectionHeaderForSection(list(), 1));
            ASSERT_TRUE(divider);
            EXPECT_EQ(divider->label(), "RadioPersonalizedStationsTitle");
            // A remembered explicit row that is hidden now does not lead the focus onto a station.
            auto explicitPath = *screen->listIndexPathForItemID(list(), Screen::kExplicitItemIdentifier);
            EXPECT_EQ(bool(explicitPath), c.rows[0] == 1);
        }
        ui().stack().popController();
        ui().settle();
        if (!c.stations) source->setPersonalStations(kept);
    }
}

TEST_F(KRXRadioEditStations, TheRadioRootsEditTabIsThisScreen) {
    auto root = pf::dynamicCast<KRXRadioNavigationBarController>(KRXRadioScreensInterface::shared()->makeNavigationRoot());
    ASSERT_TRUE(root);
    ui().stack().pushController(root);
    ui().settle();
    auto edit = pf::dynamicCast<Screen>(pf::Ref<GXController>(root->editViewController()));
    ASSERT_TRUE(edit);
    root->navigationBarController()->setSelectedViewController(edit);
    ui().settle();
    EXPECT_EQ(edit->view(), edit->mediaMenuView());
    EXPECT_EQ(*edit->listNumberOfRowsInSection(*edit->mediaMenuView()->list(), 1), 3);
}

TEST_F(KRXRadioEditStations, RowsShowTheStationsWithTheirIdentifiersAndOpenTheirSettings) {
    ASSERT_NO_FATAL_FAILURE(push());
    EXPECT_EQ(screen->title(), "RadioEditStations");
    EXPECT_EQ(screen->identifier(), "RadioEditStations");
    EXPECT_EQ(list().identifier(), Screen::kListIdentifier);
    EXPECT_EQ(EditMetrics::viewed, 1);
    EXPECT_FLOAT_EQ(*screen->listHeightForItemAtIndexPath(list(), *pf::IndexPath::make(1, 0)), GXScaleHeightToScreen(75));
    EXPECT_FLOAT_EQ(*screen->listHeightForItemAtIndexPath(list(), *pf::IndexPath::make(0, 0)), GXScaleHeightToScreen(75));

    struct Case { int32_t row; std::string name; std::string itemID; };
    for (const auto& c : {Case{0, "Seventeen", "17"}, Case{1, "Eighteen", "18"}, Case{2, "Nineteen", "19"}}) {
        SCOPED_TRACE(c.name);
        KRXActionButtonMenuItem* row = stationRow(c.row);
        ASSERT_TRUE(row && row->menuItem() && row->actionButton());
        EXPECT_EQ(row->menuItem()->text(), c.name);
        EXPECT_TRUE(row->menuItem()->accessories().count(1));
        EXPECT_EQ(row->actionButton()->accessibilityLabel(), "RadioStationDeleteButton");
        EXPECT_EQ(*screen->listItemIDForIndexPath(list(), *pf::IndexPath::make(1, c.row)), c.itemID);
        auto path = *screen->listIndexPathForItemID(list(), c.itemID);
        ASSERT_TRUE(path);
        EXPECT_EQ(path->section(), 1);
        EXPECT_EQ(path->row(), c.row);
    }
    EXPECT_EQ(*screen->listItemIDForIndexPath(list(), *pf::IndexPath::make(0, 0)), Screen::kExplicitItemIdentifier);
    EXPECT_FALSE(*screen->listIndexPathForItemID(list(), "99"));
    EXPECT_FALSE(*screen->listIndexPathForItemID(list(), ""));

    // The explicit row's pane explains the switch; a station's shows the station.
    focus(0, 0);
    EXPECT_TRUE(dynamic_cast<KRXImagePreviewView*>(screen->mediaMenuView()->preview()));
    focus(1, 1);
    EXPECT_FALSE(dynamic_cast<KRXImagePreviewView*>(screen->mediaMenuView()->preview()));
    EXPECT_TRUE(screen->mediaMenuView()->preview());

    // Select on the row itself (not its trash can) opens the station's settings.
    ui().press(kGXRemoteSelectButton);
    ui().settle();
    auto settings = pf::dynamicCast<KRXRadioStationEditController>(pf::Ref<GXController>(ui().stack().peekController()));
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->stationName(), "Eighteen");
    EXPECT_FALSE(anyRadioDialogUp());
}

TEST_F(KRXRadioEditStations, TheTrashCanShowsOnTheFocusedRowAndDeletesAfterAConfirmation) {
    ASSERT_NO_FATAL_FAILURE(push());
    ASSERT_TRUE(stationRow(0) && stationRow(1));
    // The fade runs while the row takes the focus.
    list().selectRowAtIndexPath(*pf::IndexPath::make(1, 0));
    for (int step = 0; step < 100 && stationRow(0)->actionButton()->alpha() != 1; ++step) ui().advance(0.02);
    EXPECT_EQ(stationRow(0)->actionButton()->alpha(), 1);
    pf::Animation* fade = stationRow(0)->actionButton()->animationForKey("fadeIn");
    ASSERT_TRUE(fade);
    EXPECT_DOUBLE_EQ(fade->duration(), Screen::kTrashCanFadeDuration);
    ui().settle();
    EXPECT_EQ(stationRow(0)->actionButton()->alpha(), 1);
    EXPECT_EQ(stationRow(1)->actionButton()->alpha(), 0);
    focus(1, 1);
    EXPECT_EQ(stationRow(0)->actionButton()->alpha(), 0);
    EXPECT_FALSE(stationRow(0)->actionButton()->animationForKey("fadeIn"));
    EXPECT_EQ(stationRow(1)->actionButton()->alpha(), 1);
    focus(0, 0);
    EXPECT_EQ(stationRow(1)->actionButton()->alpha(), 0);

    struct Case { const char* name; bool confirm; size_t stationsAfter; };
    for (const auto& c : {Case{"cancelled", false, 3u}, Case{"confirmed", true, 2u}}) {
        SCOPED_TRACE(c.name);
        focus(1, 1);
        ui().press(kGXRemoteRightButton);
        ui().settle();
        ASSERT_EQ(stationRow(1)->activeControl(), stationRow(1)->actionButton());
        ui().press(kGXRemoteSelectButton);
        ui().settle();
        ASSERT_TRUE(dialogUp(KRXRadioUtilites::kDeletionConfirmationDialogIdentifier));
        // Nothing goes before the answer.
        EXPECT_TRUE(radiotest::requestsOf("RadioDeleteStationRequest").empty());
        if (c.confirm) ui().press(kGXRemoteDownButton);
        ui().press(kGXRemotePlayPauseSelectButton);
        ui().settle();
        EXPECT_FALSE(dialogUp(KRXRadioUtilites::kDeletionConfirmationDialogIdentifier));
        if (c.confirm) {
            ASSERT_TRUE(spinUntil([&] { return radiotest::requestsOf("RadioDeleteStationRequest").size() == 1u; }));
        }
        ASSERT_TRUE(spinUntil([&] { return *screen->listNumberOfRowsInSection(list(), 1) == int32_t(c.stationsAfter); }));
        EXPECT_EQ(ui().stack().peekController(), screen.get());
    }
    EXPECT_EQ(stationRow(1)->menuItem()->text(), "Nineteen");
}

TEST_F(KRXRadioEditStations, AfterTheStationsChangeTheFocusStaysOnTheSameRow) {
    struct Case { const char* name; int32_t section, row; int64_t removed; int32_t rowAfter; };
    for (const auto& c : {
             Case{"a station after the removed one", 1, 1, 17, 0},
             Case{"a station before the removed one", 1, 0, 19, 0},
             Case{"the explicit row", 0, 0, 18, 0},
         }) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(spinUntil([&] { return source->status() == KRXRadioStationsDataSource::kStatusLoaded; }));
        std::optional<Stations> kept = source->personalStations();
        ASSERT_NO_FATAL_FAILURE(push());
        focus(c.section, c.row);
        std::string focusedID = *screen->listItemIDForIndexPath(list(), *list().selectedIndexPath());
        Stations fewer;
        for (const auto& station : *kept)
            if (station->valueForProperty(kKRXDataPropertyID).intValue() != c.removed) fewer.push_back(station);
        source->_willChangeStations();
        source->setPersonalStations(fewer);
        source->_didChangeStations();
        ui().settle();
        EXPECT_EQ(*screen->listNumberOfRowsInSection(list(), 1), 2);
        pf::Ref<pf::IndexPath> selected = list().selectedIndexPath();
        ASSERT_TRUE(selected);
        EXPECT_EQ(selected->section(), c.section);
        EXPECT_EQ(selected->row(), c.rowAfter);
        EXPECT_EQ(*screen->listItemIDForIndexPath(list(), *selected), focusedID);
        ui().stack().popController();
        ui().settle();
        source->setPersonalStations(kept);
    }
}

TEST_F(KRXRadioEditStations, TheExplicitSwitchDropsCachedTracksOnlyWhenItReallyChanged) {
    struct Case { const char* name; int toggles; bool leave; bool purged; };
    for (const auto& c : {
             Case{"once, then fifteen seconds", 1, false, true},
             Case{"twice within fifteen seconds", 2, false, false},
             Case{"once, then left at once", 1, true, true},
             Case{"three times, then left", 3, true, true},
         }) {
        SCOPED_TRACE(c.name);
        bool before = KRXSettingsFacade::sharedInstance()->isExplicitRadioContentAllowed();
        ASSERT_NO_FATAL_FAILURE(push());
        cacheATrackOnEveryStation();
        ASSERT_EQ(stationsWithCachedTracks(), 3u);
        focus(0, 0);
        for (int toggle = 0; toggle < c.toggles; ++toggle) {
            ui().press(kGXRemoteSelectButton);
            ui().settle();
            bool now = toggle % 2 == 0 ? !before : before;
            EXPECT_EQ(KRXSettingsFacade::sharedInstance()->isExplicitRadioContentAllowed(), now) << toggle;
            EXPECT_EQ(explicitText(), now ? "RadioExplicitContentEnabled" : "RadioExplicitContentDisabled") << toggle;
        }
        EXPECT_TRUE(screen->hasExplicitSettingTimer());
        if (c.leave) {
            ui().stack().popController();
        } else {
            ui().advance(14.8);
            EXPECT_EQ(stationsWithCachedTracks(), 3u) << "not before the fifteen seconds";
            ui().advance(0.3);
        }
        ui().settle();
        EXPECT_FALSE(screen->hasExplicitSettingTimer());
        EXPECT_EQ(stationsWithCachedTracks(), c.purged ? 0u : 3u);
        EXPECT_EQ(screen->lastExplicitContentSetting(), KRXSettingsFacade::sharedInstance()->isExplicitRadioContentAllowed());
        if (!c.leave) ui().stack().popController();
        ui().settle();
    }

    // A change made elsewhere shows in the row when its notice comes.
    ASSERT_NO_FATAL_FAILURE(push());
    bool allowed = KRXSettingsFacade::sharedInstance()->isExplicitRadioContentAllowed();
    KRXSettingsFacade::sharedInstance()->setExplicitRadioContentAllowed(!allowed);
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject("RadioExplicitContentAllowed", nullptr);
    ui().settle();
    EXPECT_EQ(explicitText(), !allowed ? "RadioExplicitContentEnabled" : "RadioExplicitContentDisabled");
}

TEST_F(KRXRadioEditStations, TheViewFollowsTheLoadAndComingBackRetriesAFailedOne) {
    // Still loading when pushed: nothing for a second and a half, then the wait prompt.
    source->setStatus(KRXRadioStationsDataSource::kStatusLoading);
    screen = pf::make<Screen>();
    ui().pushController(screen);
    ui().runUntilIdle();
    ui().advance(1.4);
    EXPECT_FALSE(dynamic_cast<GXWaitPromptControl*>(screen->view()));
    ui().advance(0.2);
    auto* prompt = dynamic_cast<GXWaitPromptControl*>(screen->view());
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->promptText(), "LoadingDataFromZelto");
    source->reloadData();
    ASSERT_TRUE(spinUntil([&] { return screen->view() == screen->mediaMenuView(); }));

    // A failed load shows the alert; coming back to the screen loads again.
    source->setStatus(KRXRadioStationsDataSource::kStatusFailed);
    ui().settle();
    auto* alert = dynamic_cast<GXAlertControl*>(screen->view());
    ASSERT_TRUE(alert);
    int viewed = EditMetrics::viewed;
    ui().pushController(pf::make<GXController>());
    ui().settle();
    ui().stack().popController();
    ui().runUntilIdle();
    EXPECT_EQ(EditMetrics::viewed, viewed + 1);
    EXPECT_NE(source->status(), KRXRadioStationsDataSource::kStatusFailed);
    EXPECT_TRUE(screen->hasSpinnerTimer() || screen->view() == screen->mediaMenuView());
    ASSERT_TRUE(spinUntil([&] { return screen->view() == screen->mediaMenuView(); }));
    EXPECT_FALSE(screen->hasSpinnerTimer());
}

}  // namespace
