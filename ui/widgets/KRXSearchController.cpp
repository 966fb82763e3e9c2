/*
 * Turns text typed in an editor into agent searches, and the agent's answers into rows of a list.
 * An edit restarts a timer; when it fires, _performSearchWithString records the term in
 * _activeSearchRequest and asks the agent, whose notification reaches handleSearchComplete and is
 * dropped unless it names that term. The editor and the list take turns at accepting focus, and
 * gxEventAction reads that state to decide what a key does. Notifications from other threads are
 * passed to the main thread before the screen changes.
 */
#include "ui/widgets/KRXSearchController.h"

#include "platform/base/Format.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/Transaction.h"
#include "platform/services/KRXMainThread.h"
#include "platform/services/KRXPhysicalNetwork.h"
#include "platform/services/NetworkUtilities.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXNetworkAlertController.h"
#include "ui/core/accessibility/GXSayline.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXControlMediator.h"
#include "ui/lists/GXListControl.h"
#include "ui/lists/GXMediatorProvider.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXProviderGroup.h"
#include "ui/textentry/GXKeyboardLayoutData.h"
#include "ui/textentry/GXTextEntryControl.h"
#include "ui/textentry/GXTextFieldControl.h"
#include "ui/widgets/KRXRecentSearchSelectionHandler.h"
#include "ui/widgets/KRXSearchAgent.h"
#include "ui/widgets/KRXSearchView.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kSoundExit = 2;
constexpr int32_t kSoundSelectionChange = 12;
constexpr int32_t kSoundLimit = 16;

bool isPress(const GXEvent& event) { return event.value() == kGXEventValueButtonDown; }

}  // namespace

KRXSearchController::KRXSearchController(pf::Ref<KRXSearchAgent> agent) : _agent(std::move(agent)) {
    auto center = pf::NotificationCenter::defaultCenter();
    if (_agent->isNetworkDependent()) {
        center->addObserverSelectorNameObject(this, &KRXSearchController::_networkStateChanged, kKRXPhysicalNetworkStateChanged,
                                              nullptr);
        center->addObserverSelectorNameObject(this, &KRXSearchController::_networkStateChanged,
                                              pf::kNetworkAvailabilityChangedNotification, nullptr);
    }
    // Only the own agent's completions count; which term they answer is checked on arrival.
    center->addObserverSelectorNameObject(this, &KRXSearchController::_searchComplete, KRXSearchAgentSearchCompleteNotification,
                                          _agent.get());

    list()->setDisplaysSelectionWidget(false);
    list()->setAcceptsFocus(false);

    if (_agent->showRecentSearches()) {
        auto row = GXMenuItem::control();
        row->addAccessoryOfType(1);
        row->setText(GXLocalizedString("RecentSearchesTitle"));
        row->setObject(pf::Value(pf::Ref<pf::Object>(_agent)));
        row->setSelectionHandler(pf::IRef<GXSelectionHandler>(pf::make<KRXRecentSearchSelectionHandler>()));
        auto mediator = GXControlMediator::mediator();
        mediator->setControl(row);
        _recentSearchesProvider = GXMediatorProvider::providerWithMediatorArray({mediator});
        list()->setProvider(pf::IRef<GXProvider>(_recentSearchesProvider));
        center->addObserverSelectorNameObject(this, &KRXSearchController::_recentSearchTermSelected,
                                              KRXRecentSearchTermSelectedNotification, nullptr);
    }

    _verticalDividerImage = KRXSearchView::verticalDividerImageControl();
    if (_verticalDividerImage) addSubview(_verticalDividerImage);

    _editor = KRXSearchView::searchEditor();
    // The controller owns the editor, so the way back is weak; a strong one would keep both alive
    // for good.
    _editor->setTextFieldDelegate(pf::IWeak<GXTextFieldDelegate>(this));
    addSubview(_editor);
    setDefaultFocus(_editor.get());
}

KRXSearchController::~KRXSearchController() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    invalidateTextTimer();
}

pf::Ref<KRXSearchController> KRXSearchController::initWithSearchAgent(pf::Ref<KRXSearchAgent> agent) {
    return pf::make<KRXSearchController>(std::move(agent));
}

// MARK: What the editor is told

