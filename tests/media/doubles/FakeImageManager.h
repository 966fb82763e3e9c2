#pragma once

#include "media/images/GXImageManagerInterface.h"
#include "platform/foundation/URL.h"
#include "platform/services/KRXImage.h"

#include <map>
#include <string>
#include <vector>

// The general-purpose image manager for its lifetime: names images after their URL's last
// component, answers the images a test stores, and records what it was asked.
class FakeImageManager final : public GXImageManagerInterface {
public:
    FakeImageManager() { setShared(this); }
    ~FakeImageManager() override { setShared(nullptr); }

    std::optional<std::string> imageNameFromURL(const pf::URL& url) override {
        nameRequests.push_back(url.absoluteString());
        return "id-" + url.absoluteString();
    }
    pf::Ref<KRXImage> imageNamed(const std::string& name) override {
        auto it = images.find(name);
        return it == images.end() ? nullptr : it->second;
    }
    void writeImageFromURL(const pf::URL& url) override { writes.push_back(url.absoluteString()); }

    std::map<std::string, pf::Ref<KRXImage>> images;
    std::vector<std::string> nameRequests, writes;
};
