#pragma once

// The Up Next screen's and the music context menu's tests: a cloud library with Merrow on, the
// play queue over a real track list, a radio client on the box's data server, and the menus read
// back by their entries' identifiers and chosen the way a screen chooses them.

#include "media/model/GXStreamingMediaAsset.h"
#include "media/player/HNAVPlaylist.h"
#include "music/KRXPlayQueue.h"
#include "musicmenus/MusicContextMenuUtility.h"
#include "platform/services/KRXCloudDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataLibrary.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXLibraryDataClient.h"
#include "tests/music/support/MusicPlayers.h"
#include "tests/support/net/MainLoopWait.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "VimmeraBuildPaths.h"
#include "ui/lists/GXControlMediator.h"
#include "ui/lists/GXMediatorProvider.h"
#include "ui/lists/GXMenuItem.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace musictest {

// The radio service's client as the menus see it: connected, and answering a wish-list change
// with the status a test picks.
class RadioClient final : public KRXLibraryDataClient {
public:
    RadioClient() : KRXLibraryDataClient("Radio", 64, pf::make<KRXDataLibrary>()) {}
    int32_t updateStatus = kKRXDataQueryStatusFinished;
    std::vector<pf::Ref<KRXDataQuery>> updates;

protected:
    ~RadioClient() override = default;
    void executeQueryWithCompletionQueueCompletionHandler(const pf::Ref<KRXDataQuery>& query,
                                                          const pf::Ref<pf::DispatchQueue>& queue,
                                                          const CompletionHandler& handler) override {
        if (query->queryType() != 15)
            return KRXLibraryDataClient::executeQueryWithCompletionQueueCompletionHandler(query, queue, handler);
        updates.push_back(query);
        completeQuery(query.get(), updateStatus, queue, handler);
    }
};

// A screen showing a music menu as its context menu.
class MenuScreen final : public GXController {
public:
    std::vector<pf::IRef<GXProvider>> providersForContextMenu() override {
        if (!menu) return {};
        return {menu};
    }
    pf::IRef<GXProvider> cancelProviderForContextMenu() override { return nullptr; }
    pf::IRef<GXProvider> menu;

private:
    ~MenuScreen() override = default;
};

// Every utility() a music menu for the test's life.
struct MusicContextMenuInstallScope {
    MusicContextMenuInstallScope() { MusicContextMenuUtility::install(); }
    ~MusicContextMenuInstallScope() { GXMusicContextMenuUtility::registerUtilityFactory(nullptr); }
};

class MusicMenusTest : public vtest::UIHarnessTest {
protected:
    MusicMenusTest() {
        cloud->setFennickEnabled(true);
        cloud->connect();
        KRXDataServer::defaultServer()->registerDataClient(radio);
        radio->connect();
        EXPECT_TRUE(vtest::runMainLoopUntil([&] { return radio->status() == 2; }));
    }
    ~MusicMenusTest() override { KRXDataServer::defaultServer()->unregisterDataClient(radio); }

    void SetUp() override {
        // The shipped English texts.
        ui();
        std::filesystem::copy_file(std::string(VIMMERA_SOURCE_RESOURCES) + "/strings/en.lproj/Localizable.strings",
                                   bundle() + "/Localizable.strings");
        GXLocalizedStringManager::sharedInstance()->resouceBundleHasChangedAtPath(bundle());
        // The root the stack goes back to.
        ui().pushController(pf::make<GXController>());
    }
    void TearDown() override {
        std::filesystem::remove(bundle() + "/Localizable.strings");
        GXLocalizedStringManager::sharedInstance()->resouceBundleHasChangedAtPath(bundle());
        vtest::UIHarnessTest::TearDown();
    }
    std::string bundle() const { return root().path() + "/Applications/Vimmera.app"; }