void KRXSearchController::searchWithString(const std::string& text) {
    pf::Ref<KRXSearchController> protectedThis(this);
    _editor->setInitialText(text);
    // The editor's own edit announced the text; the search below must be the only one.
    invalidateTextTimer();
    _performSearchWithString(text);
}

void KRXSearchController::setKeyboardTextEntryStyle(int32_t style) { _editor->setTextEntryStyle(style); }

void KRXSearchController::displayTextEntryHistoryForClientsTextEntryBehaviors(const std::vector<std::string>& clients,
                                                                             const std::vector<std::string>& behaviors) {
    _editor->displayTextEntryHistoryForClientsTextEntryBehaviors(clients, behaviors);
}

void KRXSearchController::setTextEntryHistoryClientTextEntryBehavior(const std::optional<std::string>& client,
                                                                     const std::optional<std::string>& behavior) {
    _textEntryHistoryClient = client;
    _textEntryHistoryBehavior = behavior;
    _editor->setTextEntryHistoryClientTextEntryBehavior(client, behavior);
}

void KRXSearchController::setSearchFieldLabel(const std::optional<std::string>& label) { _editor->setTextFieldLabel(label); }

void KRXSearchController::setHeaderTitle(const std::string& title) {
    setListTitleWithAttributes(title, GXThemeInfo::sharedTheme()->smallMenuTitleTextAttributes());
}

void KRXSearchController::setResultsProviderPresentationOrder(std::vector<std::string> order) {
    // Copied first and moved after: the screen needs its own copy to sort the results it receives,
    // whatever the agent does with the order.
    _resultsProviderPresentationOrder = order;
    _agent->setProviderPriorityOrder(std::move(order));
}

int64_t KRXSearchController::defaultIndex() const {
    // The recent-searches row takes index 0. With it and three results there are 4 rows and the
    // answer is 1; with the row alone it is 0, as there is no result to select.
    return _agent->showRecentSearches() && list()->dataCount() > 1 ? 1 : 0;
}

bool KRXSearchController::isNetworkDependent() { return _agent->isNetworkDependent(); }

// MARK: Context menu and play

pf::Value KRXSearchController::selectedResult() const {
    // The selection can lie outside the rows, so it is checked first. The group treats the list's
    // providers as one run of rows, which turns the list index into an item. The recent-searches
    // row is part of that run.
    const int64_t selection = list()->selection();
    if (selection < 0 || selection >= list()->dataCount()) return pf::Value();
    return GXProviderGroup::groupWithProviders(list()->providers())->dataForGroupIndex(int32_t(selection));
}

std::vector<pf::IRef<GXProvider>> KRXSearchController::providersForContextMenu() {
    KRXSearchContextMenuUtility* utility = _agent->contextMenuUtility();
    if (!utility) return {};
    pf::Weak<KRXSearchController> weakThis(this);
    // The utility may keep the callback, so it holds the screen weakly and does nothing once that
    // is gone.
    pf::IRef<GXProvider> provider = utility->contextMenuProviderForObject(selectedResult(), [weakThis](pf::Object* sender) {
        if (auto self = weakThis.strongRef()) self->_handleContextMenuSelection(sender);
    });
    if (!provider) return {};
    return {provider};
}

// The result is looked up again when the choice is made, so the selection must still be on the row
// the menu was opened for.
void KRXSearchController::_handleContextMenuSelection(pf::Object* sender) {
    if (KRXSearchContextMenuUtility* utility = _agent->contextMenuUtility())
        utility->handleSelectionForObjectSenderContext(selectedResult(), sender, pf::Value(pf::Ref<pf::Object>(this)));
}

bool KRXSearchController::playSelectedResult() {
    const pf::Value result = selectedResult();
    return !result.isNull() && _agent->handlePlayForObject(result);
}

// MARK: Typing and searching

void KRXSearchController::invalidateTextTimer() {
    if (_textTimer) _textTimer->invalidate();
    _textTimer = nullptr;
}

// Each edit replaces the pending timer: with "a" typed at 0 s and "ab" at 0.5 s, one search for
// "ab" starts at 1.25 s. Clearing the field does not wait, because the agent is not asked and the
// recent searches can return at once.
void KRXSearchController::textDidChange(GXTextFieldControl& field) {
    invalidateTextTimer();
    const std::string text = field.stringValue();
    if (text.empty()) {
        _performSearchWithString(text);
        return;
    }
    pf::Weak<KRXSearchController> weakThis(this);
    _textTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kSearchDelay, false, [weakThis, text](pf::Timer*) {
        if (auto self = weakThis.strongRef()) self->_performDelayedSearch(text);
    });
}

