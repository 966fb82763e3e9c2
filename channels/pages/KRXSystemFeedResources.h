#pragma once

#include "merchants/KRXSystemFeedResourcesInterface.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <map>
#include <string>
#include <vector>

class KRXBundleFeedResource;

// The application's resource bundles ("FeedResources/*.resources"), grouped by the namespace
// their information list names ("KRXFeedNamespace"; "" without one), and two computed values:
// "system-time" (seconds since 2001 by the box's clock) and "udid" (the box's identifier for
// the namespace asked in, never its serial). Built once, read-only afterwards: any thread.
class KRXSystemFeedResources final : public pf::Object, public KRXSystemFeedResourcesInterface {
public:
    // Made on first use, and installed as the merchants' system resources.
    static pf::Ref<KRXSystemFeedResources> sharedInstance();

    // The namespace's bundles in order, then the computed values, then the bundles of "".
    pf::Value feedResourceNamedInNamespace(const std::string& name, const std::string& nameSpace) override;

    // The bundles of the folder, by namespace; within one, in byte order of the folder names.
    explicit KRXSystemFeedResources(const std::string& feedResourcesFolder);

private:
    ~KRXSystemFeedResources() override;
    pf::Value bundleResourceNamed(const std::string& name, const std::string& nameSpace);

    std::map<std::string, std::vector<pf::Ref<KRXBundleFeedResource>>> _bundlesByNamespace;
};
