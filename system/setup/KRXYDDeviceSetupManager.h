#pragma once

#include "platform/base/Value.h"
#include "platform/services/DeviceSetupServer.h"
#include "ui/core/foundation/GXSingleton.h"

#include <string>

namespace pf {
class Notification;
class Timer;
}  // namespace pf

inline constexpr const char* KRXYDDeviceSetupManagerAutomaticSetupDisabledNotification =
    "KRXYDDeviceSetupManagerAutomaticSetupDisabledNotification";
// The stack label of the first-run set-up's own screen.
inline constexpr const char* kKRXSetupWelcomeLabel = "SetupWelcome";

// What the first-run set-up screen (the controller labelled "SetupWelcome") does for an exchange
// with a nearby device.
class KRXYDDeviceSetupTarget {
public:
    virtual ~KRXYDDeviceSetupTarget() = default;
    // Shows the preparing screen: the sender's name, and the code the sender must give back.
    virtual void prepareForSetupWithDeviceName(const std::string& deviceName, const std::string& code) = 0;
    // The whole dictionary, passwords included; they stay in memory.
    virtual void performSetupWithInfo(const pf::Value& info) = 0;
};

// Takes set-up from a nearby device while first-run set-up runs: offers it for an hour after
// start, abandons an exchange after two minutes without progress, applies the entries that
// concern other services and hands the dictionary to the set-up screen. Main thread only.
class KRXYDDeviceSetupManager final : public GXSingleton<KRXYDDeviceSetupManager>,
                                      public pf::DeviceSetupServerDelegate {
public:
    explicit KRXYDDeviceSetupManager(SingletonKey);
    // Tests: a manager over the given server.
    static pf::Ref<KRXYDDeviceSetupManager> makeForTesting(pf::Ref<pf::DeviceSetupServer> server);

    void start();
    void stop();

    // Offers the manager to the shell's first-run set-up. Defined beside the shell's start-up
    // seams (shell/app/KRXYDDeviceSetupManagerStartup.cpp), which this folder may not include.
    static void installStartupService();

    bool serverWasStarted() const { return _serverWasStarted; }
    bool setupInProgress() const { return _setupInProgress; }
    // The code of the exchange under way; empty when none.
    const std::string& setupCode() const { return _setupCode; }

    void deviceSetupServerWillReceiveSetupInfoForDeviceName(pf::DeviceSetupServer* server,
                                                            const std::string& deviceName) override;
    void deviceSetupServerDidReceiveSetupInfo(pf::DeviceSetupServer* server, const pf::Value& info) override;
    void deviceSetupServerDidFailToReceiveSetupInfo(pf::DeviceSetupServer* server) override;

    static constexpr double kOfferDuration = 3600;
    static constexpr double kSetupTimeout = 120;

protected:
    ~KRXYDDeviceSetupManager() override;

private:
    struct TestingTag {};
    KRXYDDeviceSetupManager(TestingTag, pf::Ref<pf::DeviceSetupServer> server);
    template <typename T, typename... Args> friend pf::Ref<T> pf::make(Args&&... args);

    void observe();
    void applyInfo(const pf::Value& info);
    void _setupDidCancelNotification(pf::Notification* notification);
    void _cancelSetup();
    void _cancelSetupTimeout();
    void _resetSetupTimeout();

    pf::Ref<pf::DeviceSetupServer> _server;
    bool _serverWasStarted = false;
    bool _setupInProgress = false;
    std::string _setupCode;
    pf::Ref<pf::Timer> _setupDisabledTimer;
    pf::Ref<pf::Timer> _setupTimeoutTimer;
};
