/*
 * Builds the root menu from three providers in one list and turns the choices made there into new
 * screens on the controller stack. Adding a contact and searching both go through a text entry
 * whose end of editing comes back here, then usually a wait prompt, then a notification that
 * replaces the prompt or returns to the menu. Both requests remember the name or term asked for,
 * and an answer for another one is ignored. The entry and the prompt are held weakly, since the
 * stack keeps them. The mode decides whether a chosen saved search opens a browser or goes to a
 * block.
 */
#include "photos/KRXFlickrMainMenuController.h"

#include "media/model/GXPhotoMediaCollection.h"
#include "photos/GXPhotoBrowserBannerButton.h"
#include "photos/GXPhotoBrowserHeaderControl.h"
#include "photos/KRXFlickrCollection.h"
#include "photos/KRXFlickrCollectionController.h"
#include "photos/KRXFlickrMonitor.h"
#include "photos/KRXFlickrProvider.h"
#include "photos/KRXFlickrProviderForCollection.h"
#include "photos/KRXFlickrProviderForSavedSearches.h"
#include "photos/KRXFlickrSaveRemoveSearchSelectionHandler.h"
#include "photos/KRXFlickrSearchAgent.h"
#include "photos/KRXInternetPhotosAccount.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/controls/GXPanelControl.h"
#include "platform/base/Format.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "settings/store/KRXDefaultPhotos.h"
#include "settings/store/KRXScreenSaverArchiverInterface.h"
#include "settings/store/KRXSettingsFacade.h"
#include "ui/controls/GXAlertController.h"
#include "ui/controls/GXIconPreviewController.h"
#include "ui/core/controls/GXBlockSelectionHandler.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXTextWithSpinnerController.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/lists/GXControlMediator.h"
#include "ui/lists/GXListControl.h"
#include "ui/lists/GXMediatorProvider.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXProviderGroup.h"
#include "ui/textentry/GXTextEntryController.h"
#include "ui/textentry/GXTextEntryHistory.h"
#include "ui/textentry/GXTextFieldControl.h"
#include "ui/widgets/KRXImageUtilities.h"
#include "ui/widgets/KRXSearchAgent.h"

#include <algorithm>
#include <mutex>