void KRXSearchController::_performDelayedSearch(const std::string& text) {
    _textTimer = nullptr;
    _performSearchWithString(text);
}

void KRXSearchController::_performSearchWithString(const std::string& text) {
    pf::Ref<KRXSearchController> protectedThis(this);
    // From here on, answers to the previous term no longer match and are dropped. For empty text
    // the request stays unset, so a late answer cannot replace the recent searches.
    _activeSearchRequest.reset();
    if (!text.empty()) {
        _editor->startSpinning();
        // Set before the agent is called, since an agent that already has the results may post
        // them from within search(), and handleSearchComplete would otherwise reject them.
        _activeSearchRequest = text;
        _agent->search(text);
        return;
    }
    _editor->stopSpinning();
    list()->setProvider(pf::IRef<GXProvider>(_recentSearchesProvider));
}

void KRXSearchController::textDidEndEditing(GXTextFieldControl&) {
    // Once the focus has gone to the list the editor no longer accepts it, so a further end of
    // editing changes nothing. With no rows the focus stays in the editor.
    if (_editor->acceptsFocus() && list()->dataCount() >= 1) (void)moveFocusToList(false);
}

void KRXSearchController::_searchComplete(pf::Notification* notification) {
    if (pf::Thread::isMainThread()) {
        handleSearchComplete(notification->userInfo());
        return;
    }
    // Agents may finish on any thread; the screen changes only on the main one, and not at all
    // once it is gone.
    pf::Weak<KRXSearchController> weakThis(this);
    KRXPerformBlockOnMainThread([weakThis, userInfo = notification->userInfo()] {
        if (auto self = weakThis.strongRef()) self->handleSearchComplete(userInfo);
    });
}

void KRXSearchController::handleSearchComplete(const pf::Value& userInfo) {
    const pf::Value& term = userInfo[KRXSearchAgentSearchTermKey];
    // With "ab" active, an answer for "a" ends here. So does another answer for "ab" once one was
    // taken as final, because the request is then unset.
    if (!_activeSearchRequest || !term.isString() || term.stringValue() != *_activeSearchRequest) return;
    pf::Ref<KRXSearchController> protectedThis(this);
    const pf::Value& flag = userInfo[KRXSearchAgentResultSearchCompleteFlag];
    // No flag means complete. Only an explicit false keeps the request and the spinner, so that
    // further answers for the same term are accepted.
    if (flag.isNull() || flag.boolValue()) {
        _activeSearchRequest.reset();
        _editor->stopSpinning();
    }

    std::vector<pf::IRef<GXProvider>> received;
    for (const pf::Value& item : userInfo[KRXSearchAgentSearchResultSetKey].arrayValue()) {
        pf::Ref<pf::Object> object = item.objectValue();
        if (auto* provider = dynamic_cast<GXProvider*>(object.get())) received.emplace_back(object, provider);
    }
    // The rows are built from this answer alone, not added to an earlier partial one. The
    // recent-searches row comes first, as defaultIndex expects, then the providers named in the
    // presentation order, then the rest as received: the order b, a and the answer a, c, b give b,
    // a, c. A placed provider is nulled in received so that it is not added twice.
    std::vector<pf::IRef<GXProvider>> providers;
    if (_recentSearchesProvider) providers.emplace_back(_recentSearchesProvider);
    for (const std::string& identifier : _resultsProviderPresentationOrder) {
        auto named = std::find_if(received.begin(), received.end(),
                                  [&](const auto& provider) { return provider && provider->identifier() == identifier; });
        if (named == received.end()) continue;
        providers.push_back(*named);
        *named = nullptr;
    }
    for (auto& provider : received)
        if (provider) providers.push_back(std::move(provider));
    list()->setProviders(std::move(providers));
    // Comes after the providers are set, because defaultIndex() counts the list's rows.
    list()->setSelection(defaultIndex());

    if (GXAXIsScreenReaderEnabled()) {
        // The recent-searches row is no result.
        const int64_t results = list()->dataCount() - (_recentSearchesProvider ? 1 : 0);
        const std::string format =
            GXLocalizedStringManager::accessibilityLocalizedStringForKey(results == 1 ? "ResultsFoundSingular" : "ResultsFoundPlural");
        GXSayline::shared()->speakString(pf::format(format, results));
    }
}

