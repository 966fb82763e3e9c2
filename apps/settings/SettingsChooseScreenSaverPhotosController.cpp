#include "apps/settings/SettingsChooseScreenSaverPhotosController.h"

#include "media/model/GXParentalControlManagerInterface.h"
#include "platform/base/Format.h"
#include "platform/foundation/RunLoop.h"
#include "apps/settings/SettingsScreens.h"
#include "apps/settings/SettingsStrings.h"
#include "settings/store/KRXDefaultPhotos.h"
#include "settings/store/KRXSettingsFacade.h"
#include "shell/mainmenu/GXApplianceManager.h"
#include "merchants/KRXMerchant.h"
#include "merchants/KRXMerchantCoordinator.h"
#include "platform/services/KRXDataServer.h"
#include "system/screensaver/KRXMerchantCoordinatorScreenSaverAdditions.h"
#include "system/screensaver/KRXScreenSaverArchiver.h"
#include "ui/controls/GXOptionDialog.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <algorithm>

namespace {

constexpr int32_t kSelectionSound = 1;
constexpr int32_t kLimitSound = 17;
constexpr int32_t kHiddenAccessMode = 1;
constexpr int32_t kAskAccessMode = 2;
constexpr int32_t kCloudRootForScreenSaver = 1;
constexpr const char* kComputersAppliance = "com.zelto.dorvane.appliance.computers";
constexpr const char* kComputersScreenSaverCategory = "photos-screen-saver";
constexpr const char* kCloudMerchant = "fotorill";
constexpr const char* kPhotoSharingMerchant = "flickr";

KRXSettingsFacade& facade() { return *KRXSettingsFacade::sharedInstance(); }

const std::string& field(const pf::Value& dictionary, const char* key) { return dictionary[key].stringValue(); }

// The source in use, as the archive describes it.
struct Current {
    std::string type;
    pf::Value serverID, collectionID, collectionName;
    static Current read() {
        const pf::Value archive = facade().screenSaverCollectionArchive();
        return {KRXScreenSaverArchiver::screenSaverTypeFromArchive(archive),
                KRXScreenSaverArchiver::screenSaverServerIDFromArchive(archive),
                KRXScreenSaverArchiver::screenSaverCollectionIDFromArchive(archive),
                KRXScreenSaverArchiver::screenSaverCollectionNameFromArchive(archive)};
    }
    bool isServer(const std::string& identifier) const { return serverID.isString() && serverID.stringValue() == identifier; }
};

void storeDefaultPhotos(int64_t type) {
    KRXDefaultPhotos* photos = KRXDefaultPhotos::shared();
    if (pf::Ref<pf::Object> collection = photos ? photos->zeltoDefaultPhotosCollection(type) : nullptr)
        facade().setScreenSaverPhotoCollection(collection);
}

}  // namespace

void SettingsChooseScreenSaverPhotosController::registerScreen() {
    SettingsScreens::registerScreen(kClassName,
                                    [] { return pf::Ref<GXController>(pf::make<SettingsChooseScreenSaverPhotosController>()); });
}

std::vector<pf::Value> SettingsChooseScreenSaverPhotosController::_configureSections() {
    pf::Ref<KRXMerchantCoordinator> coordinator = KRXMerchantCoordinator::sharedInstance();
    if (!coordinator) return {};
    pf::Value sources = _filterAdhocScreensaverDictionary(screensaverDictionaries(*coordinator));
    return _sectionsForDictionaries(_filterAlbumArtScreensaverDictionary(sources));
}

void SettingsChooseScreenSaverPhotosController::_configureView() {
    const bool storeListed = std::any_of(sections().begin(), sections().end(), [](const pf::Value& section) {
        const auto& rows = section.arrayValue();
        return std::any_of(rows.begin(), rows.end(), [](const pf::Value& row) {
            return field(row, "KRXScreenSaverMerchantID") == kKRXStoreMerchantIdentifier;
        });
    });
    if (storeListed) {
        menuView()->setTitle(SettingsLocalizedString("WQUSettingScreenSaverChoosePhotos"));
        menuView()->list()->reload();
        return;
    }
    // Asked once the push is over: the dialog's own loop must not run inside the stack's change.
    pf::Weak<SettingsChooseScreenSaverPhotosController> weak(this);
    pf::RunLoop::main()->performAfterDelay(0, [weak] {
        if (auto self = weak.strongRef()) self->_showResetDialog();
    });
}

