#pragma once

#include "ui/core/display/GXDisplayServices.h"

#include <map>

// The HDMI port's display data as a television would report it; installed for its lifetime.
class FakeDisplayServices final : public GXDisplayServices {
public:
    FakeDisplayServices() { setShared(this); }
    ~FakeDisplayServices() override { setShared(nullptr); }

    pf::Value copyAVServiceProperty(const std::string& key) override {
        auto it = properties.find(key);
        return it == properties.end() ? pf::Value() : it->second;
    }
    bool diagnosticLogSubmissionEnabled() override { return submissionEnabled; }
    void wakeDevice() override { ++wakes; }

    std::map<std::string, pf::Value> properties;
    bool submissionEnabled = true;
    int wakes = 0;
};
