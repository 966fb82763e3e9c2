/*
 * Stands in for a media control and lets a test see what was asked of it. Calls that carry objects
 * keep them in `opens`, `prefetches` and `playHandlers`, while the text of the calls goes into one
 * ordered list through `record`, or through `note` where the mutex is not yet held. Getters return
 * the public answer fields or fixed values and leave no line. Two condition variables steer a held
 * close: one tells the test that it has begun, the other lets it go on.
 */
#pragma once

#include "vaz/vurozu-core/src/MediaControl/IMediaControl.h"
#include "vaz/vurozu-core/src/ZADO/IZadoHandler.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vaztest {

// A media control that writes down each call in one line ("pause 1:250" for a valid time of
// 250 ms, "pause 0:0" for a not-valid one) and answers with the values a test set. Its close
// blocks while `holdClose` is set, until releaseClose().
class RecordingMediaControl : public duzuraz::mediacontrol::IMediaControl {
public:
    // The shared pointers keep the reporter and the handler alive for as long as the entry stays
    // in `opens`.
    struct Open {
        uint32_t movieId;
        uint32_t trackerId;
        duzuraz::PlaybackType playbackType;
        std::shared_ptr<duzuraz::DURAdiroz::Log::PlaybackReporter> reporter;
        std::shared_ptr<duzuraz::zado::IZadoHandler> handler;
    };
    struct Prefetch {
        uint32_t movieId;
        uint32_t duration;
        std::shared_ptr<duzuraz::zado::IZadoHandler> handler;
    };

    // The line holds the movie id only; the other arguments are found in `opens`. The call is
    // noted even when `openResult` is an error.
    duzuraz::DZErrors open(uint32_t movieId, uint32_t trackerId, duzuraz::PlaybackType playbackType,
                           std::shared_ptr<duzuraz::DURAdiroz::Log::PlaybackReporter> reporter,
                           std::shared_ptr<duzuraz::zado::IZadoHandler> handler) override {
        std::lock_guard guard(mutex);
        opens.push_back({movieId, trackerId, playbackType, reporter, handler});
        record("open " + std::to_string(movieId));
        return openResult;
    }
    void abortOpen() override { note("abortOpen"); }
    void close() override {
        std::unique_lock guard(mutex);
        // Recorded before the wait, since `waitForClose` looks for this very line.
        record("close");
        closeEntered.notify_all();
        // Waiting gives up the mutex, so other calls are still recorded and `releaseClose` can get
        // in. With `holdClose` false it returns at once.
        changed.wait(guard, [&] { return !holdClose; });
    }
    // `holdClose` stays false afterwards, so later closes pass straight through until a test sets
    // it again.
    void releaseClose() {
        std::lock_guard guard(mutex);
        holdClose = false;
        changed.notify_all();
    }
    // Waits for the close to be under way; the limit only stops a broken test.
    bool waitForClose() {
        std::unique_lock guard(mutex);
        // The condition looks at the recorded calls, so a close that began before this wait is not
        // missed. An earlier close counts too, unless `clear` has removed its line.
        return closeEntered.wait_for(guard, std::chrono::seconds(20), [&] { return has("close"); });
    }
    duzuraz::DZErrors play(const duzuraz::Ticks& start, std::shared_ptr<duzuraz::zado::IZadoHandler> handler) override {
        std::lock_guard guard(mutex);
        // Kept for every play, a null handler included, so the indexes here match the order of the
        // "play" lines.
        playHandlers.push_back(handler);
        record("play " + text(start));
        return duzuraz::DZErr_OK;
    }
    duzuraz::DZErrors stop(const duzuraz::Ticks& position) override { return noteOk("stop " + text(position)); }
    duzuraz::DZErrors pause(const duzuraz::Ticks& position) override { return noteOk("pause " + text(position)); }
    duzuraz::DZErrors unpause(const duzuraz::Ticks& position) override { return noteOk("unpause " + text(position)); }
    // There is room for one listener: a second one replaces the first. Nothing is recorded, unlike
    // in `removeListener`.
    duzuraz::DZErrors addListener(Listener& added) override {
        std::lock_guard guard(mutex);
        listener = &added;
        return duzuraz::DZErr_OK;
    }
    duzuraz::DZErrors removeListener(Listener& removed) override {
        std::lock_guard guard(mutex);
        // Removing a listener that has since been replaced leaves the current one in place, but
        // the call is recorded either way.
        if (listener == &removed) listener = nullptr;
        record("removeListener");
        return duzuraz::DZErr_OK;
    }
    duzuraz::DZErrors selectAudioTrack(uint32_t index) override {
        return noteOk("selectAudioTrack " + std::to_string(index));
    }
    // The quotes make an empty selection visible: index 2 on the device with no selection gives
    // "selectSubtitleTrack 2 true ''".
    duzuraz::DZErrors selectSubtitleTrack(int32_t index, bool onDevice, const std::string& selection) override {
        return noteOk("selectSubtitleTrack " + std::to_string(index) + " " + (onDevice ? "true" : "false") + " '" +
                      selection + "'");
    }
    duzuraz::DZErrors selectSubtitleTrackAbort() override { return noteOk("selectSubtitleTrackAbort"); }
    duzuraz::DZErrors disableSubtitleTrack() override { return noteOk("disableSubtitleTrack"); }
    int32_t getSubtitleIndex(const std::string&, const std::string&, const std::string&, bool, bool) const override {
        return -1;
    }
    std::vector<std::string> getSubtitlesForLanguage(const std::string&, bool& hasForced) const override {
        hasForced = false;
        return {};
    }
    void prefetchMovie(uint32_t movieId, uint32_t duration, std::shared_ptr<duzuraz::zado::IZadoHandler> handler) override {
        std::lock_guard guard(mutex);
        prefetches.push_back({movieId, duration, handler});
        record("prefetchMovie " + std::to_string(movieId) + " " + std::to_string(duration));
    }
    std::vector<AudioTrackInfo> getAudioTrackList(bool) const override { return audioTracks; }
    std::vector<SubtitleTrackInfo> getSubtitleTrackList(bool) const override { return subtitleTracks; }
    int32_t getCurrentAudioTrack() const override { return currentAudioTrack; }
    int32_t getCurrentSubtitleTrack() const override { return currentSubtitleTrack; }
    duzuraz::Ticks getCurrentPts() const override { return currentPts; }
    duzuraz::Ticks getPlayDuration() const override { return duration; }
    State getState() const override { return state; }
    uint32_t getMovieID() const override { return 0; }
    void getDisplayAspectRatio(uint32_t& x, uint32_t& y) const override { x = y = 0; }
    // A 1280x720 window at 0,0 with value 1 gives "setVideoWindow 0,0,1280,720 1".
    void setVideoWindow(duzuraz::Rect window, uint32_t value) override {
        note("setVideoWindow " + std::to_string(window.x) + "," + std::to_string(window.y) + "," +
             std::to_string(window.width) + "," + std::to_string(window.height) + " " + std::to_string(value));
    }
    duzuraz::DZErrors bringVideoToFront() override { return noteOk("bringVideoToFront"); }
    duzuraz::DZErrors sendVideoToBack() override { return noteOk("sendVideoToBack"); }
    void transitionPlaybackType() override { note("transitionPlaybackType"); }
    void repositionReset() override { note("repositionReset"); }
    IMediaControl* getInternalMediaControl() override { return nullptr; }

