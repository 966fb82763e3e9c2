#include "radio/screens/KRXRadioStoreGenreController.h"

#include "platform/radio/RadioServiceStandIn.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXImage.h"
#include "radio/screens/KRXRadioStationPreviewView.h"
#include "radio/service/KRXRadioMetricsController.h"
#include "radio/service/KRXStoreGenreRadioStation.h"
#include "tests/radio/RadioPreviewPlayer.h"
#include "tests/radio/RadioUtilitesTestSupport.h"
#include "ui/controls/GXAlertControl.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/widgets/KRXActionButtonMenuItem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using V = pf::Value;
using radiotest::PreviewPlayer;
using radiotest::trackFields;

class GenreMetrics final : public pf::Object, public KRXRadioMetricsController {
public:
    void reportViewedGenrePageForGenre(const pf::Ref<KRXDataCollection>& genre) override {
        viewed.push_back(genre->valueForProperty(kKRXDataPropertyName).stringValue());
    }
    static inline std::vector<std::string> viewed;
};

V node(int64_t id, const std::string& name, const std::string& hash) {
    return V::dictionary({{"id", id}, {"name", name}, {"station-dict", V::dictionary({{"station-hash", hash}})}});
}

class KRXRadioStoreGenre : public radiotest::RadioUtilitesTest {
protected:
    void SetUp() override {
        GenreMetrics::viewed.clear();
        KRXRadioMetricsController::setMaker([] { return pf::IRef<KRXRadioMetricsController>(pf::make<GenreMetrics>()); });
        radiotest::RadioUtilitesTest::SetUp();
        manager->_resetForTesting();
        manager->registerPlayerClass<PreviewPlayer>([] { return pf::Ref<GXMediaPlayer>(pf::make<PreviewPlayer>()); });
        pf::RadioServiceStandIn::shared().editFixture([](V& fixture) {
            V stations = fixture["stations"];
            stations.append(V::dictionary({{"stationID", 20}, {"stationHash", "h20"}, {"name", "Cool"},
                                           {"tracks", V::array({trackFields(2001, 30), trackFields(2002, 30)})}}));
            stations.append(V::dictionary({{"stationID", 22}, {"stationHash", "h22"}, {"name", "Silent"},
                                           {"tracks", V::array({trackFields(2201, 5, false)})}}));
            fixture.setObjectForKey(stations, "stations");
            V genres = fixture["genres"];
            genres.setObjectForKey(V::dictionary({{"name", "Jazz"}, {"grouped-children", V::array({V::array({node(71, "Cool", "h20"), node(72, "Silent", "h22")}),
                                                                                                 V::array({node(73, "Hot", "h17")})})}}),
                                   "7");
            genres.setObjectForKey(V::dictionary({{"name", "Blues"}, {"grouped-children", V::array({V::array({node(81, "Delta", "h20")})})}}), "8");
            genres.setObjectForKey(V::dictionary({{"name", "Empty"}, {"grouped-children", V::array()}}), "9");
            fixture.setObjectForKey(genres, "genres");
        });
        ASSERT_NO_FATAL_FAILURE(rig->connect());
    }
    void TearDown() override {
        while (ui().stack().controllers().size() > 1) ui().stack().popController();
        ui().settle();
        screen = nullptr;
        radiotest::RadioUtilitesTest::TearDown();
        KRXRadioMetricsController::setMaker(nullptr);
    }
    void push(int64_t genre, const std::string& name = "Jazz") {
        screen = pf::make<KRXRadioStoreGenreController>(
            pf::make<KRXStoreGenreRadioStation>(rig->client, V::dictionary({{"id", genre}, {"name", name}})));
        ui().pushController(screen);
        ui().runUntilIdle();
    }
    void pushAndLoad(int64_t genre, const std::string& name = "Jazz") {
        push(genre, name);
        ASSERT_TRUE(spinUntil([&] { return !screen->subgenreQuery(); }));
        ui().settle();
    }
    GXListView& list() { return *screen->mediaMenuView()->list(); }
    KRXActionButtonMenuItem* row(int32_t section, int32_t r) {
        return dynamic_cast<KRXActionButtonMenuItem*>(list().visibleRowAtIndexPath(*pf::IndexPath::make(section, r)));
    }
    bool choose(int32_t section, int32_t r) { return screen->listDidPlayItemAtIndexPath(list(), pf::IndexPath::make(section, r).get()); }
    PreviewPlayer* previewPlayer() { return dynamic_cast<PreviewPlayer*>(screen->stationPreviewController()->player().get()); }

