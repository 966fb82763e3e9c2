#pragma once

#include "photos/KRXFlickrScreens.h"
#include "ui/controllers/GXMediaMenuController.h"

class GXMediatorProvider;
class KRXFlickrProviderForAccount;
class KRXInternetPhotosAccount;
namespace pf {
class Notification;
}

// One photo-sharing user: adding the user to the saved contacts or removing them (after asking),
// the user's contacts, and the user's albums, each opening a photo browser (or, choosing for the
// screen saver, handed to the block). Main thread.
class KRXFlickrCollectionController final : public GXMediaMenuController {
public:
    static constexpr const char* kAddRemoveIdentifier = "KRXFlickrCollectionControllerAddRemoveIdentifier";
    static constexpr const char* kSubAccountsIdentifier = "KRXFlickrCollectionControllerSubAccountsIdentifier";
    static constexpr const char* kModalIdentifier = "FlickrModalIdentifier";

    KRXFlickrCollectionController(int32_t mode, pf::Ref<KRXInternetPhotosAccount> account);
    static pf::Ref<KRXFlickrCollectionController> initWithModeForAccount(int32_t mode,
                                                                        pf::Ref<KRXInternetPhotosAccount> account);

    int32_t mode() const { return _mode; }
    const pf::Ref<KRXInternetPhotosAccount>& account() const { return _account; }
    KRXFlickrProviderForAccount* accountProvider() const { return _accountProvider.get(); }
    const flickrscreens::CollectionBlock& screenSaverSelectionBlock() const { return _screenSaverSelectionBlock; }
    void setScreenSaverSelectionBlock(flickrscreens::CollectionBlock block) { _screenSaverSelectionBlock = std::move(block); }
    const flickrscreens::PhotoBlock& photoSelectionBlock() const { return _photoSelectionBlock; }
    void setPhotoSelectionBlock(flickrscreens::PhotoBlock block) { _photoSelectionBlock = std::move(block); }

    int64_t defaultIndex() const override;
    bool isNetworkDependent() override { return true; }
    bool gxEventAction(GXEvent& event) override;
    void controlWasActivated() override;

    bool _handleCollectionSelection(GXControl& control);
    bool _handleAddSelection(GXControl& control);
    bool _handleRemoveSelection(GXControl& control);
    bool _handleContactsSelection(GXControl& control);

private:
    ~KRXFlickrCollectionController() override;
    std::string userName() const;
    void _accountDataChanged(pf::Notification* notification);

    const int32_t _mode;
    bool _shownOnce = false;
    // Shown before the user's albums came: the first album becomes the row once they come,
    // unless the user has moved on.
    bool _firstAlbumAwaited = false;
    pf::Ref<pf::Object> _dataSetToken;
    const pf::Ref<KRXInternetPhotosAccount> _account;
    pf::Ref<KRXFlickrProviderForAccount> _accountProvider;
    pf::Ref<GXMediatorProvider> _rowsProvider;
    flickrscreens::CollectionBlock _screenSaverSelectionBlock;
    flickrscreens::PhotoBlock _photoSelectionBlock;
};