    std::vector<std::string> recorded() {
        std::lock_guard guard(mutex);
        return calls;
    }
    // Forgets the lines only; `opens`, `prefetches`, `playHandlers` and the listener stay.
    void clear() {
        std::lock_guard guard(mutex);
        calls.clear();
    }

    // Answers, set before the calls that read them.
    duzuraz::DZErrors openResult = duzuraz::DZErr_OK;
    std::vector<AudioTrackInfo> audioTracks;
    std::vector<SubtitleTrackInfo> subtitleTracks;
    int32_t currentAudioTrack = 0;
    int32_t currentSubtitleTrack = -1;
    duzuraz::Ticks currentPts;
    duzuraz::Ticks duration;
    State state = CLOSED;
    // Set it before the close that is to be held. To let a waiting close go, use `releaseClose`,
    // because changing the flag alone wakes nobody.
    bool holdClose = false;

    // Guards the call list and the fields below. A test that reads those while calls may still
    // arrive takes it, but must not call `recorded` or `clear` while holding it, as it is not
    // recursive.
    std::mutex mutex;
    std::vector<Open> opens;
    std::vector<Prefetch> prefetches;
    std::vector<std::shared_ptr<duzuraz::zado::IZadoHandler>> playHandlers;
    Listener* listener = nullptr;

private:
    // The unit is left out, so 2 in seconds and 2 in milliseconds both read "1:2".
    static std::string text(const duzuraz::Ticks& time) {
        return std::to_string(time.valid ? 1 : 0) + ":" + std::to_string(time.value);
    }
    // Compares whole lines; the caller holds the mutex.
    bool has(const std::string& call) const {
        for (const std::string& made : calls)
            if (made == call) return true;
        return false;
    }
    // For callers that already hold the mutex; `note` would deadlock there.
    void record(std::string call) { calls.push_back(std::move(call)); }
    void note(std::string call) {
        std::lock_guard guard(mutex);
        record(std::move(call));
    }
    duzuraz::DZErrors noteOk(std::string call) {
        note(std::move(call));
        return duzuraz::DZErr_OK;
    }

    std::vector<std::string> calls;
    std::condition_variable changed;
    // Kept apart from `changed`, so the start of a close wakes the waiting test and not the held
    // close.
    std::condition_variable closeEntered;
};

}  // namespace vaztest
