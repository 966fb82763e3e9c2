#pragma once

#include "platform/cloudphotos/CloudStreamDaemon.h"
#include "platform/cloudphotos/CloudStreamPlatform.h"

#include <mutex>

// What the box tells the cloud photo framework's stream part: folders, plug-ins, policies, the
// box's identity strings, and per person identifier (only the signed-in cloud account's) the
// service URLs, push token and authentication token.
class KRXHalvernMyZFPlatform final : public pf::Object,
                                     public pf::CloudStreamPlatform,
                                     public pf::CloudStreamDaemonDelegate {
public:
    KRXHalvernMyZFPlatform() = default;

    bool shouldLogAtLevel(int level) override { return true; }
    std::optional<std::string> fullNameFromFirstNameLastName(const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::string streamFolder() override;
    std::optional<std::string> UDID() override;
    std::optional<std::string> hardwareString() override;
    std::optional<std::string> OSString() override;
    std::optional<std::string> appBundleInfoString() override;
    bool policyMayUpload() override { return false; }
    bool policyMayDownload() override { return true; }
    bool policyMaySendDelete() override { return true; }
    bool shouldEnableNewFeatures() override { return true; }

    std::optional<std::string> pushTokenForPersonID(const std::string& personID) override;
    std::optional<std::string> contentURLForPersonID(const std::string& personID) override;
    std::optional<std::string> baseURLForPersonID(const std::string& personID) override;
    std::optional<std::string> authTokenForPersonID(const std::string& personID) override;

    pf::IRef<pf::CloudStreamSubscriberPlugin> subscriberPluginForPersonID(const std::string& personID) override;
    pf::IRef<pf::CloudStreamDeleterPlugin> deleterPluginForPersonID(const std::string& personID) override;

    pf::Ref<pf::CloudStreamDaemon> theDaemon() override;

    void daemonDidReceiveAuthenticationFailureForPersonID(pf::CloudStreamDaemon* daemon,
                                                          const std::string& personID) override;

    // Tests: forgets the values computed once (device identifier, system string), as a new
    // process would.
    static void resetComputedValuesForTesting();

private:
    ~KRXHalvernMyZFPlatform() override = default;

    std::mutex _daemonMutex;
    pf::Ref<pf::CloudStreamDaemon> _daemon;
};