    pf::Ref<KRXRadioStoreGenreController> screen;
};

TEST_F(KRXRadioStoreGenre, TheWaitPromptComesOnlyAfterTwoSecondsAndHasNoText) {
    struct Case { double delay; bool prompt; };
    for (const auto& c : {Case{1.5, false}, Case{3, true}}) {
        SCOPED_TRACE(c.delay);
        pf::RadioServiceStandIn::shared().scriptOutcome("RadioGetGenreTreeNodesRequest", V::dictionary({{"delay", c.delay}}));
        push(7);
        EXPECT_EQ(screen->view(), nullptr);
        ui().advance(1.9);
        EXPECT_FALSE(dynamic_cast<GXWaitPromptControl*>(screen->view()));
        if (c.prompt) {
            ui().advance(0.2);
            auto* prompt = dynamic_cast<GXWaitPromptControl*>(screen->view());
            ASSERT_TRUE(prompt);
            EXPECT_EQ(prompt->promptText(), "");
        }
        ui().advance(c.delay);
        ASSERT_TRUE(spinUntil([&] { return screen->mediaMenuView() != nullptr; }));
        EXPECT_FALSE(screen->hasSpinnerTimer());
        EXPECT_EQ(screen->mediaMenuView()->title(), "Jazz");
        ui().stack().popController();
        ui().settle();
    }
    EXPECT_EQ(GenreMetrics::viewed, (std::vector<std::string>{"Jazz", "Jazz"}));
}

TEST_F(KRXRadioStoreGenre, OneSectionHasNoDividerAndLaterSectionsStartWithALine) {
    struct Case { int64_t genre; std::vector<int32_t> rows; };
    for (const auto& c : {Case{7, {2, 1}}, Case{8, {1}}}) {
        SCOPED_TRACE(c.genre);
        ASSERT_NO_FATAL_FAILURE(pushAndLoad(c.genre));
        ASSERT_EQ(*screen->numberOfSectionsInList(list()), int32_t(c.rows.size()));
        for (int32_t section = 0; section < int32_t(c.rows.size()); ++section) {
            EXPECT_EQ(*screen->listNumberOfRowsInSection(list(), section), c.rows[size_t(section)]);
            auto header = *screen->listSectionHeaderForSection(list(), section);
            auto* divider = dynamic_cast<GXHorizontalDividerControl*>(header.get());
            EXPECT_EQ(divider != nullptr, section > 0) << section;
            if (divider) {
                EXPECT_TRUE(divider->drawsLine());
            }
        }
        ui().stack().popController();
        ui().settle();
    }
}

TEST_F(KRXRadioStoreGenre, AGenreWithoutStationsShowsTheAlert) {
    ASSERT_NO_FATAL_FAILURE(pushAndLoad(9));
    EXPECT_TRUE(dynamic_cast<GXAlertControl*>(screen->view()));
}

