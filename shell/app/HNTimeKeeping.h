#pragma once

#include "platform/base/Object.h"
#include "shell/services/HNTimeKeepingInterface.h"

#include <functional>
#include <string>

namespace pf {
class Notification;
}

// The box's clock across restarts: the last known good time lives in the modification date of a
// file in the cache folder, is given to the time service early at every start and moves forward
// at every significant time change. Until the first change of a run, the software-update checks
// and the screens after start-up wait; a box with a network but no network time shows a waiting
// screen. Main thread.
class HNTimeKeeping final : public pf::Object, public HNTimeKeepingInterface {
public:
    static constexpr const char* kTimestampFileName = "KRXLastKnownGoodTimestamp";
    static constexpr const char* kTimestampFileContents = "VimmeraLastKnownTimestamp";
    static constexpr const char* kTimeSourceName = "VimmeraTimestampFile";
    static constexpr double kTimestampUncertainty = 600000.0;

    static pf::Ref<HNTimeKeeping> sharedInstance();
    static void installStartupService();
    static std::string timestampFilePath();

    HNTimeKeeping() = default;

    void setTimeFromLastKnownTimestamp() override { _setTimeFromLastKnownTimestamp(); }
    void setUpTime(double timeout) override;
    void setUpTimeZone() override;
    void timeZoneAutoUpdateFailed() override;
    void checkNetworkTime() override { _checkNetworkTime(); }
    void setPostBootAction(std::function<void()> action) override { _postBootAction = std::move(action); }

    void _setTimeFromLastKnownTimestamp();
    void _updateLastKnownTimestamp();
    void _timeChangeNotification(pf::Notification* notification);
    void _checkNetworkTime();

    bool timeIsSet() const { return _timeIsSet; }

private:
    ~HNTimeKeeping() override;
    void scheduleUpdateChecks();
    void startPostBootActions();

    bool _timeIsSet = false;
    bool _observingTimeChanges = false;
    std::function<void()> _postBootAction;
};