namespace {

constexpr int32_t kSelectionSound = 1;
constexpr int32_t kNoResultsAlertType = 3;
constexpr float kListVerticalOffset = 15;
constexpr float kHeaderIconScaleFactor = 1.69f;
// Has to equal the msg text of the monitor's answer exactly, since _accountLoaded offers the name
// for retyping on this match alone. Any other text leads back to the menu.
constexpr const char* kUserNotFound = "User not found";

std::string framework(const char* key) { return GXLocalizedString(key); }
std::string store(const char* key) { return localizedStoreString(key); }

// Wraps a search term as a collection, the form the screen saver button takes. Each search gets
// the same photosetID, so the title tells two of them apart: "beach" and "sunset" differ in it
// alone.
pf::Ref<KRXFlickrCollection> searchCollection(const std::string& term) {
    return pf::make<KRXFlickrCollection>(
        pf::Value::dictionary({{"photosetID", KRXFlickrSearchResultsCollectionID}, {"title", term}}));
}

// The match is exact, so "Beach" is not found when only "beach" is saved. Without a monitor a term
// counts as unsaved.
bool isSavedTerm(const std::string& term) {
    KRXFlickrMonitor* monitor = KRXFlickrMonitor::sharedInstance();
    if (!monitor) return false;
    const std::vector<std::string> saved = monitor->savedSearchTerms();
    return std::find(saved.begin(), saved.end(), term) != saved.end();
}

// The header of a search's browser: the slideshow, using the search as screen saver (which saves
// an unsaved term first, so that the screen saver can run the search again later), and saving or
// removing the search.
GXPhotoBrowserController::UpdateButtonsBlock searchButtons(const std::string& term) {
    // The block outlives this call, so it captures the term by value; a captured reference could
    // dangle by the time the browser runs it.
    return [term](GXPhotoBrowserController& browser) {
        GXPhotoBrowserHeaderControl::Buttons buttons;
        if (browser.slideshowButton()) buttons.emplace_back(browser.slideshowButton());
        // Read whenever the block runs, so buttons rebuilt after a save or a removal offer the
        // opposite action.
        const bool saved = isSavedTerm(term);
        std::function<void()> preHandler;
        if (!saved) {
            preHandler = [term] {
                // Asked again at the press, because the term may have been saved after these
                // buttons were built, and the handler must then not run a second time.
                if (isSavedTerm(term)) return;
                pf::Ref<GXPhotoBrowserBannerButton> save = GXPhotoBrowserBannerButton::saveSearchButton();
                (void)KRXFlickrSaveRemoveSearchSelectionHandler::selectionHandlerWithSearchTerm(term)->handleSelectionForControl(*save);
            };
        }
        bool isScreenSaver = false;
        // preHandler is still empty for a saved term, which has nothing to save first. The call
        // also reports through isScreenSaver whether this search is the current screen saver, and
        // the button is then left out.
        auto saver = browser.useForScreensaverButtonForCollectionPreHandlerIsCurrentlySet(searchCollection(term),
                                                                                          std::move(preHandler), &isScreenSaver);
        if (saver && !isScreenSaver) buttons.emplace_back(saver);
        pf::Ref<GXPhotoBrowserBannerButton> banner =
            saved ? GXPhotoBrowserBannerButton::removeSavedSearchButton() : GXPhotoBrowserBannerButton::saveSearchButton();
        if (banner) {
            banner->setSelectionHandler(pf::IRef<GXSelectionHandler>(KRXFlickrSaveRemoveSearchSelectionHandler::selectionHandlerWithSearchTerm(term)));
            buttons.emplace_back(banner);
        }
        if (browser.header()) browser.header()->setButtons(buttons);
    };
}

}  // namespace

void KRXFlickrMainMenuController::registerTextEntryHistory(GXTextEntryHistory& history) {
    // The client and the behaviors are the strings makeTextEntry later uses to record and show
    // earlier entries, so a renamed or added behavior has to change in both places.
    history.registerClient(kTextEntryHistoryClient, {kSearchBehavior, kAddContactBehavior}, std::vector<int>{0, 0});
}

