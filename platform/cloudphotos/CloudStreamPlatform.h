#pragma once

#include "platform/base/Object.h"

#include <optional>
#include <string>

namespace pf {

class CloudStreamDaemon;
class CloudStreamDeleterPlugin;
class CloudStreamSubscriberPlugin;

// Stand-in for the platform cloud photo framework: what its stream part asks the box, through
// the platform object it is initialised with. Asked from the framework's threads.
class CloudStreamPlatform {
public:
    virtual ~CloudStreamPlatform() = default;

    virtual bool shouldLogAtLevel(int level) = 0;
    virtual std::optional<std::string> fullNameFromFirstNameLastName(const std::string& first,
                                                                     const std::string& last) = 0;
    // The folder downloads go to (mode 0700).
    virtual std::string streamFolder() = 0;
    virtual std::optional<std::string> UDID() = 0;
    virtual std::optional<std::string> hardwareString() = 0;
    virtual std::optional<std::string> OSString() = 0;
    virtual std::optional<std::string> appBundleInfoString() = 0;
    virtual bool policyMayUpload() = 0;
    virtual bool policyMayDownload() = 0;
    virtual bool policyMaySendDelete() = 0;
    virtual bool shouldEnableNewFeatures() = 0;

    // Per person identifier; nullopt where the box has nothing for that person.
    virtual std::optional<std::string> pushTokenForPersonID(const std::string& personID) = 0;
    virtual std::optional<std::string> contentURLForPersonID(const std::string& personID) = 0;
    virtual std::optional<std::string> baseURLForPersonID(const std::string& personID) = 0;
    virtual std::optional<std::string> authTokenForPersonID(const std::string& personID) = 0;

    // The plug-in classes' lookups.
    virtual IRef<CloudStreamSubscriberPlugin> subscriberPluginForPersonID(const std::string& personID) = 0;
    virtual IRef<CloudStreamDeleterPlugin> deleterPluginForPersonID(const std::string& personID) = 0;

    virtual Ref<CloudStreamDaemon> theDaemon() = 0;
};

// Told of the daemon's state and of authentication failures.
class CloudStreamDaemonDelegate {
public:
    virtual ~CloudStreamDaemonDelegate() = default;
    virtual void daemonDidBecomeIdle(CloudStreamDaemon* daemon) {}
    virtual void daemonDidBecomeBusy(CloudStreamDaemon* daemon) {}
    virtual void daemonDidReceiveAuthenticationFailureForPersonID(CloudStreamDaemon* daemon,
                                                                  const std::string& personID) = 0;
};

}  // namespace pf
