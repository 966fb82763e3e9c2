/*
 * Turns a button press into playback or a resumed download of the object that the control carries.
 * Select is routed by the selection type, while Play goes straight to playback. The result tells
 * the caller whether the press was used: an unknown type or an object of the wrong kind gives
 * false.
 */
#include "ui/lists/GXMediaObjectButtonSelectionHandler.h"

#include "media/model/GXDownload.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaPlayerManagerInterface.h"
#include "media/model/GXMediaType.h"
#include "platform/services/KRXDataItem.h"
#include "ui/core/appliances/GXApplianceManagerInterface.h"
#include "ui/core/controls/GXControl.h"
#include "ui/core/foundation/GXSoundHandler.h"

namespace {
constexpr int32_t kSelectionSound = 1;
}

bool GXMediaObjectButtonSelectionHandler::handleSelectionForControl(GXControl& control) {
    switch (_selectionType) {
        case 0: return _handlePlaySelectionForControl(control);
        case 1: return _handleStartDownloadSelectionForControl(control);
        default: return false;
    }
}

bool GXMediaObjectButtonSelectionHandler::_handlePlaySelectionForControl(GXControl& control) {
    GXSoundHandler::playSound(kSelectionSound);
    pf::Ref<pf::Object> object = control.object().objectValue();
    if (auto* asset = dynamic_cast<GXMediaAsset*>(object.get())) {
        // These videos are opened by the appliance manager, which gets the control's whole value
        // and whose answer is passed on.
        if (asset->mediaType() == GXMediaType::ytVideo()) {
            GXApplianceManagerInterface* manager = GXApplianceManagerInterface::shared();
            return manager && manager->handlePlayUserInfo(control.object(), pf::Value());
        }
        // The press counts as handled even when there is no player manager to present the asset.
        if (GXMediaPlayerManagerInterface* manager = GXMediaPlayerManagerInterface::shared())
            manager->presentMediaAsset(pf::IRef<GXMediaAsset>(object, asset), pf::Value());
        return true;
    }
    if (auto item = pf::dynamicCast<KRXDataItem>(object)) {
        if (GXMediaPlayerManagerInterface* manager = GXMediaPlayerManagerInterface::shared())
            manager->presentKRXMediaAsset(item, pf::Value());
        return true;
    }
    return false;
}

bool GXMediaObjectButtonSelectionHandler::_handleStartDownloadSelectionForControl(GXControl& control) {
    pf::Ref<pf::Object> object = control.object().objectValue();
    auto* download = dynamic_cast<GXDownload*>(object.get());
    if (!download) return false;
    // Played only after the cast has succeeded, so a control without a download stays silent.
    GXSoundHandler::playSound(kSelectionSound);
    download->resume();
    return true;
}
