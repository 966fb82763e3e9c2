#pragma once

#include "platform/services/KRXImage.h"
#include "ui/core/theme/GXThemeInfoInterface.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

// A theme that records what the framework asks of it; installed for its lifetime, after which
// the theme that was installed before comes back.
class FakeThemeInfo final : public GXThemeInfoInterface {
public:
    FakeThemeInfo() : _previous(shared()) { setShared(this); }
    ~FakeThemeInfo() override { setShared(_previous); }
    FakeThemeInfo(const FakeThemeInfo&) = delete;
    FakeThemeInfo& operator=(const FakeThemeInfo&) = delete;

    void setSize(pf::Size size) override {
        calls.push_back("setSize");
        sizes.push_back(size);
    }
    void purgeCache() override { calls.push_back("purgeCache"); }
    std::string truncationEllipsis() override {
        return ellipsis ? *ellipsis : GXThemeInfoInterface::truncationEllipsis();
    }
    pf::Ref<KRXImage> ratingImageForString(const std::string& rating) override {
        ratingLookups.push_back(rating);
        auto it = ratings.find(rating);
        return it == ratings.end() ? nullptr : it->second;
    }

    std::vector<std::string> calls;  // "setSize" and "purgeCache", in order
    std::vector<pf::Size> sizes;
    std::optional<std::string> ellipsis;
    std::map<std::string, pf::Ref<KRXImage>> ratings;  // answered for exactly these texts
    std::vector<std::string> ratingLookups;

private:
    GXThemeInfoInterface* _previous;
};
