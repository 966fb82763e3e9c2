#include "radio/screens/KRXRadioAddController.h"

#include "platform/radio/RadioServiceStandIn.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXImage.h"
#include "radio/screens/KRXRadioCreateStationController.h"
#include "radio/screens/KRXRadioScreens.h"
#include "radio/screens/KRXRadioStoreGenreController.h"
#include "radio/screens/KRXRadioSubScreens.h"
#include "radio/service/KRXRadioMetricsController.h"
#include "tests/radio/RadioUtilitesTestSupport.h"
#include "ui/controls/GXAlertControl.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/widgets/KRXImagePreviewView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using V = pf::Value;

class AddMetrics final : public pf::Object, public KRXRadioMetricsController {
public:
    void reportViewedAddStationPage() override { ++viewed; }
    // Static because the maker hands out a new object on each call, so a test holds no instance to
    // ask; SetUp zeroes it for each test.
    static inline int viewed = 0;
};

// The station hash is derived from the id, so genre(7, "Jazz") carries "g7".
V genre(int64_t id, const std::string& name) {
    return V::dictionary({{"id", id}, {"name", name}, {"station-dict", V::dictionary({{"station-hash", "g" + std::to_string(id)}})}});
}

class KRXRadioAddStation : public radiotest::RadioUtilitesTest {
protected:
    void SetUp() override {
        AddMetrics::viewed = 0;
        // The counting maker goes in before any screen is made, so a report sent during the push
        // is counted too.
        KRXRadioMetricsController::setMaker([] { return pf::IRef<KRXRadioMetricsController>(pf::make<AddMetrics>()); });
        radiotest::RadioUtilitesTest::SetUp();
        KRXRadioScreensInstall();
        ASSERT_NO_FATAL_FAILURE(rig->connect());
    }
    // Undoes SetUp from the top down: the pushed screens go first, leaving the bottom controller,
    // and the reference is dropped while the rig still stands. The metrics maker is cleared last.
    void TearDown() override {
        while (ui().stack().controllers().size() > 1) ui().stack().popController();
        ui().settle();
        screen = nullptr;
        radiotest::uninstallRadioScreens();
        radiotest::RadioUtilitesTest::TearDown();
        KRXRadioMetricsController::setMaker(nullptr);
    }
    // Replaces the node under key "0" of the genre tree. Its grouped-children value is an array of
    // arrays, one inner array for each group. The changed genres value is written back into the
    // fixture, so the edit does not rest on the lookup giving a shared value.
    void groups(V list) {
        pf::RadioServiceStandIn::shared().editFixture([&](V& fixture) {
            V genres = fixture["genres"];
            genres.setObjectForKey(V::dictionary({{"name", "Genres"}, {"grouped-children", list}}), "0");
            fixture.setObjectForKey(genres, "genres");
        });
    }
    // Runs only the work that is ready and does not wait for a delayed answer, so a test can look
    // at the screen while it loads.
    void push() {
        screen = pf::dynamicCast<KRXRadioAddController>(KRXRadioSubScreens::makeAddController());
        ASSERT_TRUE(screen);
        ui().pushController(screen);
        ui().runUntilIdle();
    }
    void pushAndLoad() {
        // A failed assertion in push() returns from push() alone; the wrapper stops this method
        // too, before a null screen is used.
        ASSERT_NO_FATAL_FAILURE(push());
        ASSERT_TRUE(spinUntil([&] { return !screen->pendingQuery(); }));
        ui().settle();
    }
    // Needs a menu view, so it can be called only after genres have loaded, not while loading or
    // under the alert.
    GXListView& list() { return *screen->mediaMenuView()->list(); }
    pf::Ref<GXHorizontalDividerControl> header(int32_t section) {
        // There are two layers here: the controller's answer is dereferenced unchecked, and the
        // control inside may be null, which is how a section without a header shows.
        return pf::dynamicCast<GXHorizontalDividerControl>(*screen->listSectionHeaderForSection(list(), section));
    }

    pf::Ref<KRXRadioAddController> screen;
};

TEST_F(KRXRadioAddStation, TheCreateRowComesFirstAndEachGroupIsASection) {
    // The rows list starts with the create row's section, so groups of one and two genres give {1,
    // 1, 2}.
    struct Case { const char* name; V groups; std::vector<int32_t> rows; };
    for (const auto& c : {Case{"one group", V::array({V::array({genre(7, "Jazz"), genre(8, "Blues")})}), {1, 2}},
                          Case{"two groups", V::array({V::array({genre(7, "Jazz")}), V::array({genre(9, "Rock"), genre(10, "Pop")})}), {1, 1, 2}}}) {
        SCOPED_TRACE(c.name);
        groups(c.groups);
        ASSERT_NO_FATAL_FAILURE(pushAndLoad());
        ASSERT_EQ(*screen->numberOfSectionsInList(list()), int32_t(c.rows.size()));
        for (int32_t section = 0; section < int32_t(c.rows.size()); ++section)
            EXPECT_EQ(*screen->listNumberOfRowsInSection(list(), section), c.rows[size_t(section)]) << section;
        // The create row has no header. The title stands over the first group, and a further group
        // gets a divider with an empty label.
        EXPECT_EQ(header(0), nullptr);
        ASSERT_TRUE(header(1));
        EXPECT_EQ(header(1)->label(), "RadioNewStationGenre");
        if (c.rows.size() > 2) {
            ASSERT_TRUE(header(2));
            EXPECT_EQ(header(2)->label(), "");
        }
        ui().stack().popController();
        ui().settle();
    }
    // One report for each of the two pushes; loading and settling add none.
    EXPECT_EQ(AddMetrics::viewed, 2);
}

