#include "vaz/vurozu-core/src/MediaControl/ContentHeaderDownloaderManager.h"
#include "vaz/vurozu-core/src/MediaControl/MediaControl.h"
#include "vaz/vurozu-core/src/MediaControl/MediaControlInternal.h"
#include "vaz/vurozu-core/src/ZADO/ZadoRegistry.h"

#include "tests/vaz/support/LibraryFixture.h"
#include "tests/vaz/support/MediaControlDoubles.h"
#include "tests/vaz/support/RecordingPersistor.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace duzuraz;
using namespace duzuraz::mediacontrol;

namespace {

// The plain engine, telling what the facade asked of it; its open can be held inside.
class RecordingEngine final : public MediaControlInternal {
public:
    DZErrors open(uint32_t movieId, uint32_t trackerId, PlaybackType playbackType,
                  std::shared_ptr<DURAdiroz::Log::PlaybackReporter> reporter,
                  std::shared_ptr<zado::IZadoHandler> zadoHandler) override {
        // Read on entry, so the logged id is what the facade had already stored: 42 for open(42,
        // ...), even if the engine then refuses the open. The call must precede the lock below,
        // because note takes the same non-recursive mutex.
        note("open, header downloads told " +
             std::to_string(ContentHeaderDownloaderManager::sharedInstance()->playingMovieId()));
        std::unique_lock lock(_mutex);
        _inside = true;
        _changed.notify_all();
        // Waiting releases the mutex, so abortOpen can still be logged and calls can be read while
        // the open is parked. Without a hold the predicate is already true and the open passes
        // straight through.
        _changed.wait(lock, [&] { return !_hold; });
        lock.unlock();
        return MediaControlInternal::open(movieId, trackerId, playbackType, std::move(reporter), std::move(zadoHandler));
    }
    void abortOpen() override {
        note("abortOpen");
        MediaControlInternal::abortOpen();
    }
    DZErrors stop(const Ticks& position) override {
        note(position.valid ? "stop valid" : "stop invalid");
        return MediaControlInternal::stop(position);
    }
    void close() override {
        note("close");
        MediaControlInternal::close();
    }

    void hold() {
        std::lock_guard lock(_mutex);
        _hold = true;
    }
    void release() {
        std::lock_guard lock(_mutex);
        _hold = false;
        _changed.notify_all();
    }
    // The flag is never reset, so this waits only for an engine's first open.
    void waitUntilInsideOpen() {
        std::unique_lock lock(_mutex);
        _changed.wait(lock, [&] { return _inside; });
    }
    std::vector<std::string> calls() {
        std::lock_guard lock(_mutex);
        return _calls;
    }

private:
    void note(const std::string& call) {
        std::lock_guard lock(_mutex);
        _calls.push_back(call);
    }
    std::mutex _mutex;
    std::condition_variable _changed;
    bool _hold = false, _inside = false;
    std::vector<std::string> _calls;
};

class MediaControlFacadeTest : public vaztest::LibraryFixture {
protected:
    MediaControlFacadeTest() {
        startSystemData();
        zado::ZadoRegistry::setPlaydataPersistor(persistor);
        zado::ZadoRegistry::setAuthorizationManager(authorization);
    }
    ~MediaControlFacadeTest() override {
        zado::ZadoRegistry::setAuthorizationManager(nullptr);
        zado::ZadoRegistry::setPlaydataPersistor(nullptr);
    }
    std::shared_ptr<vaztest::RecordingPersistor> persistor = std::make_shared<vaztest::RecordingPersistor>();
    std::shared_ptr<vaztest::TestAuthorizationManager> authorization =
        std::make_shared<vaztest::TestAuthorizationManager>();
};

TEST_F(MediaControlFacadeTest, ItWrapsOneEngineAndStopsThenClosesItWhenItEnds) {
    auto engine = std::make_shared<RecordingEngine>();
    {
        // The inner scope destroys the facade while the test's own pointer keeps the engine alive,
        // so the calls made on destruction can still be read.
        MediaControl facade(engine);
        EXPECT_EQ(facade.getInternalMediaControl(), engine.get());
        EXPECT_EQ(engine->getInternalMediaControl(), nullptr);
    }
    EXPECT_EQ(engine->calls(), (std::vector<std::string>{"stop invalid", "close"}));
}

TEST_F(MediaControlFacadeTest, EveryOpenNamesItsTitleToTheHeaderDownloadsEvenARefusedOne) {
    auto downloads = ContentHeaderDownloaderManager::sharedInstance();
    auto engine = std::make_shared<RecordingEngine>();
    MediaControl facade(engine);
    EXPECT_EQ(facade.open(42, 7, 1, nullptr, nullptr), DZErr_OK);
    // Clears the title left by the first open, so the 43 logged next can only come from the second
    // call.
    downloads->setDownloadingState(false, 0);
    EXPECT_EQ(facade.open(43, 7, 1, nullptr, nullptr), DZErr_InvalidStateTransition);
    EXPECT_EQ(engine->calls(), (std::vector<std::string>{"open, header downloads told 42",
                                                         "open, header downloads told 43"}));
    facade.close();
}

TEST_F(MediaControlFacadeTest, AbortingAnOpenTakesNoTurnWhileAnotherThreadIsInsideOpen) {
    auto engine = std::make_shared<RecordingEngine>();
    MediaControl facade(engine);
    // Must be set before the thread starts, or the open could run through before the abort.
    engine->hold();
    auto opening = std::async(std::launch::async, [&] { return facade.open(42, 7, 1, nullptr, nullptr); });
    engine->waitUntilInsideOpen();
    facade.abortOpen();  // returns while the open holds the facade's turn
    // A non-fatal check, since returning here would skip the release and the future's destructor
    // would wait forever on the parked open.
    EXPECT_EQ(engine->calls(), (std::vector<std::string>{"open, header downloads told 42", "abortOpen"}));
    engine->release();
    opening.get();
    facade.close();
}

}  // namespace
