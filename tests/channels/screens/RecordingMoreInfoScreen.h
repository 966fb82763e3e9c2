#pragma once

#include "channels/screens/KRXFeedMoreInfoScreenInterface.h"
#include "ui/controllers/GXController.h"

#include <vector>

// A screen that can be an item detail's more-info pane; it records what it is told.
class RecordingMoreInfoScreen final : public GXController, public KRXFeedMoreInfoScreenInterface {
public:
    void setMoreInfo(bool moreInfo) override { told.push_back(moreInfo); }
    std::vector<bool> told;

private:
    ~RecordingMoreInfoScreen() override = default;
};