KRXFlickrMainMenuController::KRXFlickrMainMenuController(int32_t mode)
    : _mode(mode), _searchAgent(pf::make<KRXFlickrSearchAgent>()) {
    static std::once_flag once;
    std::call_once(once, [] { registerTextEntryHistory(*GXTextEntryHistory::sharedInstance()); });

    pf::Weak<KRXFlickrMainMenuController> weak(this);
    auto handler = [weak](bool (KRXFlickrMainMenuController::*method)(GXControl&)) {
        return [weak, method](GXControl& control) {
            pf::Ref<KRXFlickrMainMenuController> self = weak.strongRef();
            return self && ((*self).*method)(control);
        };
    };
    auto add = flickrscreens::menuRow(store("FlickrAddContact"), true, flickrscreens::weakly(this, &KRXFlickrMainMenuController::_handleAddSelection));
    auto search = flickrscreens::menuRow(framework("Search"), true, flickrscreens::weakly(this, &KRXFlickrMainMenuController::_handleSearchSelection));
    auto addMediator = GXControlMediator::mediatorWithControlIdentifier(add, std::string(kAddMenuItemIdentifier));
    addMediator->setPreviewControl(flickrscreens::logoPreview());
    auto searchMediator = GXControlMediator::mediatorWithControlIdentifier(search, std::nullopt);
    searchMediator->setPreviewControl(flickrscreens::logoPreview());
    _rowsProvider = GXMediatorProvider::providerWithMediators({addMediator, searchMediator});

    _savedAccountsProvider = KRXFlickrProvider::providerOfPersistentAccounts();
    // The rows of this provider come and go, so one handler is set for the provider as a whole,
    // unlike the two fixed rows above, which carry their own.
    auto accountsHandler = pf::make<GXBlockSelectionHandler>();
    accountsHandler->setSelectBlock(flickrscreens::weakly(this, &KRXFlickrMainMenuController::_handleAccountSelection));
    flickrscreens::setSelectionHandlerOfProvider(pf::IRef<GXProvider>(_savedAccountsProvider),
                                                 pf::IRef<GXSelectionHandler>(accountsHandler));
    _savedSearchesProvider = KRXFlickrProviderForSavedSearches::providerOfSavedSearchCollections();
    auto searchesHandler = pf::make<GXBlockSelectionHandler>();
    searchesHandler->setSelectBlock(flickrscreens::weakly(this, &KRXFlickrMainMenuController::_handleSavedSearchCollectionSelection));
    flickrscreens::setSelectionHandlerOfProvider(pf::IRef<GXProvider>(_savedSearchesProvider),
                                                 pf::IRef<GXSelectionHandler>(searchesHandler));

    list()->setShowsDividers(true);
    // The order fixes the row numbers. selectSavedAccountRow adds the count of the fixed rows to
    // an account's index, so the accounts must stay directly behind _rowsProvider, and
    // defaultIndex relies on Search being the second row.
    list()->setProviders({pf::IRef<GXProvider>(_rowsProvider), pf::IRef<GXProvider>(_savedAccountsProvider),
                          pf::IRef<GXProvider>(_savedSearchesProvider)});
    list()->setNameForProvider(store("FlickrContacts"), _savedAccountsProvider.get());
    list()->setNameForProvider(framework("SavedSearches"), _savedSearchesProvider.get());

    _tokens.push_back(flickrscreens::observe(KRXInternetPhotosMonitorSearchTermRemoved, nullptr, flickrscreens::weakly(this, &KRXFlickrMainMenuController::_searchTermRemoved)));
    // Serves _accountToSelect: a contact accepted before its row exists is selected when the
    // provider reports a change. The provider has to exist by now, since its pointer names the
    // sender to watch.
    _tokens.push_back(flickrscreens::observe(GXProviderDataSetChangedNotification, _savedAccountsProvider.get(),
                                             flickrscreens::weakly(this, &KRXFlickrMainMenuController::_savedAccountsChanged)));

    // A mode with a chooser title shows it as text. A mode without one gets the logo as list icon,
    // enlarged if there is a header.
    if (std::optional<std::string> title = flickrscreens::chooserTitleForMode(_mode)) {
        setListTitle(*title);
    } else {
        setListIcon(flickrscreens::logoImage());
        if (header()) header()->setIconScaleFactor(kHeaderIconScaleFactor);
    }
    setIdentifier("KRXFlickrMainMenuController");
    addLabel(flickrscreens::kRootLabel);
}

// The two request tokens are kept outside _tokens because a new request replaces them. They can be
// empty here when no contact was checked or no search was run.
KRXFlickrMainMenuController::~KRXFlickrMainMenuController() {
    for (pf::Ref<pf::Object>& token : _tokens) flickrscreens::stopObserving(token);
    flickrscreens::stopObserving(_accountLoadedToken);
    flickrscreens::stopObserving(_searchCompleteToken);
}


pf::Ref<KRXFlickrMainMenuController> KRXFlickrMainMenuController::initWithMode(int32_t mode) {
    return pf::make<KRXFlickrMainMenuController>(mode);
}

float KRXFlickrMainMenuController::listVerticalOffset() {
    // Only the browse mode shifts the list, by 15 scaled to the screen height; other modes return
    // 0.
    return _mode == flickrscreens::kModeBrowse ? GXScaleHeightToScreen(kListVerticalOffset) : 0;
}

