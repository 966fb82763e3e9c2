#pragma once

#include "merchants/KRXFeedResource.h"
#include "platform/base/Object.h"

#include <string>

namespace pf {
class Bundle;
}

// An installed resource folder read as a feed resource: images by file URL, property lists by
// their content, anything else as the folder's "Localizable" text.
class KRXBundleFeedResource final : public pf::Object, public KRXReadOnlyFeedResource {
public:
    // Null for an empty path or when no folder is there.
    static pf::Ref<KRXBundleFeedResource> initWithBundlePath(const std::string& path);

    const std::string& path() const { return _path; }
    pf::Value feedResourceNamed(const std::string& name) override;

    KRXBundleFeedResource(std::string path, pf::Ref<pf::Bundle> bundle);

private:
    ~KRXBundleFeedResource() override;
    std::string _path;
    pf::Ref<pf::Bundle> _bundle;
};
