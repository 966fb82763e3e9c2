#pragma once

#include <string>
#include <vector>

// The applications installed on the box: each "<Name>.app" folder under the box root's
// "/Applications" whose "Info.plist" names a string "BundleIdentifier". Any thread.
class KRXApplicationWorkspace {
public:
    struct Application {
        std::string bundleIdentifier;
        std::string bundlePath;
        bool operator==(const Application&) const = default;
    };

    // In name order; folders without a readable identifier are left out.
    static std::vector<Application> installedApplications();
};
