#pragma once

#include "platform/base/Object.h"
#include "system/softwareupdate/KRXSWUNeighbours.h"

#include <functional>
#include <string>

class GXController;

namespace pf {
class Error;
}  // namespace pf

// Screens and services of other features that the update director shows or asks. Each feature
// installs its maker with setShared() at start-up; a screen whose maker is missing is logged and
// not shown.

// The wait screen an apply shows until the box restarts.
class KRXSWURebootWaitScreenMaker : public KRXSWUSharedSlot<KRXSWURebootWaitScreenMaker> {
public:
    virtual ~KRXSWURebootWaitScreenMaker() = default;
    virtual pf::Ref<GXController> makeRebootWaitScreen() = 0;
    // Where the engine draws the second stage of the apply progress for that screen.
    virtual std::string secondaryProgressImagePath(GXController& screen) = 0;
};

// The progress screen of a re-download; it carries the label below.
inline constexpr const char* kKRXSWURedownloadProgressLabel = "KRXSWURedownloadProgress";
class KRXSWURedownloadScreenMaker : public KRXSWUSharedSlot<KRXSWURedownloadScreenMaker> {
public:
    virtual ~KRXSWURedownloadScreenMaker() = default;
    virtual pf::Ref<GXController> makeRedownloadScreen() = 0;
};

// The VPN pre-release catalogues are reached through. None installed: there is no VPN and it is
// never needed.
class KRXSWUVPNConnection : public KRXSWUSharedSlot<KRXSWUVPNConnection> {
public:
    using ResultHandler = std::function<void(pf::Ref<pf::Error> error)>;
    // The code of the error a connection screen hands back when the user left it.
    static constexpr int64_t kUserSkippedCode = 12;

    virtual ~KRXSWUVPNConnection() = default;
    virtual bool isValid() = 0;
    virtual bool isConnected() = 0;
    virtual void disconnect() = 0;
    // The screen that connects and then calls the handler once, with no error on success.
    virtual pf::Ref<GXController> makeConnectionScreen(ResultHandler handler) = 0;
};

// The maker-internal update options shown before a check asked for them. None installed: the
// check goes on.
class KRXSWUInternalOptions : public KRXSWUSharedSlot<KRXSWUInternalOptions> {
public:
    virtual ~KRXSWUInternalOptions() = default;
    // true: go on with the check; false: abandon it.
    virtual bool showSeedOptions() = 0;
};