    pf::Ref<KRXDataItem> item(const std::string& name, pf::Ref<KRXDataClient> client,
                              const pf::Ref<KRXDataType>& kind = kKRXDataTypeSong,
                              pf::Value extra = pf::Value::dictionary()) {
        auto made = pf::make<KRXDataItem>(client);
        made->setValueWithoutTransactionForProperty(pf::Value(name), kKRXDataPropertyName);
        made->setValueWithoutTransactionForProperty(pf::Value(kind), kKRXDataPropertyMediaType);
        made->setValueWithoutTransactionForProperty(pf::Value("Ada"), kKRXDataPropertyArtistName);
        made->setValueWithoutTransactionForProperty(pf::Value(int64_t(7)), kKRXDataPropertyArtistIDForMedia);
        made->setValueWithoutTransactionForProperty(pf::Value(int64_t(70)), kKRXDataPropertyAlbumIDForItem);
        for (const auto& [key, value] : extra.dictionaryValue()) made->setValueWithoutTransactionForProperty(value, key);
        return made;
    }
    static KRXPlayQueueTrackList::Asset asset(const pf::Ref<KRXDataItem>& song) {
        return pf::IRef<GXMediaAsset>(GXStreamingMediaAsset::streamingMediaAssetWithMediaItem(song));
    }
    // A track list of the songs named by one letter each, playing the first, with `queued` of
    // the rest the user's queue; its songs are kept in `listed`.
    void trackList(const std::string& names, uint32_t queued, const std::string& playlist = "Night") {
        listed.clear();
        KRXPlayQueueTrackList::MediaList assets;
        for (char name : names) {
            listed.push_back(item(std::string(1, name), cloud));
            assets.push_back(asset(listed.back()));
        }
        players.list = HNAVPlaylist::initWithIndexInMediaListPlaylistName(0, assets, playlist);
        players.list->setQueueLength(queued);
    }
    std::string upNextNames() {
        uint32_t queued = 0;
        std::string out;
        if (auto list = KRXPlayQueue::upNext(&queued))
            for (const auto& entry : *list) out += entry->title().value_or("?");
        return out;
    }

    // The menu's entries by identifier, in order; "none" without a menu.
    static std::vector<std::string> ids(const pf::IRef<GXProvider>& menu) {
        auto* mediators = dynamic_cast<GXMediatorProvider*>(menu.get());
        if (!mediators) return {"none"};
        std::vector<std::string> out;
        for (const auto& mediator : mediators->activeMediators()) out.push_back(mediator->identifier().value_or("?"));
        return out;
    }
    static GXMenuItem* entry(const pf::IRef<GXProvider>& menu, const std::string& identifier) {
        auto* mediators = dynamic_cast<GXMediatorProvider*>(menu.get());
        GXControlMediator* mediator = mediators ? mediators->mediatorWithIdentifier(identifier) : nullptr;
        return mediator ? dynamic_cast<GXMenuItem*>(mediator->control()) : nullptr;
    }

    // The menu of the object as a screen asks for it; choosing an entry hands it back to a fresh
    // utility with the object and the screen, as the screens do.
    pf::IRef<GXProvider> menuFor(const pf::Value& object, bool nowPlaying = false,
                                 std::function<void(GXMusicContextMenuUtility&)> configure = nullptr) {
        auto utility = GXMusicContextMenuUtility::utility();
        if (configure) configure(*utility);
        pf::Weak<GXController> weakScreen(screen);
        GXMusicContextMenuUtility::Selection choose = [this, object, configure](const pf::Value& sender) {
            auto handling = GXMusicContextMenuUtility::utility();
            if (configure) configure(*handling);
            handling->handleSelectionForObjectSenderContext(object, sender.objectValue(),
                                                            pf::Value(pf::Ref<pf::Object>(screen)));
        };
        return nowPlaying ? utility->contextMenuProviderForNowPlayingObject(object, choose)
                          : utility->contextMenuProviderForObject(object, choose);
    }
    static bool choose(const pf::IRef<GXProvider>& menu, const std::string& identifier) {
        GXMenuItem* row = entry(menu, identifier);
        if (!row || !row->selectionHandler()) return false;
        return row->selectionHandler()->handleSelectionForControl(*row);
    }
    bool heard(int32_t sound) {
        std::vector<int32_t> sounds = ui().soundsPlayed();
        return std::find(sounds.begin(), sounds.end(), sound) != sounds.end();
    }

    Players players;
    MusicContextMenuInstallScope installed;
    pf::Ref<KRXDataLibrary> library = pf::make<KRXDataLibrary>();
    pf::Ref<KRXCloudDataClient> cloud = pf::make<KRXCloudDataClient>();
    pf::Ref<RadioClient> radio = pf::make<RadioClient>();
    pf::Ref<MenuScreen> screen = pf::make<MenuScreen>();
    std::vector<pf::Ref<KRXDataItem>> listed;
};

}  // namespace musictest
