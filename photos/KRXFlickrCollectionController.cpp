/*
 * Puts two fixed rows above a user's albums and routes each kind of row to its own handler. The
 * constructor builds the rows and starts observing the data set; the destructor ends that through
 * the stored token. The choice of the first album is spread over controlWasActivated and
 * _accountDataChanged, which share _firstAlbumAwaited because the albums may arrive after the
 * screen is shown. The mode and the two selection blocks are passed on to the screens opened from
 * here, so the blocks have to be set before a row is chosen.
 */
#include "photos/KRXFlickrCollectionController.h"

#include "media/model/GXPhotoMediaCollection.h"
#include "photos/KRXFlickrContactsController.h"
#include "photos/KRXFlickrMainMenuController.h"
#include "photos/KRXFlickrMonitor.h"
#include "photos/KRXFlickrProviderForAccount.h"
#include "photos/KRXInternetPhotosAccount.h"
#include "platform/base/Format.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "ui/controls/GXIconPreviewController.h"
#include "ui/controls/GXOptionDialog.h"
#include "ui/core/controls/GXBlockSelectionHandler.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/lists/GXControlMediator.h"
#include "ui/lists/GXListControl.h"
#include "ui/lists/GXMediatorProvider.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/widgets/KRXImageUtilities.h"

namespace {
constexpr int32_t kSelectionSound = 1;
constexpr int64_t kRemoveButton = 1;
}  // namespace

KRXFlickrCollectionController::KRXFlickrCollectionController(int32_t mode, pf::Ref<KRXInternetPhotosAccount> account)
    : _mode(mode), _account(std::move(account)) {
    _accountProvider = KRXFlickrProviderForAccount::providerForAccount(_account);
    pf::Weak<KRXFlickrCollectionController> weak(this);
    auto handler = [weak](bool (KRXFlickrCollectionController::*method)(GXControl&)) {
        return [weak, method](GXControl& control) {
            pf::Ref<KRXFlickrCollectionController> self = weak.strongRef();
            return self && ((*self).*method)(control);
        };
    };
    const std::string name = userName();
    // The label and the handler of the first row both follow from this one test, made when the
    // screen is built: a persistent account gets the remove row, another the add row. Nothing in
    // this class swaps the row later.
    const bool saved = _accountProvider && _accountProvider->accountIsPersistent(_account.get());
    auto addRemove = flickrscreens::menuRow(
        pf::format(localizedStoreString(saved ? "FlickrRemoveContact" : "FlickrAddSpecificContact"), name), false,
        flickrscreens::weakly(this, saved ? &KRXFlickrCollectionController::_handleRemoveSelection
                                                  : &KRXFlickrCollectionController::_handleAddSelection));
    auto contacts = flickrscreens::menuRow(pf::format(localizedStoreString("FlickrSubAccounts"), name), true,
                                           flickrscreens::weakly(this, &KRXFlickrCollectionController::_handleContactsSelection));
    auto addRemoveMediator = GXControlMediator::mediatorWithControlIdentifier(addRemove, std::string(kAddRemoveIdentifier));
    addRemoveMediator->setPreviewControl(flickrscreens::logoPreview());
    auto contactsMediator = GXControlMediator::mediatorWithControlIdentifier(contacts, std::string(kSubAccountsIdentifier));
    contactsMediator->setPreviewControl(flickrscreens::logoPreview());
    _rowsProvider = GXMediatorProvider::providerWithMediators({addRemoveMediator, contactsMediator});

    _dataSetToken = flickrscreens::showRowsThenProvider(
        *this, pf::IRef<GXProvider>(_rowsProvider), pf::IRef<GXProvider>(_accountProvider), localizedStoreString("FlickrAlbums"),
        flickrscreens::weakly(this, &KRXFlickrCollectionController::_handleCollectionSelection),
        flickrscreens::weakly(this, &KRXFlickrCollectionController::_accountDataChanged));

    // A mode with a chooser title shows that title; otherwise the user's name heads the list.
    setListTitle(flickrscreens::chooserTitleForMode(_mode).value_or(name));
    // The contacts screen looks user screens up by this label when it trims the stack, so a screen
    // without it would not be found there.
    addLabel(flickrscreens::kCollectionLabel);
}

// Ends the observation that showRowsThenProvider began in the constructor.
KRXFlickrCollectionController::~KRXFlickrCollectionController() { flickrscreens::stopObserving(_dataSetToken); }

pf::Ref<KRXFlickrCollectionController> KRXFlickrCollectionController::initWithModeForAccount(
    int32_t mode, pf::Ref<KRXInternetPhotosAccount> account) {
    return pf::make<KRXFlickrCollectionController>(mode, std::move(account));
}

// A missing account and an account without a name both give an empty string, so the callers can
// format the result without a check.
std::string KRXFlickrCollectionController::userName() const {
    return _account ? _account->accountName().value_or("") : std::string();
}

// Rows 0 and 1 are the add or remove row and the contacts row, so index 2 is the first album. A
// list of 5 rows gives 2; a list of just the 2 fixed rows, or no list, gives 0. A change in the
// number of fixed rows has to be matched here.
int64_t KRXFlickrCollectionController::defaultIndex() const { return list() && list()->dataCount() > 2 ? 2 : 0; }

void KRXFlickrCollectionController::controlWasActivated() {
    // Read before the flag is passed to selectDefaultRowOnFirstShow, because only its earlier
    // value tells whether this is the first activation.
    const bool first = !_shownOnce;
    GXMediaMenuController::controlWasActivated();
    flickrscreens::selectDefaultRowOnFirstShow(*this, _shownOnce);
    // No album row exists yet and the selection rests on row 0, so _accountDataChanged is left to
    // move it. If the albums are already there, defaultIndex is 2 and the flag stays false.
    if (first && list() && defaultIndex() == 0 && list()->selection() == 0) _firstAlbumAwaited = true;
}