void SettingsChooseScreenSaverPhotosController::_showResetDialog() {
    pf::Ref<SettingsChooseScreenSaverPhotosController> protectedThis(this);
    const Current current = Current::read();
    auto dialog = pf::make<GXModalOptionDialog>();
    dialog->setTitle(SettingsLocalizedString("WQUSettingScreenSaverChoosePhotos"));
    const bool natureInUse = current.type == KRXScreenSaverArchiverTypeDefaultNaturePhotos;
    if (!natureInUse) {
        dialog->setPrimaryInfoText(pf::format(SettingsLocalizedString("WQUSettingScreenSaverDefaultPhotosAlertWithOptionsText"),
                                              current.collectionName.isString() ? current.collectionName.stringValue()
                                                                                : std::string()));
        dialog->addOptionText(SettingsLocalizedString("WQUSettingScreenSaverDefaultPhotosResetOption"));
        dialog->addOptionTextIsDefault(localizedStoreString("Cancel"), true);
    } else {
        dialog->setPrimaryInfoText(SettingsLocalizedString("WQUSettingScreenSaverDefaultPhotosAlertText"));
        dialog->addOptionText(localizedStoreString("OK"));
    }
    const int64_t chosen = dialog->runModal();
    if (!natureInUse && chosen == 0) {
        GXSoundHandler::playSound(kSelectionSound);
        storeDefaultPhotos(0);
    }
    // On the next turn, after the dialog has gone.
    pf::Weak<SettingsChooseScreenSaverPhotosController> weak(this);
    pf::RunLoop::main()->performAfterDelay(0, [weak] {
        if (auto self = weak.strongRef()) self->_removeSelf();
    });
}

void SettingsChooseScreenSaverPhotosController::_removeSelf() {
    if (GXControllerStack* stack = this->stack()) stack->removeController(pf::Ref<GXController>(this));
}

void SettingsChooseScreenSaverPhotosController::_push(pf::Ref<GXController> screen) {
    if (!screen) return;
    if (GXControllerStack* stack = this->stack()) stack->pushController(std::move(screen));
}

// MARK: Rows

std::optional<pf::Ref<GXControl>> SettingsChooseScreenSaverPhotosController::listMenuItemForRowAtIndexPath(
    GXListView&, const pf::IndexPath& path) {
    if (path.section() < 0 || size_t(path.section()) >= sections().size()) return std::nullopt;
    const Current current = Current::read();
    auto item = GXMenuItem::control();
    bool marked = false;
    bool arrow = false;
    if (_isComputersSection(sections()[size_t(path.section())])) {
        if (path.row() < 0 || size_t(path.row()) >= servers().size()) return std::nullopt;
        item->setText(_titleForRowAtIndexPath(path));
        arrow = true;
        marked = current.type == KRXScreenSaverArchiverTypeLocal && _indexOfServerWithID(current.serverID) == path.row();
    } else {
        const pf::Value source = _sourceAtIndexPath(path);
        if (!source.isDictionary()) return std::nullopt;
        const std::string& canonical = field(source, "canonical-name");
        const std::string& merchantID = field(source, "KRXScreenSaverMerchantID");
        const pf::Value& collection = source["photo-collection-identifier"];
        const bool feed = current.type == KRXScreenSaverArchiverTypeFeed;
        if (canonical == "KRXAdhocScreensaverPhotos") {
            pf::Ref<KRXMerchantCoordinator> coordinator = KRXMerchantCoordinator::sharedInstance();
            pf::Ref<KRXMerchant> merchant = coordinator && current.serverID.isString()
                                                ? screensaverMerchantWithIdentifier(*coordinator, current.serverID.stringValue())
                                                : nullptr;
            item->setText(_titleForDictionary(source, merchant.get()));
            if (current.collectionName.isString()) item->setRightJustifiedText(current.collectionName.stringValue());
            marked = true;
        } else if (canonical == "KRXNativeScreensaverDefaultPhotos") {
            item->setText(_titleForRowAtIndexPath(path));
            marked = current.type == KRXScreenSaverArchiverTypeDefaultNaturePhotos;
        } else if (merchantID == kKRXStoreMerchantIdentifier) {
            item->setText(_titleForRowAtIndexPath(path));
            marked = feed && current.isServer(merchantID) && collection == current.collectionID;
        } else if (merchantID == kCloudMerchant) {
            item->setText(_titleForRowAtIndexPath(path));
            arrow = true;
            marked = current.type == KRXScreenSaverArchiverTypeHalvern;
        } else {
            item->setText(_titleForRowAtIndexPath(path));
            arrow = source["has-multiple-photo-collections"].boolValue();
            marked = (feed && current.isServer(merchantID) && (collection.isNull() || collection == current.collectionID)) ||
                     (merchantID == kPhotoSharingMerchant && current.type == KRXScreenSaverArchiverTypeFlickr);
        }
    }
    if (marked) item->addAccessoryOfType(kGXMenuItemAccessoryCheckMark);
    if (arrow) item->addAccessoryOfType(kGXMenuItemAccessoryMenuArrow);
    return pf::Ref<GXControl>(item);
}

