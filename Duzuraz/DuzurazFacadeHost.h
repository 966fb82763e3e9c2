#pragma once

#include "vaz/vurozu-device/velorn/DuzurazHost.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

// The facade as the client library and its bridge see it: its identity, languages and switches,
// and the ping lock it shares with the bridge. Installed at start-up (DuzurazStartup.h).
class DuzurazFacadeHost final : public duzuraz::DuzurazHost {
public:
    std::string dataDirectory() const override;
    std::string esn() const override;
    bool vimmera() const override;
    std::optional<std::string> deviceLanguage() const override;
    std::optional<std::string> softwareVersion() const override;
    uint32_t certificationVersion() const override;
    std::optional<std::map<std::string, std::vector<int64_t>>> contentProfiles() const override;
    std::string zadoCAFilePath() const override;
    bool isLoggingToConsole() const override;

    // The applied configuration's settings; the built-in values until one is applied.
    bool http500RetriesMethod() const override;
    bool contentHeaderCacheEnabled() const override;
    int manifestExpirationInSeconds() const override;
    int headerDownloaderCacheSize() const override;
    int prefetchTimeoutInSeconds() const override;
    int connectTimeoutMS() const override;
    int connectTimeoutSlowMS() const override;
    int connectRetries() const override;
    bool roundForTargetDuration() const override;
    bool stallNotificationIntrplay() const override;
    void unsupportedSWVersion(std::optional<std::string> userText) override;
    void updateStaleCredentials() override;
    void forceLogoutUser(bool notify) override;
    void postLoginFailure() override;
    // The service's cookies in the box's shared store, dropped with the device's authentication.
    void deleteAllCookies() override;
    // The parental manager's check, which counts wrong entries and locks out after too many for
    // every caller alike: DZErr_OK when accepted, DZErr_Bad when refused or locked out (also
    // when the box has no parental manager). Asked off the main thread, it waits for the main
    // thread at most 10 s, and no longer than until the bridge comes down.
    duzuraz::DZErrors checkParentalControlPIN(const std::string& pin) override;
    void setPINCheckWaitForTesting(std::chrono::milliseconds wait) { mPINCheckWait = wait; }
    size_t pinChecksWaitingForTesting();

    std::string zadoServerUrl() const override;
    std::optional<std::string> userAgentApplicationVersion() const override;
    void setUserAccountPreferredLanguages(std::vector<std::string> languages) override;
    int runtimeState() const override;
    bool tryLockPing() override;
    void unlockPing() override;
    // The bridge's end of the facade's one event connection (DuzurazFacadeAPI).
    void objectsync() override;
    void writeResponse(std::string json) override;
    void cleanup() override;

private:
    struct PendingPINCheck;
    std::chrono::milliseconds mPINCheckWait = std::chrono::seconds(10);
    // The checks waiting for the main thread, and whether the bridge is coming down. The main
    // thread may be the one that brings it down, and the teardown waits for the bridge's
    // requests: it answers these at once (refused) rather than wait out their bound.
    std::mutex mPINChecksLock;
    std::vector<std::shared_ptr<PendingPINCheck>> mPINChecks;
    bool mBridgeClosing = false;
};