bool KRXFlickrCollectionController::gxEventAction(GXEvent& event) {
    // Asked ahead of the base class, which never sees an event consumed here.
    if (flickrscreens::consumesPlayInChooserMode(_mode, event)) return true;
    return GXMediaMenuController::gxEventAction(event);
}

// Called when the data set changes. A missing provider is treated like one with no rows: both show
// the message that the user has no albums.
void KRXFlickrCollectionController::_accountDataChanged(pf::Notification*) {
    setShowSpinner(false);
    if (_accountProvider && _accountProvider->dataCount() > 0) setNoContentMessage(std::nullopt);
    else setNoContentMessage(pf::format(localizedStoreString("NoAlbums"), userName()));
    if (!_firstAlbumAwaited) return;
    // The list hears of the change after this screen: its rows are counted on the next turn.
    pf::Weak<KRXFlickrCollectionController> weak(this);
    // The block holds the screen weakly, so it does nothing if the screen has gone by then. The
    // conditions are tested again because an earlier queued block may have done the work. While
    // defaultIndex is still 0 the flag stays set, and a later change tries again.
    pf::RunLoop::main()->perform([weak] {
        pf::Ref<KRXFlickrCollectionController> self = weak.strongRef();
        if (!self || !self->_firstAlbumAwaited || !self->list() || self->defaultIndex() == 0) return;
        // Cleared before the selection is looked at, so the move is tried once. If the user has
        // gone to row 1 meanwhile, the selection stays there and later changes leave it alone.
        self->_firstAlbumAwaited = false;
        if (self->list()->selection() == 0) self->list()->setSelection(self->defaultIndex());
    });
}

bool KRXFlickrCollectionController::_handleCollectionSelection(GXControl& control) {
    // A row that carries no photo collection is declined before the sound plays or any load is
    // cancelled.
    pf::Ref<GXPhotoMediaCollection> album = control.object().objectValueAs<GXPhotoMediaCollection>();
    if (!album) return false;
    GXSoundHandler::playSound(kSelectionSound);
    cancelCurrentListMonitorLoads();
    // The choice ends here: the album goes to the block and no browser is pushed. The selection
    // counts as handled even when no block is set.
    if (_mode == flickrscreens::kModeScreenSaverChooser) {
        if (_screenSaverSelectionBlock) _screenSaverSelectionBlock(album);
        return true;
    }
    pf::Ref<GXPhotoBrowserController> browser =
        flickrscreens::browserForCollection(album, _mode, _screenSaverSelectionBlock, _photoSelectionBlock);
    if (browser && stack()) stack()->pushController(browser);
    return true;
}

bool KRXFlickrCollectionController::_handleAddSelection(GXControl&) {
    GXSoundHandler::playSound(kSelectionSound);
    if (KRXFlickrMonitor* monitor = KRXFlickrMonitor::sharedInstance()) monitor->addAccount(_account.get());
    if (!stack()) return true;
    // Where to go after adding depends on the root: the main menu is asked to select the account
    // by name, another root is popped to, and with no root just this screen is removed.
    pf::Ref<GXController> root = flickrscreens::rootOnStack(stack());
    if (auto* menu = dynamic_cast<KRXFlickrMainMenuController*>(root.get())) menu->selectSavedAccountNamed(userName());
    else if (root) stack()->popToController(root);
    else stack()->removeController(pf::Ref<GXController>(this));
    return true;
}

bool KRXFlickrCollectionController::_handleRemoveSelection(GXControl&) {
    GXSoundHandler::playSound(kSelectionSound);
    // The alert hands back the user's choice as its return value, so this method is still running
    // while the question is open. The reference keeps the screen alive until the end, even if the
    // stack lets go of it meanwhile.
    pf::Ref<KRXFlickrCollectionController> protectedThis(this);
    const int64_t chosen =
        GXOptionAlertControl::postAlertWithTitleAndCancelPrimaryTextSecondaryTextFirstButtonSecondButtonThirdButtonDefaultFocusIdentifierCancelIndexAllowAutoDismissAutoDismissIndex(
            std::nullopt, pf::format(localizedStoreString("RemoveConfirmation"), userName()), std::string(),
            GXLocalizedString("Cancel"), localizedStoreString("RemoveMenuItem"), std::nullopt, 0, std::string(kModalIdentifier), 0,
            false, 0);
    // Buttons are numbered from 0 in the order passed: Cancel is 0 and Remove is 1. The default
    // focus and the cancel index are both 0, so backing out leaves the account in place.
    if (chosen != kRemoveButton) return true;
    cancelCurrentListMonitorLoads();
    if (KRXFlickrMonitor* monitor = KRXFlickrMonitor::sharedInstance()) monitor->removeAccountWithName(userName());
    if (stack()) stack()->removeController(pf::Ref<GXController>(this));
    return true;
}

bool KRXFlickrCollectionController::_handleContactsSelection(GXControl&) {
    GXSoundHandler::playSound(kSelectionSound);
    cancelCurrentListMonitorLoads();
    auto contacts = KRXFlickrContactsController::initWithModeForAccount(_mode, _account);
    // Both blocks are handed over before the push, so a choice made several contacts further on
    // still reaches the same receivers.
    contacts->setScreenSaverSelectionBlock(_screenSaverSelectionBlock);
    contacts->setPhotoSelectionBlock(_photoSelectionBlock);
    if (stack()) stack()->pushController(contacts);
    return true;
}
