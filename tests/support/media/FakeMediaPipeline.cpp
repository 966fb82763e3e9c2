/*
 * Stands in for the media engine by passing the test's scripted events straight to the item's
 * client and by working out a position from the clock instead of playing. While an Install guard
 * lives, the pipeline factory makes these fakes and records them in one list shared by the whole
 * process. Once an item detaches, later events still run but reach nobody.
 */
#include "tests/support/media/FakeMediaPipeline.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/AssetCache.h"
#include "platform/media/MediaLoadContext.h"
#include "platform/media/PFAssetResourceLoader.h"

namespace vtest {

namespace {

// Holds a reference to each fake, so a test can still look at one after its item has let it go.
std::vector<pf::Ref<FakeMediaPipeline>>& madeFakes() {
    static std::vector<pf::Ref<FakeMediaPipeline>> fakes;
    return fakes;
}

}  // namespace

FakeMediaPipeline::Install::Install() {
    // The list is shared, so a new guard starts it afresh; a second guard made while one lives
    // empties the first one's list too.
    madeFakes().clear();
    pf::MediaPipeline::setFactory([](PFPlayerItem*, pf::MediaPipelineClient* client) {
        auto fake = pf::make<FakeMediaPipeline>(client);
        madeFakes().push_back(fake);
        return pf::Ref<pf::MediaPipeline>(fake);
    });
}

FakeMediaPipeline::Install::~Install() {
    pf::MediaPipeline::setFactory(nullptr);
    madeFakes().clear();
}

const std::vector<pf::Ref<FakeMediaPipeline>>& FakeMediaPipeline::Install::made() const { return madeFakes(); }

// The rate starts at 0, so the position stays 0 until setRate() or a seek.
FakeMediaPipeline::FakeMediaPipeline(pf::MediaPipelineClient* client)
    : _client(client), _since(now()), _loads(pf::make<pf::MediaLoadContext>(pf::URL(), pf::MediaLoadContext::Options{})) {}
FakeMediaPipeline::~FakeMediaPipeline() = default;

double FakeMediaPipeline::now() const { return pf::Clock::currentUptime(); }

void FakeMediaPipeline::detach() { _client = nullptr; }

void FakeMediaPipeline::becomeReady(pf::MediaTime duration, std::vector<pf::MediaTrackInfo> tracks, bool seekable) {
    if (_client) _client->pipelineDidBecomeReady(duration, std::move(tracks), seekable);
}

void FakeMediaPipeline::fail(pf::Ref<pf::Error> error) {
    if (_client) _client->pipelineDidFail(std::move(error));
}

void FakeMediaPipeline::reachEnd() {
    if (_client) _client->pipelineDidReachEnd();
}

void FakeMediaPipeline::buffer(int percent) {
    if (_client) _client->pipelineBufferingChanged(percent);
}

void FakeMediaPipeline::carryTimedMetadata(double time, const std::string& id3Tag) {
    std::vector<std::pair<pf::Bytes, std::optional<double>>> tags;
    tags.emplace_back(pf::Bytes(id3Tag.begin(), id3Tag.end()), time);
    // The tag must be noted before the client is told, since the client hears only that the loads
    // changed.
    _loads->noteTimedMetadata(pf::URL(), std::move(tags), 0.0);  // the stream's clock is the item's
    loadsChanged();
}

void FakeMediaPipeline::loadsChanged() {
    if (_client) _client->pipelineLoadsChanged();
}

void FakeMediaPipeline::after(double seconds, std::function<void(FakeMediaPipeline&)> event) {
    // The reference keeps the fake alive until the event has run, even if the guard and the item
    // are gone.
    pf::Ref<FakeMediaPipeline> self(this);
    pf::RunLoop::main()->performAfterDelay(seconds, [self, event] { event(*self); });
}

void FakeMediaPipeline::setRate(double rate) {
    // The time played at the old rate is banked before the rate changes. Rate 1 set at clock 10
    // and rate 2 at 13 bank 3 seconds; at clock 15 the position is 3 + 2 × 2 = 7.
    _position = currentTime().seconds();
    _since = now();
    _rate = rate;
}

pf::MediaTime FakeMediaPipeline::currentTime() const {
    return pf::MediaTime::makeWithSeconds(_position + (now() - _since) * _rate);
}

// The position jumps at once and runs on at the current rate, but the client hears of the end only
// from finishSeek(). The tolerances are ignored, and two seeks before a finish give one notice.
void FakeMediaPipeline::seekToTime(pf::MediaTime time, pf::MediaTime, pf::MediaTime) {
    _position = time.seconds();
    _since = now();
    _seeking = true;
}

void FakeMediaPipeline::finishSeek() {
    if (!_seeking) return;
    // Cleared before the client is told, so that a seek it starts in answer stays under way.
    _seeking = false;
    if (_client) _client->pipelineSeekDidFinish();
}

}  // namespace vtest
