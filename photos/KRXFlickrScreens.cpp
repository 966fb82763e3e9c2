#include "photos/KRXFlickrScreens.h"

#include "media/model/GXPhotoMediaCollection.h"
#include "photos/GXPhotoControlFactory.h"
#include "photos/KRXFlickrProviderForCollection.h"
#include "photos/KRXInternetPhotosAccount.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXIconPreviewController.h"
#include "ui/controllers/GXController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXMediaMenuController.h"
#include "ui/lists/GXListControl.h"
#include "ui/lists/GXMenuSavedState.h"
#include "ui/core/controls/GXBlockSelectionHandler.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"
#include "ui/widgets/KRXImageUtilities.h"

namespace flickrscreens {

namespace {
constexpr int32_t kLimitSound = 17;
constexpr const char* kLogoName = "FlickrLogoWhite";
}  // namespace

std::optional<std::string> chooserTitleForMode(int32_t mode) {
    if (mode == kModePhotoChooser) return localizedStoreString("FlickrSinglePhotoChooserTitle");
    if (mode == kModeScreenSaverChooser) return localizedStoreString("FlickrScreenSaverChooserTitle");
    return std::nullopt;
}

bool consumesPlayInChooserMode(int32_t mode, GXEvent& event) {
    if (mode != kModeScreenSaverChooser && mode != kModePhotoChooser) return false;
    const int32_t action = event.remoteAction();
    if (action != kGXRemotePlayPauseButton && action != kGXRemotePlay) return false;
    GXSoundHandler::playSound(kLimitSound);
    return true;
}

pf::Ref<KRXImage> logoImage() { return imageFromPrimaryBundle(kLogoName, "png"); }

pf::Ref<GXIconPreviewController> logoPreview() {
    auto preview = pf::make<GXIconPreviewController>();
    preview->setImage(logoImage());
    preview->setIconHeightFactor(0.6f);
    preview->setIconVerticalPosition(0.426f);
    preview->setIconHorizontalPosition(0.516f);
    return preview;
}

pf::Ref<GXMenuItem> menuRow(const std::string& text, bool menuArrow, std::function<bool(GXControl&)> handler) {
    auto item = GXMenuItem::control();
    item->setText(text);
    if (menuArrow) item->addAccessoryOfType(kGXMenuItemAccessoryMenuArrow);
    auto selection = pf::make<GXBlockSelectionHandler>();
    selection->setSelectBlock(std::move(handler));
    item->setSelectionHandler(pf::IRef<GXSelectionHandler>(selection));
    return item;
}

void setSelectionHandlerOfProvider(const pf::IRef<GXProvider>& provider, pf::IRef<GXSelectionHandler> handler) {
    if (!provider) return;
    pf::IRef<GXControlFactory> factory = provider->controlFactory();
    if (auto* photos = dynamic_cast<GXPhotoControlFactory*>(factory.get())) photos->setSelectionHandler(std::move(handler));
}

pf::Ref<GXPhotoBrowserController> browserForCollection(const pf::Ref<GXPhotoMediaCollection>& collection, int32_t mode,
                                                       const CollectionBlock& screenSaverSelection,
                                                       const PhotoBlock& photoSelection) {
    pf::IRef<GXPhotoProviderForCollection> photos = KRXFlickrProviderForCollection::providerForCollection(pf::Ref<pf::Object>(collection));
    auto* provider = photos ? dynamic_cast<GXProvider*>(photos.get()) : nullptr;
    if (!provider) return nullptr;
    auto browser = GXPhotoBrowserController::controllerForProvider(pf::IRef<GXProvider>(photos.object(), provider));
    browser->setIsNetworkDependent(true);
    browser->setIsValidWithZeroData(true);
    if (mode == kModePhotoChooser) {
        browser->setPhotoSelectionBlock(photoSelection);
        if (screenSaverSelection) browser->setScreenSaverSetCollectionBlock(screenSaverSelection);
    } else if (mode == kModeBrowse) {
        browser->setOnUpdateButtons(GXPhotoBrowserController::slideshowAndScreenSaverButtonsForCollection(collection));
    }
    return browser;
}

pf::IRef<GXProvider> providerOfObject(const pf::Ref<pf::Object>& object) {
    if (auto* photos = dynamic_cast<GXPhotoProviderForCollection*>(object.get()))
        return pf::IRef<GXProvider>(object, static_cast<GXProvider*>(photos));
    if (auto* provider = dynamic_cast<GXProvider*>(object.get())) return pf::IRef<GXProvider>(object, provider);
    return nullptr;
}

pf::Ref<pf::Object> observe(const char* name, const pf::Object* sender, std::function<void(pf::Notification*)> block) {
    return pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(name, sender, nullptr, std::move(block));
}

void stopObserving(pf::Ref<pf::Object>& token) {
    if (token) pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
    token = nullptr;
}

pf::Ref<pf::Object> showRowsThenProvider(GXMenuController& screen, const pf::IRef<GXProvider>& rows,
                                         const pf::IRef<GXProvider>& provider, const std::optional<std::string>& divider,
                                         std::function<bool(GXControl&)> selected,
                                         std::function<void(pf::Notification*)> changed) {
    std::vector<pf::IRef<GXProvider>> providers{rows};
    pf::Ref<pf::Object> token;
    if (provider) {
        auto handler = pf::make<GXBlockSelectionHandler>();
        handler->setSelectBlock(std::move(selected));
        setSelectionHandlerOfProvider(provider, pf::IRef<GXSelectionHandler>(handler));
        providers.push_back(provider);
        if (auto* media = dynamic_cast<GXMediaMenuController*>(&screen)) media->setShowSpinner(provider->dataCount() == 0);
        token = observe(GXProviderDataSetChangedNotification, provider.object().get(), std::move(changed));
    }
    screen.list()->setShowsDividers(true);
    screen.list()->setProviders(std::move(providers));
    if (provider) screen.list()->setNameForProvider(divider, provider.get());
    return token;
}

void selectDefaultRowOnFirstShow(GXMenuController& screen, bool& shown) {
    if (shown) return;
    shown = true;
    const std::string owner = screen.list()->identifier();
    if (owner.empty() || GXMenuSavedState::selectionInfoForOwnerKey(owner)[GXMenuSavedStateSelection].stringValue().empty())
        screen.list()->setSelection(screen.defaultIndex());
}

pf::Ref<GXController> rootOnStack(GXControllerStack* stack) {
    if (!stack) return nullptr;
    std::vector<pf::Ref<GXController>> roots = stack->controllersLabeled(kRootLabel);
    return roots.empty() ? nullptr : roots.back();
}

pf::Ref<KRXInternetPhotosAccount> accountOfRow(GXControl& row) { return row.object().objectValueAs<KRXInternetPhotosAccount>(); }

}  // namespace flickrscreens
