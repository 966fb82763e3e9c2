#pragma once

#include <atomic>
#include <functional>

// Tells the playback observer that the shell's video player is about to stop an item the
// watch-list service can know: a store item with a nonzero asset id, or a store feed item with an
// external asset id. The program installs it over its player manager; without one only the
// now-playing information is watched.
class QMDVideoPlayerStopSourceInterface {
public:
    virtual ~QMDVideoPlayerStopSourceInterface() = default;
    // Replaces the handler; null stops the calls. The handler runs on the poster's thread.
    virtual void setWillStopHandler(std::function<void()> handler) = 0;

    static QMDVideoPlayerStopSourceInterface* shared() { return slot().load(); }
    // Not owned; null removes it.
    static void setShared(QMDVideoPlayerStopSourceInterface* source) { slot().store(source); }

private:
    static std::atomic<QMDVideoPlayerStopSourceInterface*>& slot() {
        static std::atomic<QMDVideoPlayerStopSourceInterface*> source{nullptr};
        return source;
    }
};
