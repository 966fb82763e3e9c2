#pragma once

#include "platform/base/Object.h"

#include <string>

namespace pf {
class Bundle;
}
class ZQPrivacyFlow;

// One onboarding bundle: a bundle folder named after its identifier, with an information list and
// the localised texts of one data-collecting feature.
class ZQBundle final : public pf::Object {
public:
    // Through the shared manager; null when there is no such bundle.
    static pf::Ref<ZQBundle> bundleWithIdentifier(const std::string& identifier);
    // Null when there is no bundle folder at the path.
    static pf::Ref<ZQBundle> bundleAtPath(const std::string& path);
    explicit ZQBundle(pf::Ref<pf::Bundle> bundle);

    // A new flow on every call (the texts are read again); null when the bundle has no splash.
    pf::Ref<ZQPrivacyFlow> privacyFlow() const;

    // "PFBundleIdentifier" of the information list; "" when it names none.
    const std::string& identifier() const { return _identifier; }
    pf::Bundle* bundle() const { return _bundle.get(); }
    // "PFBundleShortVersionString"; "" when missing.
    const std::string& bundleVersion() const { return _bundleVersion; }

    std::string description() const override { return "ZQBundle <" + _identifier + ">"; }

private:
    ~ZQBundle() override;

    std::string _identifier;
    pf::Ref<pf::Bundle> _bundle;
    std::string _bundleVersion;
};
