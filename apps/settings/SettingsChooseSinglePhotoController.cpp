#include "apps/settings/SettingsChooseSinglePhotoController.h"

#include "apps/settings/SettingsPhotoQueryControllerMaker.h"
#include "apps/settings/SettingsScreens.h"
#include "apps/settings/SettingsStrings.h"
#include "media/model/GXPhotoMediaAsset.h"
#include "media/model/GXPhotoProviderForCollection.h"
#include "merchants/KRXMerchantCoordinator.h"
#include "photos/GXPhotoBrowserController.h"
#include "photos/GXPhotoControlFactory.h"
#include "platform/services/KRXDataServer.h"
#include "settings/store/KRXDefaultPhotos.h"
#include "system/screensaver/KRXMerchantCoordinatorScreenSaverAdditions.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"

namespace {

constexpr int32_t kLimitSound = 17;
constexpr int32_t kBrowserStyle = 0;
constexpr int32_t kSinglePhotoMode = 2;
constexpr const char* kCloudMerchant = "fotorill";

const std::string& field(const pf::Value& dictionary, const char* key) { return dictionary[key].stringValue(); }

pf::Ref<pf::Object> defaultPhotos(int64_t type) {
    KRXDefaultPhotos* photos = KRXDefaultPhotos::shared();
    return photos ? photos->zeltoDefaultPhotosCollection(type) : nullptr;
}

}  // namespace

void SettingsChooseSinglePhotoController::registerScreen() {
    SettingsScreens::registerScreen(kClassName, [] { return pf::Ref<GXController>(pf::make<SettingsChooseSinglePhotoController>()); });
}

std::vector<pf::Value> SettingsChooseSinglePhotoController::_configureSections() {
    pf::Ref<KRXMerchantCoordinator> coordinator = KRXMerchantCoordinator::sharedInstance();
    if (!coordinator) return {};
    // The store's own sources but the ad hoc one, and the cloud photo service: no channels.
    pf::Value kept = pf::Value::array();
    for (const pf::Value& source : screensaverDictionaries(*coordinator).arrayValue()) {
        const std::string& merchantID = field(source, "KRXScreenSaverMerchantID");
        const bool store = merchantID == kKRXStoreMerchantIdentifier && field(source, "canonical-name") != "KRXAdhocScreensaverPhotos";
        if (store || merchantID == kCloudMerchant) kept.append(source);
    }
    return _sectionsForDictionaries(_filterAlbumArtScreensaverDictionary(kept));
}

void SettingsChooseSinglePhotoController::_configureView() {
    menuView()->setTitle(SettingsLocalizedString("WQUSettingChooseSinglePhotoTitle"));
    menuView()->list()->reload();
}

std::optional<pf::Ref<GXControl>> SettingsChooseSinglePhotoController::listMenuItemForRowAtIndexPath(GXListView&,
                                                                                                   const pf::IndexPath& path) {
    if (path.section() < 0 || size_t(path.section()) >= sections().size()) return std::nullopt;
    const bool computers = _isComputersSection(sections()[size_t(path.section())]);
    if (computers ? (path.row() < 0 || size_t(path.row()) >= servers().size()) : !_sourceAtIndexPath(path).isDictionary())
        return std::nullopt;
    auto item = GXMenuItem::control();
    item->setText(_titleForRowAtIndexPath(path));
    item->addAccessoryOfType(kGXMenuItemAccessoryMenuArrow);
    return pf::Ref<GXControl>(item);
}

std::function<void(const pf::Ref<GXPhotoMediaAsset>&)> SettingsChooseSinglePhotoController::_photoBlock() {
    pf::Weak<SettingsChooseSinglePhotoController> weak(this);
    return [weak](const pf::Ref<GXPhotoMediaAsset>& photo) {
        if (auto self = weak.strongRef()) self->_selectedPhoto(photo);
    };
}

void SettingsChooseSinglePhotoController::_browse(const pf::Ref<pf::Object>& collection) {
    if (!collection) return;
    pf::IRef<GXPhotoProviderForCollection> provider =
        GXPhotoProviderForCollection::providerForCollectionControlFactory(collection, GXPhotoControlFactory::standardFactory());
    if (!provider) return;
    pf::Ref<GXPhotoBrowserController> browser =
        GXPhotoBrowserController::controllerForProviderStyle(pf::IRef<GXProvider>(provider.object(), provider.get()), kBrowserStyle);
    if (!browser) return;
    browser->setPhotoSelectionBlock(_photoBlock());
    if (GXControllerStack* stack = this->stack()) stack->pushController(browser);
}

void SettingsChooseSinglePhotoController::_handleZeltoDefaultPhotosSelection() { _browse(defaultPhotos(0)); }

void SettingsChooseSinglePhotoController::_handleLMRSMerchantSelectionWithCollectionID(const pf::Value& collectionID,
                                                                                    const std::string& name) {
    pf::Ref<KRXMerchantCoordinator> coordinator = KRXMerchantCoordinator::sharedInstance();
    const std::string identifier = collectionID.isString() ? collectionID.stringValue() : std::string();
    if (coordinator && isLMRSFeedCollectionReadFromLocal(*coordinator, identifier)) {
        if (std::optional<int64_t> type = _defaultPhotosTypeForLocalStoreCollection(identifier)) _browse(defaultPhotos(*type));
        return;
    }
    _browse(_remoteStoreCollection(collectionID, name));
}

void SettingsChooseSinglePhotoController::_handleComputersPhotosSelectionForServer(const pf::Ref<KRXDataServer>& server) {
    SettingsPhotoQueryControllerMaker* maker = SettingsPhotoQueryControllerMaker::shared();
    pf::Ref<GXController> screen =
        maker && server ? maker->makePhotoQueryController(kSinglePhotoMode, server->serverID(), _photoBlock()) : nullptr;
    if (!screen) return GXSoundHandler::playSound(kLimitSound);
    if (GXControllerStack* stack = this->stack()) stack->pushController(screen);
}

void SettingsChooseSinglePhotoController::_handleHalvernSelection() {
    pf::Weak<SettingsChooseSinglePhotoController> weak(this);
    pf::Ref<GXController> screen = _cloudPhotoRootScreen(kSinglePhotoMode, [weak](pf::IRef<GXImageProxy> proxy) {
        if (auto self = weak.strongRef()) self->_selectedImageProxy(std::move(proxy));
    });
    if (!screen) return;
    if (GXControllerStack* stack = this->stack()) stack->pushController(screen);
}

void SettingsChooseSinglePhotoController::_selectedPhoto(const pf::Ref<GXPhotoMediaAsset>& photo) {
    if (photo) _selectedImageProxy(photo->imageProxy());
}

void SettingsChooseSinglePhotoController::_selectedImageProxy(pf::IRef<GXImageProxy> proxy) {
    // The block may end this chooser's owner, and this chooser with it.
    pf::Ref<SettingsChooseSinglePhotoController> protectedThis(this);
    SelectionBlock block = _selectionBlock;
    if (block && proxy) block(std::move(proxy));
}