// Row 1 is Search, so that is the default rather than adding a contact. With fewer than two rows,
// or no list, the index falls back to 0.
int64_t KRXFlickrMainMenuController::defaultIndex() const { return list() && list()->dataCount() > 1 ? 1 : 0; }

void KRXFlickrMainMenuController::controlWasActivated() {
    GXMediaMenuController::controlWasActivated();
    flickrscreens::selectDefaultRowOnFirstShow(*this, _shownOnce);
}

std::string KRXFlickrMainMenuController::accessibilityLabel() const { return store("Flickr"); }

bool KRXFlickrMainMenuController::gxEventAction(GXEvent& event) {
    // Tested before the base class, so a play press consumed in a chooser mode goes no further.
    if (flickrscreens::consumesPlayInChooserMode(_mode, event)) return true;
    return GXMediaMenuController::gxEventAction(event);
}

// ---- Text entries -------------------------------------------------------------------------------

pf::Ref<GXController> KRXFlickrMainMenuController::makeTextEntry(const std::string& title,
                                                                 const std::optional<std::string>& supplementary,
                                                                 const std::string& fieldLabel, const std::string& behavior) {
    auto entry = GXTextEntryController::initWithTextEntryStyle(kTextEntryStyle);
    entry->setTitle(title);
    if (supplementary) entry->setSupplementaryText(supplementary);
    entry->setTextEntryTextFieldLabel(fieldLabel);
    // The behavior keeps the two histories apart, so earlier search terms are not offered as
    // contact names.
    entry->setTextEntryHistoryClientTextEntryBehavior(std::string(kTextEntryHistoryClient), behavior);
    entry->displayTextEntryHistoryForClientsTextEntryBehaviors({kTextEntryHistoryClient}, {behavior});
    // The end of editing arrives in textDidEndEditing through this delegate. The reference is
    // weak, so an entry does not keep this screen alive.
    entry->setTextFieldDelegate(pf::IWeak<GXTextFieldDelegate>(this));
    _textEntry = pf::Weak<GXController>(entry.get());
    return entry;
}

bool KRXFlickrMainMenuController::_handleAddSelection(GXControl&) {
    GXSoundHandler::playSound(kSelectionSound);
    cancelCurrentListMonitorLoads();
    // One delegate method serves both entries, so the flag is set before the entry opens: false
    // sends the text to addContactNamed, true to searchFor.
    _searching = false;
    pf::Ref<GXController> entry = makeTextEntry(store("FlickrAddContact"), std::nullopt, store("FlickrAddContactPrompt"),
                                                kAddContactBehavior);
    if (stack()) stack()->pushController(entry);
    return true;
}

bool KRXFlickrMainMenuController::_handleSearchSelection(GXControl&) {
    GXSoundHandler::playSound(kSelectionSound);
    cancelCurrentListMonitorLoads();
    _searching = true;
    pf::Ref<GXController> entry = makeTextEntry(store("FlickrSearch"), framework("SearchPrompt"), framework("Search"),
                                                kSearchBehavior);
    if (stack()) stack()->pushController(entry);
    return true;
}

void KRXFlickrMainMenuController::textDidEndEditing(GXTextFieldControl& field) {
    pf::Ref<GXController> entry = _textEntry.strongRef();
    // _textEntry is cleared when an entry has been dealt with, so a further end of editing is
    // ignored. After a search it stays set, because the entry remains below the prompt and can be
    // used again.
    if (!entry || !stack()) return;
    const std::string text = field.stringValue();
    // Empty text asks the service nothing and leads back to the menu.
    if (text.empty()) return returnHere();
    if (_searching) searchFor(text, *entry);
    else addContactNamed(text, *entry);
}

void KRXFlickrMainMenuController::returnHere() {
    // Cleared before the pop, so an end of editing reported while the entry is being removed is
    // ignored by textDidEndEditing.
    _textEntry = nullptr;
    if (stack()) stack()->popToController(pf::Ref<GXController>(this));
}

