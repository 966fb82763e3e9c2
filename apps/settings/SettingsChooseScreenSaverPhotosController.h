#pragma once

#include "apps/settings/SettingsChoosePhotosController.h"

// Where the photo screen saver takes its photos from: the built-in sets, the store's
// collections, a computer, the cloud photo service or a channel. The source in use is marked;
// a choice stores the new source or opens the screen that completes it. Without any store
// source only the reset to the built-in photos is offered. Main thread.
class SettingsChooseScreenSaverPhotosController : public SettingsChoosePhotosController {
public:
    static constexpr const char* kClassName = "SettingsChooseScreenSaverPhotosController";
    static void registerScreen();

    SettingsChooseScreenSaverPhotosController() = default;

    std::vector<pf::Value> _configureSections() override;
    void _configureView() override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    void _handleAdhocPhotosSelection() override;
    void _handleZeltoDefaultPhotosSelection() override;
    void _handleLMRSMerchantSelectionWithCollectionID(const pf::Value& collectionID, const std::string& name) override;
    void _handleComputersPhotosSelectionForServer(const pf::Ref<KRXDataServer>& server) override;
    void _handleHalvernSelection() override;
    void _handleFeedMerchantSelectionForMerchant(const pf::Ref<KRXMerchant>& merchant) override;

protected:
    ~SettingsChooseScreenSaverPhotosController() override = default;

private:
    void _showResetDialog();
    void _removeSelf();
    void _push(pf::Ref<GXController> screen);
};