void KRXSearchController::_recentSearchTermSelected(pf::Notification* notification) {
    const pf::Value& term = notification->userInfo()[KRXSearchAgentSearchTermKey];
    if (term.isString()) searchWithString(term.stringValue());
}

// MARK: Focus

bool KRXSearchController::moveFocusToList(bool dismissPopupKeyboard) {
    if (list()->dataCount() < 1) return false;
    pf::Ref<KRXSearchController> protectedThis(this);
    GXSoundHandler::playSound(kSoundSelectionChange);
    const std::string text = _editor->textField() ? _editor->textField()->stringValue() : std::string();
    // A term is saved only when the user goes to the list, so the half-typed steps towards it do
    // not fill the recent searches.
    if (!text.empty()) _agent->saveSearchTerm(text);
    list()->setDisplaysSelectionWidget(true);
    if (dismissPopupKeyboard) _editor->dismissPopupKeyboard();
    // The editor gives up its turn before the focus moves, so an end of editing that the move sets
    // off finds acceptsFocus() false and does not call this method again.
    _editor->setAcceptsFocus(false);
    list()->setAcceptsFocus(true);
    setFocusedControl(list());
    return true;
}

void KRXSearchController::moveFocusToEditor(bool byMenu) {
    pf::Ref<KRXSearchController> protectedThis(this);
    GXSoundHandler::playSound(byMenu ? kSoundExit : kSoundSelectionChange);
    list()->setDisplaysSelectionWidget(false);
    _editor->setAcceptsFocus(true);
    if (byMenu) (void)_editor->setFocusToGlyphNamed(kGXClearGlyphName);
    setFocusedControl(_editor.get());
    list()->setAcceptsFocus(false);
}

bool KRXSearchController::_shouldSetFocusToListForEvent(const GXEvent& event) const {
    return KRXSearchView::hardwareSelectGoesToList(*_editor, event, focusedControl() == list());
}

bool KRXSearchController::gxEventAction(GXEvent& event) {
    pf::Ref<KRXSearchController> protectedThis(this);
    int32_t action = event.remoteAction();
    if ((action == kGXRemotePlayPauseSelectButton || action == kGXRemotePlayPauseButton) && focusedControl() == list())
        _editor->saveTextEntryHistory();
    // Such an event is treated as the group key below and skips the base class. Others reach the
    // switch only if the base class did not handle them.
    if (_shouldSetFocusToListForEvent(event))
        action = kGXNextGroupKey;
    else if (GXMenuController::gxEventAction(event))
        return true;

    const bool inEditor = _editor->acceptsFocus();
    const bool inList = list()->acceptsFocus();
    const bool press = isPress(event);
    switch (action) {
    case kGXRemoteMenuButton:
        if (!inList) return false;
        moveFocusToEditor(true);
        return true;
    case kGXRemoteLeftButton:
    case kGXRemoteTouchLeft:
        if (!press || !inList) return false;
        moveFocusToEditor(false);
        return true;
    case kGXRemoteRightButton:
    case kGXRemoteTouchRight:
        if (!press) return false;
        if (inEditor) return moveFocusToList(true);
        if (!inList) return false;
        GXSoundHandler::playSound(kSoundLimit);
        return true;
    case kGXNextGroupKey:
    case kGXPreviousGroupKey:
        if (!press) return false;
        // There are only two groups, so next and previous both mean the other one. With an empty
        // list moveFocusToList returns false and the event counts as unhandled.
        if (inEditor) return moveFocusToList(true);
        if (!inList) return false;
        moveFocusToEditor(false);
        return true;
    case kGXRemotePlayPauseButton:
    case kGXRemotePlay:
        // With the focus inside the editor, a press goes to the editor; otherwise the selected row
        // is played, if the agent can do so.
        if (inEditor && _editor->isFocused()) return press && _editor->gxEventAction(event);
        if (inEditor || inList) return playSelectedResult();
        return false;
    default:
        return false;
    }
}

// MARK: Network