// ---- Contacts -----------------------------------------------------------------------------------

bool KRXFlickrMainMenuController::selectSavedAccountRow(const std::string& name) {
    // The group finds the row by using the name as hash. A name without a row ends here with the
    // selection untouched.
    const int32_t index = GXProviderGroup::groupWithProviders({pf::IRef<GXProvider>(_savedAccountsProvider)})->groupIndexForHash(name);
    if (index == GXNotFound) return false;
    list()->clearSavedSelection();
    // The index counts within the accounts alone, so the fixed rows ahead of them are added: with
    // two fixed rows, index 0 becomes list row 2 and index 3 becomes row 5.
    list()->setSelection(_rowsProvider->dataCount() + index);
    list()->updateSavedSelection();
    return true;
}

void KRXFlickrMainMenuController::selectSavedAccountNamed(const std::string& name) {
    // A row found now also clears a name still waiting from an earlier contact, so a later change
    // of the list cannot move the selection to that one.
    _accountToSelect = selectSavedAccountRow(name) ? std::nullopt : std::optional<std::string>(name);
    returnHere();
}

void KRXFlickrMainMenuController::_savedAccountsChanged(pf::Notification*) {
    // The name stays pending through changes that do not bring its row. It is dropped once
    // selected, so later changes leave the user's own selection alone.
    if (_accountToSelect && selectSavedAccountRow(*_accountToSelect)) _accountToSelect.reset();
}

void KRXFlickrMainMenuController::addContactNamed(const std::string& name, GXController& entry) {
    // A saved user needs no check with the service.
    if (selectSavedAccountRow(name)) return returnHere();
    KRXFlickrMonitor* monitor = KRXFlickrMonitor::sharedInstance();
    if (!monitor) return returnHere();
    auto prompt = pf::make<GXTextWithSpinnerController>("", store("FlickrVerifyingContact"), true);
    _waitPrompt = pf::Weak<GXController>(prompt.get());
    // The prompt takes the entry's place rather than covering it, so going back from the prompt
    // leads to the menu. Clearing _textEntry first keeps a late end of editing from starting a
    // second check.
    _textEntry = nullptr;
    stack()->replaceController(pf::Ref<GXController>(&entry), prompt);
    flickrscreens::stopObserving(_accountLoadedToken);
    _accountLoadedToken = flickrscreens::observe(KRXInternetPhotosMonitorAccountLoaded, monitor, flickrscreens::weakly(this, &KRXFlickrMainMenuController::_accountLoaded));
    // The observer and the name are both in place before the request, since an answer delivered
    // from within loadAccountWithName would otherwise be missed or rejected as meant for another
    // name.
    _contactBeingChecked = name;
    monitor->loadAccountWithName(name);
}

void KRXFlickrMainMenuController::_accountLoaded(pf::Notification* notification) {
    const pf::Value& info = notification->userInfo();
    // The notification can also report other accounts: if "user1" finishes loading while "user2"
    // is being checked, the wait goes on.
    if (!_contactBeingChecked || info[KRXInternetPhotosMonitorAccountName].stringValue() != *_contactBeingChecked) return;
    // Copied before the reset, which destroys the stored string that the rest of the method needs.
    const std::string name = *_contactBeingChecked;
    _contactBeingChecked.reset();
    flickrscreens::stopObserving(_accountLoadedToken);
    pf::Ref<GXController> prompt = _waitPrompt.strongRef();
    _waitPrompt = nullptr;
    if (info["msg"].isString() && info["msg"].stringValue() == kUserNotFound) {
        // The user may type the name again.
        _searching = false;
        pf::Ref<GXController> retry = makeTextEntry(store("FlickrUnknownContact"), store("FlickrContactNotFound"),
                                                    store("FlickrAddContactLabel"), kAddContactBehavior);
        // Replacing needs the prompt. If the user has left it and it no longer exists, no new
        // entry opens.
        if (prompt && stack()) stack()->replaceController(prompt, retry);
        return;
    }
    // A failed check for another reason returns without a word.
    selectSavedAccountNamed(name);
}

