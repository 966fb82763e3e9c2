#pragma once

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace duzuraz::zud {

class ZUD;

// Runs the bridge on one joinable thread: seeds the crypto library, applies the trace areas,
// creates the bridge core and runs it until shutdown.
class ZUDLauncher {
public:
    ZUDLauncher() = default;
    ~ZUDLauncher();
    ZUDLauncher(const ZUDLauncher&) = delete;
    ZUDLauncher& operator=(const ZUDLauncher&) = delete;

    // False when the thread could not be created.
    bool launch();
    bool isLaunched() const;
    bool isLocal() const { return mLocal; }
    ZUD* zud() const { return mZud.load(); }
    // Waits for a start-up in progress to finish, stops a running bridge, joins the thread and
    // deletes the core.
    void shutdown();

    // Called by the core, on the launcher thread, once it runs.
    void started();

private:
    enum Phase { Idle, Starting, Up, Ended };
    static void* launch_manager(void* launcher);
    bool launch_internal();
    void setPhase(Phase phase);

    std::atomic<bool> mLocal{false};
    std::atomic<ZUD*> mZud{nullptr};
    pthread_t mThread{};
    bool mThreadStarted = false;
    std::mutex mPhaseMutex;
    std::condition_variable mPhaseChanged;
    Phase mPhase = Idle;
};

}  // namespace duzuraz::zud
