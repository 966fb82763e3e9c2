#pragma once

#include "photos/KRXFlickrScreens.h"
#include "ui/controllers/GXMediaMenuController.h"

class GXMediatorProvider;
class KRXFlickrContactsProviderForAccount;
class KRXInternetPhotosAccount;
namespace pf {
class Notification;
}

// The contacts of one photo-sharing user, under a row back to the channel's root. Choosing a
// contact opens that user's screen; browsing from contact to contact keeps the stack bounded by
// dropping the oldest user and contacts screens. Main thread.
class KRXFlickrContactsController final : public GXMediaMenuController {
public:
    // With this many contacts screens on the stack the oldest pair goes.
    static constexpr size_t kMaxContactsScreens = 6;

    KRXFlickrContactsController(int32_t mode, pf::Ref<KRXInternetPhotosAccount> account);
    static pf::Ref<KRXFlickrContactsController> initWithModeForAccount(int32_t mode, pf::Ref<KRXInternetPhotosAccount> account);

    int32_t mode() const { return _mode; }
    const pf::Ref<KRXInternetPhotosAccount>& account() const { return _account; }
    KRXFlickrContactsProviderForAccount* contactsProvider() const { return _contactsProvider.get(); }
    const flickrscreens::CollectionBlock& screenSaverSelectionBlock() const { return _screenSaverSelectionBlock; }
    void setScreenSaverSelectionBlock(flickrscreens::CollectionBlock block) { _screenSaverSelectionBlock = std::move(block); }
    const flickrscreens::PhotoBlock& photoSelectionBlock() const { return _photoSelectionBlock; }
    void setPhotoSelectionBlock(flickrscreens::PhotoBlock block) { _photoSelectionBlock = std::move(block); }

    bool isNetworkDependent() override { return true; }

    bool _handleReturnSelection(GXControl& control);
    bool _handleContactSelection(GXControl& control);

private:
    ~KRXFlickrContactsController() override;
    std::string userName() const;
    void _contactsChanged(pf::Notification* notification);

    const int32_t _mode;
    pf::Ref<pf::Object> _dataSetToken;
    const pf::Ref<KRXInternetPhotosAccount> _account;
    pf::Ref<KRXFlickrContactsProviderForAccount> _contactsProvider;
    pf::Ref<GXMediatorProvider> _rowsProvider;
    flickrscreens::CollectionBlock _screenSaverSelectionBlock;
    flickrscreens::PhotoBlock _photoSelectionBlock;
};
