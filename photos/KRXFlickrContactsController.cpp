/*
 * Lists a user's contacts below a return row and opens the screen of the chosen one. It forms a
 * loop with KRXFlickrCollectionController: a user screen pushes a contacts screen, which pushes
 * the next user screen, with the mode and the selection blocks handed along at each step.
 * _handleContactSelection therefore also trims the stack, finding screens by the labels that the
 * two constructors attach. The contacts come from a provider made in the constructor, and
 * _contactsChanged brings the spinner and the empty message up to date.
 */
#include "photos/KRXFlickrContactsController.h"

#include "photos/KRXFlickrCollectionController.h"
#include "photos/KRXFlickrContactsProviderForAccount.h"
#include "photos/KRXInternetPhotosAccount.h"
#include "platform/base/Format.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/controls/GXBlockSelectionHandler.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/lists/GXControlMediator.h"
#include "ui/lists/GXListControl.h"
#include "ui/lists/GXMediatorProvider.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/widgets/KRXImageUtilities.h"

namespace {
constexpr int32_t kSelectionSound = 1;
}  // namespace

KRXFlickrContactsController::KRXFlickrContactsController(int32_t mode, pf::Ref<KRXInternetPhotosAccount> account)
    : _mode(mode), _account(std::move(account)) {
    // Making the provider also asks for the contacts to be loaded. It is null without an account,
    // which _contactsChanged treats as having no contacts.
    _contactsProvider = KRXFlickrContactsProviderForAccount::providerForAccount(_account);
    pf::Weak<KRXFlickrContactsController> weak(this);
    auto handler = [weak](bool (KRXFlickrContactsController::*method)(GXControl&)) {
        return [weak, method](GXControl& control) {
            pf::Ref<KRXFlickrContactsController> self = weak.strongRef();
            return self && ((*self).*method)(control);
        };
    };
    auto back = flickrscreens::menuRow(localizedStoreString("FlickrReturn"), true,
                                       flickrscreens::weakly(this, &KRXFlickrContactsController::_handleReturnSelection));
    _rowsProvider = GXMediatorProvider::providerWithControls({back});

    _dataSetToken = flickrscreens::showRowsThenProvider(
        *this, pf::IRef<GXProvider>(_rowsProvider), pf::IRef<GXProvider>(_contactsProvider), std::nullopt,
        flickrscreens::weakly(this, &KRXFlickrContactsController::_handleContactSelection),
        flickrscreens::weakly(this, &KRXFlickrContactsController::_contactsChanged));

    setListTitle(flickrscreens::chooserTitleForMode(_mode).value_or(
        pf::format(localizedStoreString("FlickrSubAccounts"), userName())));
    // _handleContactSelection counts and finds contacts screens by this label; without it the
    // limit would never be reached.
    addLabel(flickrscreens::kContactsLabel);
}

KRXFlickrContactsController::~KRXFlickrContactsController() { flickrscreens::stopObserving(_dataSetToken); }

pf::Ref<KRXFlickrContactsController> KRXFlickrContactsController::initWithModeForAccount(int32_t mode,
                                                                                       pf::Ref<KRXInternetPhotosAccount> account) {
    return pf::make<KRXFlickrContactsController>(mode, std::move(account));
}

std::string KRXFlickrContactsController::userName() const {
    return _account ? _account->accountName().value_or("") : std::string();
}

void KRXFlickrContactsController::_contactsChanged(pf::Notification*) {
    setShowSpinner(false);
    if (_contactsProvider && _contactsProvider->dataCount() > 0) setNoContentMessage(std::nullopt);
    else setNoContentMessage(pf::format(localizedStoreString("FlickrNoContacts"), userName()));
    setNeedsLayout();
}

bool KRXFlickrContactsController::_handleReturnSelection(GXControl&) {
    GXSoundHandler::playSound(kSelectionSound);
    if (!stack()) return true;
    // With no root to return to, only this screen is taken off. The row counts as handled in
    // either case, and also without a stack.
    if (pf::Ref<GXController> root = flickrscreens::rootOnStack(stack())) stack()->popToController(root);
    else stack()->removeController(pf::Ref<GXController>(this));
    return true;
}

bool KRXFlickrContactsController::_handleContactSelection(GXControl& control) {
    pf::Ref<KRXInternetPhotosAccount> contact = flickrscreens::accountOfRow(control);
    // Both are tested before the sound, so a declined row stays silent.
    if (!contact || !stack()) return false;
    GXSoundHandler::playSound(kSelectionSound);
    auto user = KRXFlickrCollectionController::initWithModeForAccount(_mode, contact);
    // The new screen needs both blocks before it is shown, since its own handlers pass them on or
    // call them.
    user->setScreenSaverSelectionBlock(_screenSaverSelectionBlock);
    user->setPhotoSelectionBlock(_photoSelectionBlock);
    GXControllerStack* controllers = stack();
    controllers->pushController(user);
    // Browsing from contact to contact: the oldest user screen and the oldest contacts screen go.
    std::vector<pf::Ref<GXController>> contactsScreens = controllers->controllersLabeled(flickrscreens::kContactsLabel);
    // With 5 contacts screens nothing is removed. At 6 the oldest goes, leaving 5, so the next
    // contacts screen brings the count back to 6 and not beyond. The user screen just pushed
    // carries the other label and is not counted.
    if (contactsScreens.size() < kMaxContactsScreens) return true;
    std::vector<pf::Ref<GXController>> userScreens = controllers->controllersLabeled(flickrscreens::kCollectionLabel);
    // The front of each list is taken as the oldest screen. With user and contacts screens
    // alternating from U1, C1 to U6, C6, pushing U7 removes U1 and C1. The comparison spares the
    // screen just pushed when it is the only user screen on the stack.
    if (!userScreens.empty() && userScreens.front() != user) controllers->removeController(userScreens.front());
    controllers->removeController(contactsScreens.front());
    return true;
}
