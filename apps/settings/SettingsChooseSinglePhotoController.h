#pragma once

#include "apps/settings/SettingsChoosePhotosController.h"

#include <functional>

class GXPhotoMediaAsset;

// Picks one photo (the conference-room background, for one): lists the store's sources, the
// computers and the cloud photo service, opens a photo browser on the chosen one and hands the
// picked photo's image proxy to the selection block. It neither stores nor leaves by itself:
// the block's owner decides. Main thread.
class SettingsChooseSinglePhotoController : public SettingsChoosePhotosController {
public:
    static constexpr const char* kClassName = "SettingsChooseSinglePhotoController";
    using SelectionBlock = std::function<void(pf::IRef<GXImageProxy> proxy)>;

    static void registerScreen();
    SettingsChooseSinglePhotoController() = default;

    const SelectionBlock& selectionBlock() const { return _selectionBlock; }
    void setSelectionBlock(SelectionBlock block) { _selectionBlock = std::move(block); }

    std::vector<pf::Value> _configureSections() override;
    void _configureView() override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    void _handleZeltoDefaultPhotosSelection() override;
    void _handleLMRSMerchantSelectionWithCollectionID(const pf::Value& collectionID, const std::string& name) override;
    void _handleComputersPhotosSelectionForServer(const pf::Ref<KRXDataServer>& server) override;
    void _handleHalvernSelection() override;

    void _selectedPhoto(const pf::Ref<GXPhotoMediaAsset>& photo);
    // The cloud photo screens hand over the photo's image proxy itself.
    void _selectedImageProxy(pf::IRef<GXImageProxy> proxy);

protected:
    ~SettingsChooseSinglePhotoController() override = default;

private:
    void _browse(const pf::Ref<pf::Object>& collection);
    std::function<void(const pf::Ref<GXPhotoMediaAsset>&)> _photoBlock();

    SelectionBlock _selectionBlock;
};
