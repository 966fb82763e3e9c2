/*
 * Plays a scripted test download in place of a real one, so a test decides the rate samples and
 * the ending. A ScriptedDownloadTestConnections object registers a maker, which looks up the
 * script by URL and hands it to the new connection as a copy. startConnection sets a repeating
 * one-second timer; a tick logs one sample and tells the delegate, and the last tick stops the
 * timer and reports the ending. Scripts have to be in place before the connection is made, because
 * later edits don't reach it.
 */
#pragma once

#include "platform/foundation/Clock.h"
#include "platform/foundation/Timer.h"
#include "system/diagnostics/HNDownloadTestConnectionInterface.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vtest {

// What a scripted test download does: `samples` rate samples one second apart (on the current
// clock, so a manual clock drives it), then it finishes or fails; or it fails as it starts.
struct DownloadTestScript {
    // Finish and Fail both deliver their samples first and differ in the last callback;
    // FailToStart delivers no sample.
    enum class End { Finish, Fail, FailToStart };
    // Compared after a tick has been reported, so 0 still gives one sample, the same as 1.
    int samples = 1;
    double bytesPerSecond = 1000;
    End end = End::Finish;
    // Both byte counts are reported as they stand from the start; they don't grow with the ticks.
    uint64_t fetchedBytes = 4096;
    uint64_t expectedBytes = 4096;
    std::optional<std::string> contentType = "application/octet-stream";
    // The response's URL ("" for the request's) and header fields; no response when unset.
    std::optional<HNDownloadTestConnectionInterface::Response> response =
        HNDownloadTestConnectionInterface::Response{"", pf::Value::dictionary({{"Server", "standin"}})};
};

// A test download that plays its script instead of fetching anything; it remembers what it was
// made with and told.
class ScriptedDownloadTestConnection final : public HNDownloadTestConnectionInterface {
public:
    ScriptedDownloadTestConnection(std::string url, pf::Value options, bool movie, DownloadTestScript script)
        : url(std::move(url)), madeOptions(std::move(options)), movie(movie), script(std::move(script)) {}

    void setDelegate(HNDownloadTestConnectionDelegate* d) override { delegate = d; }
    // The caps are recorded for the test to read; reaching one doesn't end the download.
    void setDownloadCapTime(int64_t seconds) override { capTime = seconds; }
    void setDownloadCapBytes(int64_t bytes) override { capBytes = bytes; }
    void startConnection() override {
        started = true;
        start = pf::Clock::currentDate().timeIntervalSinceReferenceDate();
        // The delegate hears of this failure before startConnection returns, so it must be set by
        // then. No timer is made.
        if (script.end == DownloadTestScript::End::FailToStart) {
            fail();
            return;
        }
        // The timer's block holds this reference, so a running download outlives its owner's
        // interest. The connection holds the timer in turn, and stopConnection breaks that loop.
        pf::Ref<ScriptedDownloadTestConnection> self(this);
        timer = pf::Timer::scheduledTimerWithTimeIntervalRepeatsBlock(1.0, true, [self](pf::Timer*) { self->tick(); });
    }
    // Can be called repeatedly: tick calls it at the end and the installer's destructor calls it
    // again, when the timer is already null.
    void stopConnection() override {
        stopped = true;
        if (timer) timer->invalidate();
        timer = nullptr;
    }
    double startTime() const override { return start; }
    // Counts ticks rather than reading the clock: 3.0 after the third tick.
    double elapsedTime() const override { return double(taken); }
    uint64_t fetchedDataLength() const override { return script.fetchedBytes; }
    uint64_t expectedContentLength() const override { return script.expectedBytes; }
    pf::Value progressLogs() const override { return logs; }
    std::optional<std::string> contentType() const override { return script.contentType; }
    std::optional<Response> response() const override { return script.response; }
    pf::Value options() const override { return madeOptions; }
    std::string originalURLString() const override { return url; }
    bool isMovieConnection() const override { return movie; }

    int32_t downloadState() const override { return 2; }
    int32_t qualifiedDownloadState() const override { return 2; }
    void pause() override {}
    void resume() override {}

    const std::string url;
    const pf::Value madeOptions;
    const bool movie;
    const DownloadTestScript script;
    HNDownloadTestConnectionDelegate* delegate = nullptr;
    int64_t capTime = 0, capBytes = 0;
    bool started = false, stopped = false;

private:
    void tick() {
        if (stopped) return;
        ++taken;
        logs.append(pf::Value::dictionary({{"secs", double(taken)}, {"bytes-per-second", script.bytesPerSecond}}));
        // A delegate may drop its reference, and stopConnection lets go of the timer whose block
        // holds another. This one keeps the object alive until the method returns.
        pf::Ref<ScriptedDownloadTestConnection> protectedThis(this);
        if (delegate)
            delegate->connectionDidGetMeasuredBytesPerSecondAtTime(this, script.bytesPerSecond,
                                                                   pf::Clock::currentDate().timeIntervalSinceReferenceDate());
        // With samples = 3, the first two ticks return here with taken at 1 and 2, and the third
        // goes on to the ending.
        if (taken < script.samples) return;
        stopConnection();
        if (script.end == DownloadTestScript::End::Fail)
            fail();
        else if (delegate)
            delegate->connectionDidFinishLoading(this);
    }
    void fail() {
        auto error = pf::Error::errorWithDomainCodeUserInfo("standin", -1, pf::Value());
        if (delegate) delegate->connectionDidFailWithError(this, error.get());
    }

    double start = 0;
    int taken = 0;
    pf::Value logs = pf::Value::array();
    pf::Ref<pf::Timer> timer;
};

// Installs the maker for its lifetime: each connection plays the script of its URL (the default
// script for others), and every one made is kept, in order.
class ScriptedDownloadTestConnections {
public:
    ScriptedDownloadTestConnections() {
        // The maker captures a raw this, so it must not stay installed after the object is gone;
        // the destructor removes it first.
        HNDownloadTestConnectionInterface::setShared([this](const std::string& url, const pf::Value& options, bool movie) {
            auto found = scripts.find(url);
            auto connection = pf::make<ScriptedDownloadTestConnection>(
                url, options, movie, found == scripts.end() ? defaultScript : found->second);
            made.push_back(connection);
            return pf::Ref<HNDownloadTestConnectionInterface>(connection);
        });
    }
    ~ScriptedDownloadTestConnections() {
        HNDownloadTestConnectionInterface::setShared(nullptr);
        // The made list is not the last owner of a running connection, since its timer block holds
        // one too. Stopping ends the ticks of downloads the test left unfinished.
        for (const auto& connection : made) connection->stopConnection();
    }
    ScriptedDownloadTestConnections(const ScriptedDownloadTestConnections&) = delete;
    ScriptedDownloadTestConnections& operator=(const ScriptedDownloadTestConnections&) = delete;

    DownloadTestScript defaultScript;
    std::map<std::string, DownloadTestScript> scripts;
    std::vector<pf::Ref<ScriptedDownloadTestConnection>> made;
};

}  // namespace vtest
