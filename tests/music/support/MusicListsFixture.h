#pragma once

// The music list screens' tests: a small library on a real library client that records the
// queries it answers, the list screens pushed in the headless harness, and their rows read back.

#include "music/MusicController.h"
#include "platform/base/IndexPath.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataLibrary.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXLibraryDataClient.h"
#include "tests/music/support/MusicLibraryFixture.h"
#include "tests/music/support/MusicPlayers.h"
#include "tests/support/net/MainLoopWait.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace musictest {

// A library client that keeps the queries it was asked, and may rewrite an answer the way
// another kind of library would give it.
class RecordingLibraryClient final : public KRXLibraryDataClient {
public:
    using KRXLibraryDataClient::KRXLibraryDataClient;
    // Queries may be answered on the client's own thread: the rewrite is swapped under the lock.
    void setRewrite(std::function<void(KRXDataQuery&)> rewrite) {
        std::lock_guard<std::mutex> hold(_lock);
        _rewrite = std::move(rewrite);
    }

    std::vector<pf::Ref<KRXDataQuery>> asked() const {
        std::lock_guard<std::mutex> hold(_lock);
        return _asked;
    }
    // Queries of the type wait on the client's thread until released, so that a test can act
    // while one is under way.
    void holdQueriesOfType(int32_t type) {
        holdQueriesWhere([type](const KRXDataQuery& query) { return query.queryType() == type; });
    }
    // The same for the queries the test picks.
    void holdQueriesWhere(std::function<bool(const KRXDataQuery&)> held) {
        std::lock_guard<std::mutex> hold(_lock);
        _held = std::move(held);
    }
    void releaseHeldQueries() {
        {
            std::lock_guard<std::mutex> hold(_lock);
            _held = nullptr;
        }
        _released.notify_all();
    }
    size_t askedOfType(int32_t type) const {
        auto all = asked();
        return size_t(std::count_if(all.begin(), all.end(), [type](const auto& q) { return q->queryType() == type; }));
    }

protected:
    ~RecordingLibraryClient() override = default;
    void executeQueryWithCompletionQueueCompletionHandler(const pf::Ref<KRXDataQuery>& query,
                                                          const pf::Ref<pf::DispatchQueue>& queue,
                                                          const CompletionHandler& handler) override {
        std::function<void(KRXDataQuery&)> rewrite;
        {
            std::unique_lock<std::mutex> hold(_lock);
            _asked.push_back(query);
            _released.wait(hold, [&] { return !_held || !_held(*query); });
            rewrite = _rewrite;
        }
        if (!rewrite) return KRXLibraryDataClient::executeQueryWithCompletionQueueCompletionHandler(query, queue, handler);
        query->setResults(resultsForQuery(*query));
        rewrite(*query);
        completeQuery(query.get(), kKRXDataQueryStatusFinished, queue, handler);
    }

private:
    mutable std::mutex _lock;
    std::vector<pf::Ref<KRXDataQuery>> _asked;
    std::function<void(KRXDataQuery&)> _rewrite;
    std::function<bool(const KRXDataQuery&)> _held;
    std::condition_variable _released;
};

// One track of the fixture library.
inline pf::Value song(const char* name, const char* artist, int64_t artistID, int64_t albumID, const char* album,
                      const pf::Ref<KRXDataType>& kind = kKRXDataTypeSong, pf::Value extra = pf::Value::dictionary()) {
    pf::Value track = pf::Value::dictionary({{kKRXDataPropertyName, name},
                                             {kKRXDataPropertyMediaType, kind},
                                             {kKRXDataPropertyArtistName, artist},
                                             {kKRXDataPropertyArtistIDForMedia, artistID},
                                             {kKRXDataPropertyAlbumIDForItem, albumID},
                                             {kKRXDataPropertyCollectionName, album},
                                             {kKRXDataPropertyGenre, artistID == 1 ? "Rock" : "Pop"},
                                             {kKRXDataPropertyDuration, int64_t(65)}});
    for (const auto& [key, value] : extra.dictionaryValue()) track.setObjectForKey(value, key);
    return track;
}

