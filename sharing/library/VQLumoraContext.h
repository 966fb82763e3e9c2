#pragma once

#include "ui/core/foundation/GXSingleton.h"

#include <string>

struct AppContext;
class KRXDataQuery;
namespace pf {
class Notification;
class Timer;
}  // namespace pf

// The shell's one handle on the media core: it creates the media core's context once per process,
// pumps it once a second on the main run loop (a second after the latest user action), passes the
// store front and the Lanshare group down, answers the shared photo libraries' requests for a
// computer's photo database, and cleans the media core up when the application terminates.
// Everything the media core reports arrives in VQLumoraCoreMessageCallback. Main thread.
//
// After clean-up the instance stays (the shared slot never empties) without a context: context()
// and lumoraContext() answer null, and no second media core context is ever made.
class VQLumoraContext final : public GXSingleton<VQLumoraContext> {
public:
    explicit VQLumoraContext(SingletonKey);

    // The shared instance's context, making the instance (and the media core) on first use.
    static AppContext* lumoraContext();
    AppContext* context() const { return _lumoraContext; }
    // Starts the media core's sharing server; its status is not ours to judge.
    void initializeServer();
    // Hands the store front the media core kept from an earlier run to the store front, before
    // it is first loaded, so the box comes back to the store (and the main-menu order) the user
    // chose. Needs no context.
    static void restoreStoreFront();

    // Notification handlers and the idle pump.
    void _setStoreFront(pf::Notification* notification);
    void _lanshareAccountChanged(pf::Notification* notification);
    void _photoDBRequested(pf::Notification* notification);
    void _photoDBQueryHandler(KRXDataQuery* query);
    void _startIdleTimer();
    void _idleTimerFired(pf::Timer* timer);
    void _userActivity(pf::Notification* notification);
    void _cleanupContext(pf::Notification* notification);

    // Makes sure a folder below the box root exists: every level of the path under the root that
    // is not a directory (a file, a symbolic link) is removed and made a 0700 directory. Failures
    // are left for the media core to judge.
    static void makeMediaFolder(const std::string& path);

private:
    ~VQLumoraContext() override;

    AppContext* _lumoraContext = nullptr;
    pf::Ref<pf::Timer> _idleTimer;
};