// MARK: Choices

void SettingsChooseScreenSaverPhotosController::_handleAdhocPhotosSelection() {
    GXSoundHandler::playSound(kSelectionSound);
    _removeSelf();
}

void SettingsChooseScreenSaverPhotosController::_handleZeltoDefaultPhotosSelection() {
    GXSoundHandler::playSound(kSelectionSound);
    storeDefaultPhotos(0);
    _removeSelf();
}

void SettingsChooseScreenSaverPhotosController::_handleLMRSMerchantSelectionWithCollectionID(const pf::Value& collectionID,
                                                                                          const std::string& name) {
    GXSoundHandler::playSound(kSelectionSound);
    pf::Ref<KRXMerchantCoordinator> coordinator = KRXMerchantCoordinator::sharedInstance();
    const std::string identifier = collectionID.isString() ? collectionID.stringValue() : std::string();
    if (coordinator && isLMRSFeedCollectionReadFromLocal(*coordinator, identifier)) {
        // Only the two built-in sets are read locally; any other identifier is ignored.
        std::optional<int64_t> type = _defaultPhotosTypeForLocalStoreCollection(identifier);
        if (!type) return;
        storeDefaultPhotos(*type);
        _removeSelf();
        return;
    }
    pf::Ref<pf::Object> collection = _remoteStoreCollection(collectionID, name);
    const auto& store = facade().screenSaverSetCollectionBlock();
    if (collection && store) store(collection);
}

void SettingsChooseScreenSaverPhotosController::_handleComputersPhotosSelectionForServer(const pf::Ref<KRXDataServer>& server) {
    GXSoundHandler::playSound(kSelectionSound);
    pf::Value args = pf::Value::array();
    if (server && !server->serverID().isNull()) args.append(server->serverID());
    _push(GXApplianceManager::sharedInstance()->controllerForApplianceKeyIdentifierArgs(kComputersAppliance,
                                                                                       kComputersScreenSaverCategory, args));
}

void SettingsChooseScreenSaverPhotosController::_handleHalvernSelection() {
    GXSoundHandler::playSound(kSelectionSound);
    _push(_cloudPhotoRootScreen(kCloudRootForScreenSaver, nullptr));
}

void SettingsChooseScreenSaverPhotosController::_handleFeedMerchantSelectionForMerchant(const pf::Ref<KRXMerchant>& merchant) {
    GXSoundHandler::playSound(kSelectionSound);
    if (!merchant) return;
    pf::Ref<GXController> screen = merchant->controllerForScreensaverPhotosSelection();
    if (!screen) return;
    GXParentalControlManagerInterface* parental = GXParentalControlManagerInterface::shared();
    const int32_t mode = parental && parental->accessControlEnabled()
                             ? parental->accessModeForMerchantIdentifier(merchant->identifier().value_or(""))
                             : 0;
    // Parental controls fail closed: a hidden channel never opens, an asking one only behind the passcode.
    if (mode == kHiddenAccessMode) return GXSoundHandler::playSound(kLimitSound);
    if (mode == kAskAccessMode) screen = _guardedByPasscode(std::move(screen));
    _push(std::move(screen));
}
