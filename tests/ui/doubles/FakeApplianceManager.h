#pragma once

#include "ui/core/appliances/GXApplianceManagerInterface.h"

#include <map>
#include <vector>

// An appliance manager that knows the strings file names it is given and arranges the infos put in
// `arranged`; installed for its lifetime.
class FakeApplianceManager final : public GXApplianceManagerInterface {
public:
    explicit FakeApplianceManager(std::map<std::string, std::string> tables = {}) : _tables(std::move(tables)) {
        setShared(this);
    }
    ~FakeApplianceManager() override { setShared(nullptr); }

    std::optional<std::string> localizedStringsFileNameForApplianceIdentifier(
        const std::string& applianceIdentifier) override {
        auto it = _tables.find(applianceIdentifier);
        if (it == _tables.end()) return std::nullopt;
        return it->second;
    }
    std::vector<pf::Ref<GXApplianceInfo>> arrangedAppliances() override { return arranged; }

    std::vector<pf::Ref<GXApplianceInfo>> arranged;

    // Records what it is offered to play and answers `plays`.
    bool handlePlayUserInfo(const pf::Value& item, const pf::Value&) override {
        offeredToPlay.push_back(item);
        return plays;
    }
    std::vector<pf::Value> offeredToPlay;
    bool plays = true;

private:
    std::map<std::string, std::string> _tables;
};
