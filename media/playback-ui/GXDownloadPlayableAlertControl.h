#pragma once

#include "platform/base/Object.h"

class GXMediaAsset;

// The pop-up that offers a title the box has been loading once it can play.
class GXDownloadPlayableAlertControl {
public:
    static void postPlayableAlertForAsset(const pf::Ref<GXMediaAsset>& asset);
};
