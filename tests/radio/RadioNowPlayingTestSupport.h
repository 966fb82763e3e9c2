#pragma once

#include "media/images/GXImageManager.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXMediaType.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataType.h"
#include "radio/service/KRXRadioMetricsController.h"
#include "radio/service/KRXRadioScreensInterface.h"
#include "tests/media/doubles/PlayableAssets.h"
#include "tests/media/doubles/PlayerDoubles.h"
#include "tests/radio/RadioUtilitesTestSupport.h"
#include "ui/controllers/GXViewController.h"
#include "VimmeraBuildPaths.h"

#include <filesystem>
#include <string>
#include <vector>

namespace radiotest {

// The page views the now-playing screens report, in order: "track" or "history" with the
// station's name.
class RecordingRadioMetrics final : public pf::Object, public KRXRadioMetricsController {
public:
    static std::vector<std::string>& pages() {
        static std::vector<std::string> list;
        return list;
    }
    static pf::IRef<KRXRadioMetricsController> make() {
        return pf::IRef<KRXRadioMetricsController>(pf::make<RecordingRadioMetrics>());
    }
    void reportViewedNowPlayingTrackPageForStation(const pf::Ref<KRXDataCollection>& station) override {
        pages().push_back("track " + name(station));
    }
    void reportViewedNowPlayingHistoryPageForStation(const pf::Ref<KRXDataCollection>& station) override {
        pages().push_back("history " + name(station));
    }

private:
    static std::string name(const pf::Ref<KRXDataCollection>& station) {
        return station ? station->valueForProperty(kKRXDataPropertyName).stringValue() : std::string();
    }
};

// The now-playing screens over a connected radio client playing station 17, with the build's
// pictures and English texts, a board of the screen's size to put views on, and a player whose
// answers the test sets.
class NowPlayingTest : public RadioUtilitesTest {
protected:
    void start(int width = 1920, int height = 1080) {
        useSize(width, height);
        std::string bundle = root().path() + "/Applications/Vimmera.app";
        std::filesystem::create_directories(bundle);
        std::filesystem::create_directory_symlink(std::string(VIMMERA_BUILT_RESOURCES) + "/NewUI", bundle + "/NewUI");
        std::filesystem::create_directory_symlink(std::string(VIMMERA_BUILT_RESOURCES) + "/strings/en.lproj", bundle + "/en.lproj");
        RecordingRadioMetrics::pages().clear();
        KRXRadioMetricsController::setMaker(&RecordingRadioMetrics::make);
        RadioUtilitesTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(rig->connect());
        if (beforePlaying) beforePlaying();
        if (playsStation17) {
            ASSERT_NO_FATAL_FAILURE(playStation17());
        }
        if (!withBoard) return;
        board = GXControl::control();
        board->setFrame({0, 0, double(width), double(height)});
        auto screen = pf::make<GXViewController>();
        screen->setView(board);
        ui().pushController(screen);
        ui().settle();
    }
    void SetUp() override {}
    void TearDown() override {
        if (board) board->setControls({});
        board = nullptr;
        ui().settle();
        KRXRadioMetricsController::setMaker(nullptr);
        if (rig) RadioUtilitesTest::TearDown();
    }

    // A song of the radio client, with the fields the test names.
    pf::Ref<KRXDataItem> song(pf::Value fields = pf::Value::dictionary()) {
        auto item = pf::make<KRXDataItem>(pf::Ref<KRXDataClient>(rig->client));
        item->setObjectForKey(pf::Value(pf::Ref<pf::Object>(kKRXDataTypeSong)), kKRXDataPropertyMediaType);
        for (const auto& [key, value] : fields.dictionaryValue()) item->setObjectForKey(value, key);
        return item;
    }
    pf::Ref<KRXDataItem> named(const std::string& name, pf::Value fields = pf::Value::dictionary()) {
        fields.setObjectForKey(name, kKRXDataPropertyName);
        return song(fields);
    }
    pf::Ref<KRXDataItem> audioAd() { return song(pf::Value::dictionary({{kKRXDataPropertyRadioAssetIsAd, true}})); }
    // The player is on the item now, as its current-asset notice says.
    void playItem(const pf::Ref<KRXDataItem>& item) {
        np->item = pf::IRef<GXMediaAsset>(pf::make<DataBackedAsset>(GXMediaType::song(), item));
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMPCurrentAssetChanged, np.get());
    }
    void setState(int32_t state) { np->setStateWithError(state, nullptr); }
    static std::vector<std::string> names(const std::vector<pf::Ref<KRXDataItem>>& items) {
        std::vector<std::string> list;
        for (const auto& item : items) list.push_back(item->valueForProperty(kKRXDataPropertyName).stringValue());
        return list;
    }
    pf::Ref<KRXDataCollection> playing() const { return rig->client->currentPlayingStation(); }

    pf::Ref<ScriptedPlayer> np = pf::make<ScriptedPlayer>();
    pf::Ref<GXControl> board;
    // What start() does before the station plays, whether station 17 plays and whether it then
    // shows the board.
    std::function<void()> beforePlaying;
    bool playsStation17 = true;
    bool withBoard = true;
};

// The same with the program's screens installed: the screens leave, top first, before the
// radio client goes, since the playback screen's pictures hold it.
class ScreensNowPlayingTest : public NowPlayingTest {
protected:
    void TearDown() override {
        while (ui().stack().controllers().size() > 1) {
            ui().stack().popController();
            ui().settle();
        }
        uninstallRadioScreens();
        NowPlayingTest::TearDown();
        GXImageManager::_resetSharedManagersForTesting();
    }
};

}  // namespace radiotest