bool KRXFlickrMainMenuController::_handleAccountSelection(GXControl& control) {
    pf::Ref<KRXInternetPhotosAccount> account = flickrscreens::accountOfRow(control);
    // A row without an account is reported as not handled, before a sound is played or a load is
    // cancelled.
    if (!account) return false;
    GXSoundHandler::playSound(kSelectionSound);
    cancelCurrentListMonitorLoads();
    auto screen = KRXFlickrCollectionController::initWithModeForAccount(_mode, account);
    // In the chooser modes the choice can fall on the screen opened here, so both blocks are
    // handed on to it.
    screen->setScreenSaverSelectionBlock(_screenSaverSelectionBlock);
    screen->setPhotoSelectionBlock(_photoSelectionBlock);
    if (stack()) stack()->pushController(screen);
    return true;
}

// ---- Searches -----------------------------------------------------------------------------------

void KRXFlickrMainMenuController::searchFor(const std::string& term, GXController&) {
    // A new search takes over from an unfinished one: its term replaces the active one, and
    // _searchComplete then drops an answer that carries the earlier term.
    flickrscreens::stopObserving(_searchCompleteToken);
    _activeSearchTerm = term;
    _searchCompleteToken = flickrscreens::observe(KRXSearchAgentSearchCompleteNotification, _searchAgent.get(),
                                                  flickrscreens::weakly(this, &KRXFlickrMainMenuController::_searchComplete));
    auto prompt = pf::make<GXTextWithSpinnerController>("", framework("Searching"), true);
    _waitPrompt = pf::Weak<GXController>(prompt.get());
    // Pushed on top of the entry, unlike the prompt of a contact check, so going back from the
    // results leads to the text entry.
    stack()->pushController(prompt);
    // Started last, so that an answer arriving at once finds the term, the observer and the prompt
    // in place.
    _searchAgent->search(term);
}

void KRXFlickrMainMenuController::_searchComplete(pf::Notification* notification) {
    const pf::Value& info = notification->userInfo();
    if (!_activeSearchTerm || info[KRXSearchAgentSearchTermKey].stringValue() != *_activeSearchTerm) return;
    const std::string term = *_activeSearchTerm;
    _activeSearchTerm.reset();
    // One answer ends the wait, so the observer goes together with the active term; searchFor
    // registers a new one for the next search.
    flickrscreens::stopObserving(_searchCompleteToken);
    pf::Ref<GXController> prompt = _waitPrompt.strongRef();
    _waitPrompt = nullptr;

    pf::IRef<GXProvider> provider;
    const pf::Value::Array& results = info[KRXSearchAgentSearchResultSetKey].arrayValue();
    // The provider is taken from the first result. An empty array leaves it null, which leads to
    // the same alert as a provider without rows.
    if (!results.empty()) {
        provider = flickrscreens::providerOfObject(results.front().objectValue());
    }
    pf::Ref<GXController> shown;
    if (provider && provider->dataCount() > 0) {
        auto browser = GXPhotoBrowserController::controllerForProvider(provider);
        browser->setIsNetworkDependent(true);
        browser->setIsValidWithZeroData(true);
        // Choosing a photo needs only the block; the other modes get the header that can save or
        // remove the search.
        if (_mode == flickrscreens::kModePhotoChooser) browser->setPhotoSelectionBlock(_photoSelectionBlock);
        else browser->setOnUpdateButtons(searchButtons(term));
        shown = browser;
    } else {
        shown = GXAlertController::alertOfTypeTitledPrimaryTextSecondaryText(
            kNoResultsAlertType, std::nullopt, pf::format(framework("NoResultsForSearchTerm"), term), framework("TryAnotherSearch"));
    }
    if (!stack()) return;
    // Replacing the prompt keeps the spinner from reappearing when the user goes back. Without a
    // prompt to replace, the result goes on top of the stack.
    if (prompt) stack()->replaceController(prompt, shown);
    else stack()->pushController(shown);
}