TEST_F(KRXRadioAddStation, TheWaitPromptComesAfterOneAndAHalfSecondsAndTheCreateRowIsThereBefore) {
    struct Case { double delay; bool prompt; };
    // The first check comes at 1.4 s and the second at 1.6 s, on either side of the 1.5 s limit.
    // An answer after 1 s has arrived by then, while one after 3 s is still out.
    for (const auto& c : {Case{1.0, false}, Case{3, true}}) {
        SCOPED_TRACE(c.delay);
        pf::RadioServiceStandIn::shared().scriptOutcome("RadioGetGenreTreeNodesRequest", V::dictionary({{"delay", c.delay}}));
        ASSERT_NO_FATAL_FAILURE(push());
        EXPECT_TRUE(screen->genreSections().isNull());
        // There is no menu view to take a list from yet, so a new empty list serves as the
        // argument.
        EXPECT_EQ(*screen->numberOfSectionsInList(*pf::make<GXListView>()), 1);
        EXPECT_EQ(*screen->listNumberOfRowsInSection(*pf::make<GXListView>(), 0), 1);
        ui().advance(1.4);
        EXPECT_FALSE(dynamic_cast<GXWaitPromptControl*>(screen->view()));
        ui().advance(0.2);
        if (c.prompt) {
            auto* prompt = dynamic_cast<GXWaitPromptControl*>(screen->view());
            ASSERT_TRUE(prompt);
            EXPECT_EQ(prompt->promptText(), "LoadingDataFromZelto");
        }
        ui().advance(c.delay);
        ASSERT_TRUE(spinUntil([&] { return screen->mediaMenuView() != nullptr; }));
        // A timer left running could still fire on a screen that already has its menu.
        EXPECT_FALSE(screen->hasSpinnerTimer());
        ui().stack().popController();
        ui().settle();
    }
}

TEST_F(KRXRadioAddStation, TheSavedSelectionMapsTheCreateRowAndGenresByID) {
    groups(V::array({V::array({genre(7, "Jazz")}), V::array({genre(9, "Rock"), genre(10, "Pop")})}));
    ASSERT_NO_FATAL_FAILURE(pushAndLoad());
    struct Case { const char* id; int32_t section, row; };
    // Ids map by section and row: "10" is the second genre of the second group, hence section 2,
    // row 1. The path is then turned back into the id, so both directions must agree.
    for (const auto& c : {Case{"KRXRadioStoreCreationItemIdentifier", 0, 0}, Case{"7", 1, 0}, Case{"10", 2, 1}}) {
        auto path = *screen->listIndexPathForItemID(list(), c.id);
        ASSERT_TRUE(path) << c.id;
        EXPECT_EQ(path->section(), c.section) << c.id;
        EXPECT_EQ(path->row(), c.row) << c.id;
        EXPECT_EQ(screen->listItemIDForIndexPath(list(), *path), std::optional<std::string>(c.id));
    }
    // An id that no loaded genre carries gives no path, rather than the path of some other row.
    EXPECT_FALSE(*screen->listIndexPathForItemID(list(), "99"));
}

TEST_F(KRXRadioAddStation, NoGroupsShowsTheUnavailableAlert) {
    groups(V::array());
    ASSERT_NO_FATAL_FAILURE(pushAndLoad());
    // With no groups the alert takes the whole view, so the create row is not offered either.
    EXPECT_TRUE(dynamic_cast<GXAlertControl*>(screen->view()));
    EXPECT_FALSE(screen->mediaMenuView());
}

TEST_F(KRXRadioAddStation, ChoosingARowOpensTheSearchOrTheGenreAndTheResolutionChangeReloads) {
    groups(V::array({V::array({genre(7, "Jazz")})}));
    ASSERT_NO_FATAL_FAILURE(pushAndLoad());
    // The first row shows the radio's description.
    screen->listDidFocusItemAtIndexPath(list(), pf::IndexPath::make(0, 0).get());
    EXPECT_TRUE(dynamic_cast<KRXImagePreviewView*>(screen->mediaMenuView()->preview()));
    EXPECT_TRUE(screen->listDidSelectItemAtIndexPath(list(), pf::IndexPath::make(0, 0).get()));
    ui().settle();
    EXPECT_TRUE(dynamic_cast<KRXRadioCreateStationController*>(ui().stack().controllers().back().get()));
    ui().stack().popController();
    ui().settle();
    EXPECT_TRUE(screen->listDidSelectItemAtIndexPath(list(), pf::IndexPath::make(1, 0).get()));
    ui().runUntilIdle();
    EXPECT_TRUE(dynamic_cast<KRXRadioStoreGenreController*>(ui().stack().controllers().back().get()));
    ui().stack().popController();
    ui().settle();
    // Both opened screens have been popped, so this one is on top again when the bounds change.
    ASSERT_TRUE(screen->active());
    screen->windowMaxBoundsChanged();
    // The change drops the sections and starts a new query within the same call, so both are
    // checked before the loop runs again.
    EXPECT_TRUE(screen->genreSections().isNull());
    EXPECT_TRUE(screen->pendingQuery());
    ASSERT_TRUE(spinUntil([&] { return !screen->pendingQuery(); }));
    EXPECT_TRUE(screen->mediaMenuView());
}

}  // namespace
