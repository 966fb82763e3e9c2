#pragma once

#include "ui/reader/GXClosedCaptionsInterface.h"

// The captions switch as a flag that counts its changes; installed for its lifetime.
class RecordingClosedCaptions final : public GXClosedCaptionsInterface {
public:
    RecordingClosedCaptions() { setShared(this); }
    ~RecordingClosedCaptions() override { setShared(nullptr); }

    bool closedCaptionsAndSDHEnabled() override { return enabled; }
    void setClosedCaptionsAndSDHEnabled(bool value) override {
        enabled = value;
        ++changes;
    }

    bool enabled = false;
    int changes = 0;
};