TEST_F(KRXRadioStoreGenre, ChoosingARowTogglesItsPreviewWithTheRing) {
    ASSERT_NO_FATAL_FAILURE(pushAndLoad(7));
    ASSERT_TRUE(row(0, 0));
    // The add button shows only on the focused row.
    EXPECT_EQ(row(0, 0)->actionButton()->alpha(), 1);
    EXPECT_EQ(row(0, 1)->actionButton()->alpha(), 0);
    EXPECT_TRUE(choose(0, 0));
    auto preview = screen->stationPreviewController();
    ASSERT_TRUE(preview);
    EXPECT_TRUE(row(0, 0)->menuItem()->accessories().count(KRXRadioStoreGenreController::kAccessoryProgress));
    ASSERT_TRUE(spinUntil([&] { return previewPlayer() && previewPlayer()->state == kGXMediaPlayerStatePlaying; }));
    previewPlayer()->playTo(5);
    // The pane shows the playing track with the station's name.
    auto* pane = dynamic_cast<KRXRadioStationPreviewView*>(screen->mediaMenuView()->preview());
    ASSERT_TRUE(pane);
    auto* metadata = dynamic_cast<KRXRadioStationPreviewMetadataView*>(pane->metadataControl().get());
    ASSERT_TRUE(metadata);
    // Chosen again: stopped early, the ring goes and the pane shows only the station.
    EXPECT_TRUE(choose(0, 0));
    EXPECT_FALSE(preview->isRunning());
    EXPECT_FALSE(row(0, 0)->menuItem()->accessories().count(KRXRadioStoreGenreController::kAccessoryProgress));
    EXPECT_FALSE(pane->metadataControl());
    // A third time: the same preview again from its first track, without a new query.
    EXPECT_TRUE(choose(0, 0));
    EXPECT_EQ(screen->stationPreviewController(), preview);
    EXPECT_TRUE(preview->isRunning());
    EXPECT_FALSE(preview->itemsQuery());
    // Played to its end, the ring stays full.
    ASSERT_TRUE(spinUntil([&] { return previewPlayer() && previewPlayer()->state == kGXMediaPlayerStatePlaying; }));
    PreviewPlayer* player = previewPlayer();
    size_t tracks = preview->previewItems().size();
    EXPECT_EQ(tracks, 9u);
    for (size_t track = 0; track < tracks; ++track) {
        if (track) player->advance();
        player->playTo(10.2);
    }
    EXPECT_FALSE(preview->isRunning());
    EXPECT_TRUE(row(0, 0)->menuItem()->accessories().count(KRXRadioStoreGenreController::kAccessoryProgress));
}

TEST_F(KRXRadioStoreGenre, NothingToPreviewPlaysTheSoundAndAnotherRowReplacesThePreview) {
    ASSERT_NO_FATAL_FAILURE(pushAndLoad(7));
    EXPECT_TRUE(choose(0, 0));
    auto first = screen->stationPreviewController();
    ASSERT_TRUE(spinUntil([&] { return previewPlayer() != nullptr; }));
    pf::Ref<GXMediaPlayer> firstPlayer = first->player();
    ui().clearRecords();
    EXPECT_TRUE(choose(0, 1));
    EXPECT_FALSE(first->isRunning());
    EXPECT_EQ(firstPlayer->playerState(), kGXMediaPlayerStateStopped);
    ASSERT_TRUE(spinUntil([&] { return !screen->stationPreviewController()->isRunning(); }));
    ui().runUntilIdle();
    auto sounds = ui().soundsPlayed();
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), 18), sounds.end());
}

TEST_F(KRXRadioStoreGenre, TheAddButtonAddsAndPlaysTheStationAndEndsThePreview) {
    ASSERT_NO_FATAL_FAILURE(pushAndLoad(7));
    EXPECT_TRUE(choose(0, 0));
    auto preview = screen->stationPreviewController();
    row(0, 0)->setActiveControl(row(0, 0)->actionButton());
    EXPECT_TRUE(choose(0, 0));
    EXPECT_FALSE(screen->stationPreviewController());
    EXPECT_FALSE(preview->isRunning());
    EXPECT_EQ(waitPromptsOnStack(), 1u);
    EXPECT_TRUE(spinUntil([&] { return waitPromptsOnStack() == 0; }));
}

}  // namespace