class MusicListsTest : public vtest::UIHarnessTest {
protected:
    // Ada: two albums and a music video; Bo: one album; Cy: a compilation track by a composer;
    // an audiobook; an album's digital extras.
    void fill(KRXDataLibrary& into) {
        into.addItem(song("Lost Highway", "Ada", 1, 10, "Night"));
        into.addItem(song("Blue", "Ada", 1, 10, "Night"));
        into.addItem(song("Morning", "Ada", 1, 11, "Day"));
        into.addItem(song("Ada live", "Ada", 1, 12, "Live", kKRXDataTypeMusicVideo));
        into.addItem(song("Hello", "Bo", 2, 20, "Bo sings"));
        into.addItem(song("Hum", "Cy", 3, 30, "Hits",  kKRXDataTypeSong,
                          pf::Value::dictionary({{kKRXDataPropertyAlbumIsCompilation, int64_t(1)},
                                                 {kKRXDataPropertyComposer, "Cole"}})));
        into.addItem(song("Ada reads", "Ada", 1, 40, "Tales", kKRXDataTypeAudioBook));
        into.addItem(song("Night booklet", "Ada", 1, 10, "Night", kKRXDataTypeAlbumExtras));
    }

    MusicListsTest() {
        fill(*library);
        cloud->connect();
        shared->connect();
        empty->connect();
    }

    // The screen on the harness's stack over a root screen, its first answers in.
    template <typename Screen> pf::Ref<Screen> push(pf::Ref<Screen> screen) {
        if (ui().controllerStack().empty()) ui().pushController(pf::make<GXController>());
        ui().pushController(screen);
        settle(*screen);
        return screen;
    }
    // Until the screen's queries of its first load have come back.
    void settle(GXDataQueryController& screen) {
        EXPECT_TRUE(vtest::runMainLoopUntil([&] { return !screen.isProcessingQuery(); }));
        ui().settle();
    }
    void popAll() {
        while (ui().controllerStack().size() > 1) {
            ui().stack().popController();
            ui().settle();
        }
    }
    static GXListView& listOf(GXDataQueryController& screen) { return *screen.mediaMenuView()->list(); }
    // The texts of a screen's rows, section by section.
    static std::vector<std::string> rowTexts(GXDataQueryController& screen) {
        GXListView& list = listOf(screen);
        std::vector<std::string> texts;
        int32_t sections = screen.numberOfSectionsInList(list).value_or(1);
        for (int32_t section = 0; section < sections; ++section)
            for (int32_t row = 0; row < screen.listNumberOfRowsInSection(list, section).value_or(0); ++row) {
                auto item = pf::dynamicCast<GXMenuItem>(
                    screen.listMenuItemForRowAtIndexPath(list, *pf::IndexPath::make(section, row)).value_or(nullptr));
                texts.push_back(item ? item->text() : "?");
            }
        return texts;
    }
    bool heard(int32_t sound) {
        std::vector<int32_t> sounds = ui().soundsPlayed();
        return std::find(sounds.begin(), sounds.end(), sound) != sounds.end();
    }
    // The screen on top of the harness's stack.
    GXController* top() { return ui().stack().peekController(); }

    Players players;
    pf::Ref<KRXDataLibrary> library = pf::make<KRXDataLibrary>();
    pf::Ref<RecordingLibraryClient> cloud = pf::make<RecordingLibraryClient>("Cloud", 32, library);
    pf::Ref<RecordingLibraryClient> shared = pf::make<RecordingLibraryClient>("Den", 2, library);
    pf::Ref<RecordingLibraryClient> empty = pf::make<RecordingLibraryClient>("Empty", 32, pf::make<KRXDataLibrary>());
};

}  // namespace musictest