void KRXSearchController::_networkStateChanged(pf::Notification*) {
    if (pf::Thread::isMainThread()) {
        showNetworkState();
        return;
    }
    pf::Weak<KRXSearchController> weakThis(this);
    KRXPerformBlockOnMainThread([weakThis] {
        if (auto self = weakThis.strongRef()) self->showNetworkState();
    });
}

void KRXSearchController::showNetworkState() {
    // The physical network is tested first, so with both down the state is 1; 2 means there is a
    // network but no internet.
    const int32_t state =
        !pf::NetworkUtilities::isPhysicalNetworkAvailable() ? 1 : !pf::NetworkUtilities::isInternetAvailable() ? 2 : 0;
    // Two notifications can report one change; without this the second would put up a new alert
    // and fade it in again.
    if (state == _alertState) return;
    _alertState = state;
    pf::Ref<KRXSearchController> protectedThis(this);
    pf::Ref<GXControl> shown = _alertControl;
    if (state == 0) {
        setAcceptsFocus(true);
        // _alertControl stays set until the fade ends, so if the network fails again meanwhile the
        // old alert is still found and removed below.
        if (shown) fadeAlert(shown, false);
        return;
    }
    // An alert of the other kind gives way at once: the new one covers it.
    if (shown) shown->removeFromSuperview();
    pf::Ref<GXControl> alert = state == 1 ? pf::Ref<GXControl>(GXNetworkAlertController::networkAvailabilityAlertController())
                                          : pf::Ref<GXControl>(GXNetworkAlertController::internetAvailabilityAlertController());
    addSubview(alert);
    alert->setFrame({0, 0, bounds().size.width, bounds().size.height});
    _alertControl = alert;
    setAcceptsFocus(false);
    fadeAlert(alert, true);
}

void KRXSearchController::fadeAlert(pf::Ref<GXControl> alert, bool appearing) {
    pf::Weak<KRXSearchController> weakThis(this);
    pf::Transaction::begin();
    pf::Transaction::setAnimationDuration(kAlertFadeDuration);
    // The block holds the alert strongly so that it lasts through the fade. Only a fade-out has
    // work left. If a new alert took over meanwhile, the comparison fails and the new one stays.
    pf::Transaction::setCompletionBlock([weakThis, alert, appearing] {
        auto self = weakThis.strongRef();
        if (appearing || !self) return;
        alert->removeFromSuperview();
        if (self->_alertControl == alert) self->_alertControl = nullptr;
    });
    auto fade = PFBasicAnimation::animationWithKeyPath("opacity");
    fade->setFromValue(pf::Value(appearing ? 0.0 : 1.0));
    fade->setToValue(pf::Value(appearing ? 1.0 : 0.0));
    fade->setDuration(kAlertFadeDuration);
    // The layer gets its final opacity at once and the animation only shows the way there, so the
    // alert does not jump back when the animation ends.
    alert->layer()->setOpacity(appearing ? 1 : 0);
    alert->addAnimationForKey(fade, "opacity");
    pf::Transaction::commit();
}

// MARK: Layout

void KRXSearchController::layoutSubcontrols() {
    GXMenuController::layoutSubcontrols();
    const pf::Size box = bounds().size;
    KRXSearchView::layoutEditorBesideDivider(*_editor, _verticalDividerImage.get(), box);

    if (GXHeaderControl* head = header()) {
        pf::Rect frame = head->frame();
        // The header is centred and takes at most 90 % of the width. In a box of 1920 by 1080 one
        // that asks for 800.4 gets 801 and starts at x 559.
        frame.size.width = std::ceil(std::min(0.9 * box.width, head->sizeThatFits(box).width));
        frame.origin.x = std::floor((box.width - frame.size.width) * 0.5);
        // Adds to the y already there: 40 becomes 55 at a height of 1080. The base layout has to
        // place the header anew in each pass, or it would keep sinking.
        frame.origin.y = std::floor(frame.origin.y + 0.014 * box.height);
        head->setFrame(frame);
    }

    if (_alertControl) {
        _alertControl->setFrame({0, 0, box.width, box.height});
        // The alert has to be the last subview to cover the others, so it is taken out and added
        // again when another control follows it.
        if (subviews().back() != _alertControl) {
            pf::Ref<GXControl> alert = _alertControl;
            alert->removeFromSuperview();
            addSubview(alert);
        }
    }
}