bool KRXFlickrMainMenuController::_handleSavedSearchCollectionSelection(GXControl& control) {
    pf::Ref<GXPhotoMediaCollection> collection = control.object().objectValueAs<GXPhotoMediaCollection>();
    if (!collection) return false;
    GXSoundHandler::playSound(kSelectionSound);
    cancelCurrentListMonitorLoads();
    // The choice ends here: the collection goes to the block and no browser is opened. The
    // selection counts as handled even when no block is set.
    if (_mode == flickrscreens::kModeScreenSaverChooser) {
        if (_screenSaverSelectionBlock) _screenSaverSelectionBlock(collection);
        return true;
    }
    pf::Ref<GXPhotoBrowserController> browser =
        flickrscreens::browserForCollection(collection, _mode, nullptr, _photoSelectionBlock);
    if (!browser) return true;
    if (_mode == flickrscreens::kModeBrowse) {
        // The collection's name serves as the search term for the remove handler below; a
        // collection without a name gives an empty term.
        const std::string name = collection->collectionName().value_or("");
        GXPhotoBrowserController::UpdateButtonsBlock standard =
            GXPhotoBrowserController::slideshowAndScreenSaverButtonsForCollection(collection);
        browser->setOnUpdateButtons([standard, name](GXPhotoBrowserController& opened) {
            // Runs first because it sets up the standard buttons, to which the remove button is
            // then added. In the other order the standard set could replace it.
            standard(opened);
            if (!opened.header()) return;
            GXPhotoBrowserHeaderControl::Buttons buttons = opened.header()->buttons();
            if (pf::Ref<GXPhotoBrowserBannerButton> remove = GXPhotoBrowserBannerButton::removeSavedSearchButton()) {
                remove->setSelectionHandler(pf::IRef<GXSelectionHandler>(KRXFlickrSaveRemoveSearchSelectionHandler::selectionHandlerWithSearchTerm(name)));
                buttons.emplace_back(remove);
            }
            // buttons is a local copy, so the added button takes effect only when the list is set
            // back.
            opened.header()->setButtons(buttons);
        });
    }
    if (stack()) stack()->pushController(browser);
    return true;
}

// Narrows the archived screen saver down in three steps: type, collection ID, then name. Searches
// share one ID, so the name has to decide: removing "beach" while the screen saver shows "sunset"
// stops at the last test and changes nothing.
void KRXFlickrMainMenuController::_searchTermRemoved(pf::Notification* notification) {
    const pf::Value& removed = notification->userInfo()[KRXInternetPhotosMonitorSearchTerm];
    KRXScreenSaverArchiverInterface* archiver = KRXScreenSaverArchiverInterface::shared();
    if (!removed.isString() || !archiver) return;
    pf::Ref<KRXSettingsFacade> facade = KRXSettingsFacade::sharedInstance();
    const pf::Value archive = facade->screenSaverCollectionArchive();
    if (archiver->screenSaverTypeFromArchive(archive) != KRXScreenSaverArchiverTypeFlickr) return;
    // Comparing optionals makes an archive without an ID count as different, and the name test
    // below works the same way, so the setting is then left as it is.
    if (archiver->screenSaverCollectionIDFromArchive(archive) != std::optional<std::string>(KRXFlickrSearchResultsCollectionID)) return;
    if (archiver->screenSaverCollectionNameFromArchive(archive) != std::optional<std::string>(removed.stringValue())) return;
    // The screen saver showed the search that is gone: back to the default photos.
    if (KRXDefaultPhotos* defaults = KRXDefaultPhotos::shared())
        facade->setScreenSaverPhotoCollection(defaults->zeltoDefaultPhotosCollection(defaults->unsetDefaultPhotosType()));
}
