/*
 * Answers resource lookups from the bundles of one folder and from two values computed on request.
 * The constructor scans the folder and files each bundle under its namespace; after that, lookups
 * only read the map. sharedInstance builds the common instance and installs it behind the
 * interface through which merchants reach it.
 */
#include "channels/pages/KRXSystemFeedResources.h"

#include "channels/pages/KRXBundleFeedResource.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FileSystem.h"
#include "platform/services/KRXDevice.h"
#include "ui/core/foundation/BundleGXAdditions.h"

namespace {
constexpr const char* kBundleExtension = ".resources";
}

pf::Ref<KRXSystemFeedResources> KRXSystemFeedResources::sharedInstance() {
    // The reference is allocated and never freed, so the raw pointer given to setShared stays
    // valid until exit. Without a primary resource bundle the path is empty and the instance holds
    // no bundles.
    static pf::Ref<KRXSystemFeedResources>* shared = [] {
        pf::Ref<pf::Bundle> bundle = primaryResourceBundle();
        auto* instance = new pf::Ref<KRXSystemFeedResources>(
            pf::make<KRXSystemFeedResources>(bundle ? bundle->bundlePath() + "/FeedResources" : std::string()));
        KRXSystemFeedResourcesInterface::setShared(instance->get());
        return instance;
    }();
    return *shared;
}

KRXSystemFeedResources::KRXSystemFeedResources(const std::string& folder) {
    if (folder.empty()) return;
    // Sorted by name, so the first bundle to define a name is always the same one.
    std::optional<std::vector<std::string>> names = pf::contentsOfDirectory(folder);
    if (!names) return;
    const std::string extension = kBundleExtension;
    for (const std::string& name : *names) {
        // The name must be longer than the extension, which also keeps the subtraction from
        // wrapping: "News.resources" has 14 characters against 10 and passes, a bare ".resources"
        // is skipped.
        if (name.size() <= extension.size() || name.compare(name.size() - extension.size(), extension.size(), extension) != 0)
            continue;
        pf::Ref<KRXBundleFeedResource> resource = KRXBundleFeedResource::initWithBundlePath(folder + "/" + name);
        if (!resource) continue;
        pf::Ref<pf::Bundle> bundle = pf::Bundle::bundleWithPath(resource->path());
        const pf::Value nameSpace = bundle ? bundle->infoDictionary()["KRXFeedNamespace"] : pf::Value();
        // A bundle without a textual namespace goes under the empty key, the last place a lookup
        // tries.
        _bundlesByNamespace[nameSpace.isString() ? nameSpace.stringValue() : std::string()].push_back(std::move(resource));
    }
}

KRXSystemFeedResources::~KRXSystemFeedResources() = default;

pf::Value KRXSystemFeedResources::bundleResourceNamed(const std::string& name, const std::string& nameSpace) {
    auto it = _bundlesByNamespace.find(nameSpace);
    if (it == _bundlesByNamespace.end()) return pf::Value();
    for (const pf::Ref<KRXBundleFeedResource>& bundle : it->second) {
        pf::Value value = bundle->feedResourceNamed(name);
        if (!value.isNull()) return value;
    }
    return pf::Value();
}

pf::Value KRXSystemFeedResources::feedResourceNamedInNamespace(const std::string& name, const std::string& nameSpace) {
    // A bundle of the namespace asked for may define "system-time" or "udid" itself and wins over
    // the computed value. A bundle of "" cannot, because it is searched after them.
    if (!nameSpace.empty()) {
        pf::Value value = bundleResourceNamed(name, nameSpace);
        if (!value.isNull()) return value;
    }
    if (name == "system-time") return pf::Value(pf::Clock::currentDate().timeIntervalSinceReferenceDate());
    if (name == "udid") {
        std::string identifier = KRXDevice::channelIdentifierForNamespace(nameSpace);
        // An empty identifier ends the lookup with null; the bundles of "" are not tried for it.
        return identifier.empty() ? pf::Value() : pf::Value(identifier);
    }
    return bundleResourceNamed(name, "");
}
