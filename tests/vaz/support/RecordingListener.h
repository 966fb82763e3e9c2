/*
 * Turns each listener callback into a text line that a test can compare whole. The overrides
 * format their arguments and hand the line to `note`, which appends it under mMutex and then runs
 * `onCall` outside the lock. Meanwhile a test thread takes copies of the list or waits through
 * `eventually`. Lines are kept in order of arrival and are not removed, so a wait is also met by a
 * call that came before it.
 */
#pragma once

#include "vaz/vurozu-core/src/MediaControl/IMediaControl.h"

#include "tests/vaz/support/Eventually.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace vaztest {

// A media control listener that writes every call as one line ("stateChanged 3", "error
// 0xf000003a") and runs `onCall`, when set, with that line on the delivering thread.
class RecordingListener : public duzuraz::mediacontrol::IMediaControl::Listener {
public:
    using IMediaControl = duzuraz::mediacontrol::IMediaControl;

    void stateChanged(IMediaControl::State state) override { note("stateChanged " + std::to_string(state)); }
    // The pointer is only tested for null and never read through.
    void openComplete(void* details) override { note(std::string("openComplete ") + (details ? "details" : "null")); }
    // A high-definition 1920x1080 stream of type 1 at 5800000 bits per second, 16:9, starting at
    // value 0 in unit 1000 with rebuffer 0, gives "streamSelected 1 5800000 hd 1920x1080 16:9
    // 0/1000 0".
    void streamSelected(const IMediaControl::StreamInfo& info, const duzuraz::Ticks& start, uint32_t rebuffer) override {
        note("streamSelected " + std::to_string(info.streamType) + " " + std::to_string(info.bitsPerSecond) + " " +
             (info.isHighDefinition ? "hd" : "sd") + " " + std::to_string(info.frameWidth) + "x" +
             std::to_string(info.frameHeight) + " " + std::to_string(info.displayAspectRatioX) + ":" +
             std::to_string(info.displayAspectRatioY) + " " + ticks(start) + " " + std::to_string(rebuffer));
    }
    void newStream(const IMediaControl::StreamInfo& info, const duzuraz::Ticks& start) override {
        note("newStream " + std::to_string(info.streamType) + " " + ticks(start));
    }
    void endOfStream() override { note("endOfStream"); }
    void underflow() override { note("underflow"); }
    void buffering(uint32_t percentage) override { note("buffering " + std::to_string(percentage)); }
    void bufferingComplete() override { note("bufferingComplete"); }
    void updatePts(const duzuraz::Ticks& position) override { note("updatePts " + ticks(position)); }
    void updateVideoBitrate(uint32_t bitsPerSecond) override {
        note("updateVideoBitrate " + std::to_string(bitsPerSecond));
    }
    void audioTrackChanged(uint32_t index) override { note("audioTrackChanged " + std::to_string(index)); }
    void subtitleTrackChanged(int32_t index) override { note("subtitleTrackChanged " + std::to_string(index)); }
    // Only the size goes into the line; a window that merely moves gives the same text again.
    void videoWindowChanged(const duzuraz::Rect& window) override {
        note("videoWindowChanged " + std::to_string(window.width) + "x" + std::to_string(window.height));
    }
    void showSubtitle(uint32_t id, uint32_t reserved, const std::string& text) override {
        note("showSubtitle " + std::to_string(id) + " " + std::to_string(reserved) + " " + text);
    }
    void removeSubtitle(uint32_t id) override { note("removeSubtitle " + std::to_string(id)); }
    void subtitlesDidStartLoad() override { note("subtitlesDidStartLoad"); }
    void subtitlesDidFinishLoad(void*) override { note("subtitlesDidFinishLoad"); }
    void subtitlesDidFailWithError(int32_t index, duzuraz::DZErrors error) override {
        note("subtitlesDidFailWithError " + std::to_string(index) + " " + hex(error));
    }
    void error(duzuraz::DZErrors error) override { note("error " + hex(error)); }
    void warning(duzuraz::DZErrors warning) override { note("warning " + hex(warning)); }
    void exception(const std::string& text) override { note("exception " + text); }

    std::vector<std::string> calls() {
        std::lock_guard guard(mMutex);
        return mCalls;
    }
    size_t count() {
        std::lock_guard guard(mMutex);
        return mCalls.size();
    }
    // Met by n or more lines, so calls that arrive in a burst cannot step over the target.
    bool waitForCount(size_t n) {
        return eventually([&] { return count() >= n; });
    }
    // The whole line must match: "buffering 5" is not met by "buffering 50". The predicate locks
    // mMutex itself, so the caller must not hold it.
    bool waitFor(const std::string& line) {
        return eventually([&] {
            std::lock_guard guard(mMutex);
            return std::find(mCalls.begin(), mCalls.end(), line) != mCalls.end();
        });
    }

    // Read without the lock, so set it before calls can arrive on another thread.
    std::function<void(const std::string&)> onCall;

    // Pads to eight digits, so 0x3a becomes "0x0000003a"; those ten characters and the terminator
    // fit the buffer.
    static std::string hex(duzuraz::DZErrors code) {
        char text[16];
        snprintf(text, sizeof text, "0x%08x", static_cast<unsigned>(code));
        return text;
    }
    // Value 1500 in unit 1000 reads "1500/1000", and "1500/1000/invalid" when not valid. Nothing
    // is converted, so equal times in different units give different lines.
    static std::string ticks(const duzuraz::Ticks& t) {
        return std::to_string(t.value) + "/" + std::to_string(t.unit) + (t.valid ? "" : "/invalid");
    }

private:
    void note(const std::string& line) {
        {
            std::lock_guard guard(mMutex);
            mCalls.push_back(line);
        }
        // The lock is released by now and the line is already stored, so the callback may use
        // `calls` or `count` without deadlock.
        if (onCall) onCall(line);
    }

    std::mutex mMutex;
    std::vector<std::string> mCalls;
};

}  // namespace vaztest
