// What the main menu shows: the split into the row of primary appliances and the grid, the
// grid's order, the top shelf of the focused primary appliance, and the buttons' icons.

#include "shell/mainmenu/GXApplianceIconManager.h"
#include "shell/mainmenu/GXApplianceManager.h"
#include "shell/mainmenu/KRXMainMenuAnimationDelegate.h"
#include "shell/mainmenu/KRXMainMenuButtonGrid.h"
#include "shell/mainmenu/KRXMainMenuController.h"
#include "shell/mainmenu/KRXMainMenuControllerDelegate.h"
#include "merchants/GXMerchantInfo.h"
#include "merchants/KRXMerchant.h"
#include "merchants/KRXMerchantCoordinator.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/Transaction.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXMainThread.h"
#include "settings/store/KRXSettingsFacade.h"
#include "ui/controls/GXScrollControl.h"
#include "ui/controls/GXTopShelfView.h"
#include "ui/core/appliances/GXApplianceInfo.h"
#include "ui/core/appliances/GXTopShelfController.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/window/GXScreen.h"
#include "ui/lists/GXCursorControl.h"
#include "ui/lists/GXMediaShelfView.h"

#include <algorithm>
#include <set>

namespace {

// This is a target, not a hard limit: _updateAppliancesIfNeeded makes room only by moving out keys
// from kDemotionList. With seven primary appliances of which one is on that list, the row still
// ends up with six.
constexpr size_t kTopShelfCapacity = 5;
// Primary appliances that give up their place in the row, in this order, when it is too full.
const char* const kDemotionList[] = {kKRXComputersApplianceKey, kKRXSettingsApplianceKey, kKRXMusicApplianceKey};
// Where the Settings appliance stands in the grid when the user has not placed it.
constexpr size_t kSettingsDefaultIndex = 4;

// Returns a copy and dereferences the appliance without a check, so callers must rule out null
// first.
std::string keyOf(const pf::IRef<GXAppliance>& appliance) { return appliance->applianceInfo()->key(); }

// Returns a signed position, with -1 for a null item as well as for one that is not in the list,
// so "absent" can't be mistaken for position 0.
template <typename List> std::ptrdiff_t indexOf(const List& list, const pf::IRef<GXAppliance>& item) {
    if (!item) return -1;
    auto at = std::find(list.begin(), list.end(), item);
    return at == list.end() ? -1 : at - list.begin();
}

std::ptrdiff_t indexOfKey(const std::vector<std::string>& keys, const std::string& key) {
    auto at = std::find(keys.begin(), keys.end(), key);
    return at == keys.end() ? -1 : at - keys.begin();
}

}  // namespace

// MARK: Lists

void KRXMainMenuController::setOtherAppliances(Appliances appliances) {
    // Equality includes order, so the same appliances in a new order count as a change and reach
    // the grid. An identical list leaves the grid untouched.
    if (appliances == _otherAppliances) return;
    _otherAppliances = std::move(appliances);
    if (_internetContentGrid) _internetContentGrid->updateBoundItems();
}

void KRXMainMenuController::setTopShelfAppliances(Appliances appliances) {
    if (appliances == _topShelfAppliances) return;
    _topShelfAppliances = std::move(appliances);
    if (_mainApplicationsGrid) _mainApplicationsGrid->updateBoundItems();
}

// Marks the arrangement as stale and leaves the work to one block on the main thread. Further
// calls before that block runs return at once, so a burst of changes costs a single rearrangement.
void KRXMainMenuController::updateBoundAvailableAppliances() {
    if (_needsUpdateAppliances) return;
    _needsUpdateAppliances = true;
    // While the user is editing, the flag stays set but no block is queued, so that the list isn't
    // rebuilt under the item being moved. gridViewDidEndEditing later calls
    // _updateAppliancesIfNeeded, which finds the flag and catches up.
    if (_isGridViewEditing) return;
    pf::Weak<KRXMainMenuController> weak(this);
    KRXPerformBlockOnMainThread([weak] {
        if (auto self = weak.strongRef()) self->_updateAppliancesIfNeeded();
    });
}

// Rebuilds both lists from the manager: split by primary appliance, trim the row, arrange the
// grid, publish the lists, then restore focus. It returns early unless
// updateBoundAvailableAppliances has set the flag, so calling it when nothing is pending costs
// nothing.
void KRXMainMenuController::_updateAppliancesIfNeeded() {
    if (!_needsUpdateAppliances) return;
    // Cleared before the work starts, so a request that arrives during the rebuild sets it again
    // and gets a pass of its own.
    _needsUpdateAppliances = false;
    // The delegate and several controls are called below. This reference keeps the controller
    // alive until the method returns, whatever they release.
    pf::Ref<KRXMainMenuController> protectedThis(this);

    _appliances = _manager->arrangedApplianceObjects();
    if (_cursor) _cursor->setCursorInactive(_appliances.empty());
    _updateCachedApplianceImages();

    Appliances top, other;
    // Filled from every available appliance, primary or not. An entry that went to the grid anyway
    // is skipped in the demotion loop, because it isn't found in the row.
    std::map<std::string, pf::IRef<GXAppliance>> demotable;
    for (const auto& appliance : _appliances) {
        for (const char* key : kDemotionList)
            if (keyOf(appliance) == key) demotable[key] = appliance;
        (appliance->applianceInfo()->primaryAppliance() ? top : other).push_back(appliance);
    }
    // The sort is stable, so appliances with equal preferredOrder keep the order in which the
    // manager listed them. It comes before the demotion, which only removes elements and so leaves
    // the order of the rest intact.
    std::stable_sort(top.begin(), top.end(), [](const auto& a, const auto& b) {
        return a->applianceInfo()->preferredOrder() < b->applianceInfo()->preferredOrder();
    });
    // Moves appliances out one at a time until the row fits. With seven primaries that include
    // Computers and Music but not Settings, Computers leaves first (six remain), Settings is
    // skipped, Music leaves (five remain). With six, the loop stops after Computers.
    if (!demotable.empty() && top.size() > kTopShelfCapacity) {
        for (const char* key : kDemotionList) {
            if (top.size() <= kTopShelfCapacity) break;
            auto found = demotable.find(key);
            if (found == demotable.end()) continue;
            auto at = std::find(top.begin(), top.end(), found->second);
            if (at == top.end()) continue;
            // Copied to the grid's list before the erase, which invalidates the iterator. Landing
            // at the end of that list does no harm, since _arrangeAppliances sorts it afterwards.
            other.push_back(*at);
            top.erase(at);
        }
        // What was demoted stays demoted; the rest of the row stays as it is.
        if (top.size() > kTopShelfCapacity)
            _KRXLog(2, kKRXSystemLog, "Too many top shelf appliances, not enough jetsam");
    }

    // Both positions must be taken before the lists are replaced; afterwards an appliance that has
    // disappeared could no longer be located. Focus is restored by position, not by appliance.
    std::ptrdiff_t oldGridIndex = indexOf(_otherAppliances, _focusedGridAppliance);
    std::ptrdiff_t oldTopIndex = indexOf(_topShelfAppliances, _focusedTopShelfAppliance);

    setOtherAppliances(_arrangeAppliances(other));
    setTopShelfAppliances(top);
    // Both new lists are in place when the delegate is told, but the focus has not been restored
    // yet.
    if (auto delegate = this->delegate()) delegate->didUpdateAvailableAppliancesForMainMenu(*this);

    if (!_otherAppliances.empty()) {
        if (_gridScrollControl) {
            _gridScrollControl->setAcceptsFocus(true);
            _gridScrollControl->setFocusedControl(_internetContentGrid.get());
        }
        // With no earlier grid focus the index is -1 and becomes 0, the first item. If item 7 was
        // focused and only six remain, the last one, at index 5, takes over.
        size_t index = size_t(std::max<std::ptrdiff_t>(oldGridIndex, 0));
        _focusedGridAppliance = index < _otherAppliances.size() ? _otherAppliances[index] : _otherAppliances.back();
        if (_internetContentGrid) _internetContentGrid->reload();
    } else if (_containerView) {
        GXControl* focused = _containerView->focusedControl();
        // The grid is now empty. Focus that already rests on the row or the shelf stays there;
        // focus anywhere else in the container moves to the row, since the grid has nothing left
        // to hold it.
        if (focused != _mainApplicationsGrid.get() && (!_topShelfView || focused != _topShelfView.get())) {
            _focusedGridAppliance = nullptr;
            _containerView->setFocusedControl(_mainApplicationsGrid.get());
            _gridScrollControl->setAcceptsFocus(false);
        }
    } else {
        _focusedGridAppliance = nullptr;
    }

    // Skipped when no appliance of the old row had focus. Unlike the grid, a position past the end
    // falls back to the first appliance, not the last. If the appliance at that position is a
    // different one, setFocusedTopShelfAppliance also switches the shelf, unless that is
    // suppressed.
    if (oldTopIndex >= 0 && !_topShelfAppliances.empty()) {
        size_t index = size_t(oldTopIndex);
        setFocusedTopShelfAppliance(index < _topShelfAppliances.size() ? _topShelfAppliances[index]
                                                                        : _topShelfAppliances.front());
        if (_mainApplicationsGrid) _mainApplicationsGrid->updateBoundFocusedItem();
    }
}

// Takes the order from the settings facade, then corrects the places of Computers and Settings
// when the stored order doesn't name them. Computers is placed first, so that its insertion can't
// push Settings away from its default index.
KRXMainMenuController::Appliances KRXMainMenuController::_arrangeAppliances(const Appliances& appliances) {
    auto facade = KRXSettingsFacade::sharedInstance();
    std::vector<pf::Ref<GXApplianceInfo>> infos;
    std::map<std::string, pf::IRef<GXAppliance>> byKey;
    for (const auto& appliance : appliances) {
        infos.push_back(appliance->applianceInfo());
        byKey[keyOf(appliance)] = appliance;
    }
    Appliances list;
    // The facade sorts infos, not appliances, so the result is mapped back by key. An appliance
    // whose info the facade does not return is left out of the grid.
    for (const auto& info : facade->sortedApplianceArray(infos)) {
        auto found = byKey.find(info->key());
        if (found != byKey.end()) list.push_back(found->second);
    }
    const std::vector<std::string> ordered = facade->orderedAppIdentifiers();

    // Removes the appliance with this key from the list and returns it, or null if there is none.
    // The reference is copied before the erase destroys the element, and the loop ends there
    // because the iterator is no longer valid.
    auto take = [&list](const char* key) -> pf::IRef<GXAppliance> {
        for (auto at = list.begin(); at != list.end(); ++at) {
            if (keyOf(*at) != key) continue;
            pf::IRef<GXAppliance> found = *at;
            list.erase(at);
            return found;
        }
        return nullptr;
    };
    // The index refers to the list after take has shortened it. A negative index or one at or past
    // the end appends: index 4 in a list of three puts the appliance last, at 3.
    auto insertAt = [&list](pf::IRef<GXAppliance> appliance, std::ptrdiff_t index) {
        if (index < 0 || size_t(index) >= list.size()) list.push_back(std::move(appliance));
        else list.insert(list.begin() + index, std::move(appliance));
    };

    {
        bool present = std::any_of(list.begin(), list.end(), [](const auto& a) { return keyOf(a) == kKRXComputersApplianceKey; });
        if (present) {
            if (facade->hasCustomOrderedAppIdentifiers()) {
                // A custom order that names Computers has already placed it through the sort. One
                // that doesn't sends it to the end.
                if (indexOfKey(ordered, kKRXComputersApplianceKey) < 0) insertAt(take(kKRXComputersApplianceKey), -1);
            } else {
                // Right after the podcasts channel: its place in this list, since the default
                // order names only some of the appliances listed here.
                pf::IRef<GXAppliance> computers = take(kKRXComputersApplianceKey);
                // Computers was taken out first, so positions found below are valid for the
                // insertion. If podcasts stands at 2, Computers goes in at 3. If podcasts can't be
                // found, -1 remains and Computers goes last.
                std::ptrdiff_t after = -1;
                pf::Ref<KRXMerchant> podcasts = KRXMerchantCoordinator::sharedInstance()->merchantWithIdentifier("internet-podcasts");
                pf::Value definitions = podcasts ? podcasts->appDefinitions() : pf::Value();
                // Only the first definition of the merchant is used to find the podcasts
                // appliance; without one, the position stays at -1.
                if (definitions.isArray() && definitions.count() > 0) {
                    if (auto info = GXApplianceInfo::infoForApplianceDescription(definitions[size_t(0)])) {
                        for (size_t i = 0; i < list.size(); ++i)
                            if (keyOf(list[i]) == info->key()) after = std::ptrdiff_t(i);
                    }
                }
                insertAt(computers, after < 0 ? -1 : after + 1);
            }
        }
    }
    bool settingsPresent = std::any_of(list.begin(), list.end(), [](const auto& a) { return keyOf(a) == kKRXSettingsApplianceKey; });
    // A stored order that names Settings has already placed it. Otherwise it becomes the fifth
    // item: A B C D E turns into A B C D Settings E. gridViewDidEndEditing relies on this when it
    // leaves Settings out of the saved order.
    if (settingsPresent && indexOfKey(ordered, kKRXSettingsApplianceKey) < 0) {
        pf::IRef<GXAppliance> settings = take(kKRXSettingsApplianceKey);
        // Past the end of a shorter grid it goes last.
        insertAt(settings, std::ptrdiff_t(kSettingsDefaultIndex));
    }
    return list;
}

// MARK: Top shelf

GXTopShelfController* KRXMainMenuController::topShelfControllerForApp(const pf::IRef<GXAppliance>& appliance) {
    // Asks the appliance for its controller once and keeps the answer by key, including a null
    // answer, so an appliance without a shelf isn't asked again. The map owns the controller; the
    // raw pointer returned is null if there is none or it has another type.
    if (!appliance) return nullptr;
    const std::string& key = keyOf(appliance);
    auto cached = _shelfControllersByApplication.find(key);
    if (cached == _shelfControllersByApplication.end())
        cached = _shelfControllersByApplication.emplace(key, appliance->topShelfController()).first;
    return dynamic_cast<GXTopShelfController*>(cached->second.get());
}

void KRXMainMenuController::setFocusedTopShelfAppliance(pf::IRef<GXAppliance> appliance) {
    // Returning early on an unchanged appliance avoids tearing down and rebuilding the shelf that
    // is already shown.
    if (appliance == _focusedTopShelfAppliance) return;
    _focusedTopShelfAppliance = std::move(appliance);
    // Forgetting the grid appliance means that the next rearrangement starts the grid at its first
    // item, unless another one has been focused by then.
    _focusedGridAppliance = nullptr;
    // With the suppress flag set, the focus changes but the old shelf stays on screen until
    // something else reloads it, such as the timer in scheduleTopShelfReload.
    if (!_suppressShelfReloadFromFocusedAppliance) _reloadTopShelfWithoutAnimating();
}

void KRXMainMenuController::_showFocusedApplianceOnShelf() {
    if (!_topShelfView || !_focusedTopShelfAppliance) return;
    _topShelfView->setApplianceIconAndName(_iconForAppliance(_focusedTopShelfAppliance),
                                           _focusedTopShelfAppliance->applianceInfo()->name().value_or(""));
}

void KRXMainMenuController::_setupTopShelfView() {
    GXTopShelfController* controller = topShelfControllerForApp(_focusedTopShelfAppliance);
    // The lookup above has already created the map entry, so the index operator finds it. The null
    // check also keeps keyOf from being called on a null appliance. _shelfController then records
    // which shelf is on screen, for _reloadTopShelf to compare against.
    _shelfController = controller ? _shelfControllersByApplication[keyOf(_focusedTopShelfAppliance)] : nullptr;
    if (controller) controller->willBeShown();
    _topShelfView = controller ? pf::Ref<GXTopShelfView>(controller->mainMenuShelfView()) : nullptr;
    // An appliance without a shelf of its own leaves the region empty.
    if (!_topShelfView) return;
    // Until the shelf has content (or a logo of its own) it shows the appliance's icon and name.
    _showFocusedApplianceOnShelf();
    // Origin and height come from the layout and are scaled to the screen height; the width is the
    // full drawing width and needs no scaling.
    _topShelfView->setFrame({0, GXScaleHeightToScreen(float(_layoutInfo["shelf_yOrigin"].doubleValue())),
                             GXScreen::drawingBounds().size.width,
                             GXScaleHeightToScreen(float(_layoutInfo["shelfHeight"].doubleValue()))});
}

void KRXMainMenuController::_reloadTopShelfWithoutAnimating() {
    if (!_containerView) return;
    pf::Transaction::begin();
    pf::Transaction::setDisableActions(true);
    // The old view has to be removed before _setupTopShelfView, which overwrites the reference to
    // it.
    if (_topShelfView) _topShelfView->removeFromSuperview();
    _setupTopShelfView();
    if (_topShelfView) {
        // Controllers are cached, so a view may come back that _reloadTopShelf once faded out and
        // left at alpha 0 with a collapsed state of 1 or -1. Both are reset here, or the shelf
        // could return invisible.
        _topShelfView->setAlpha(1);
        if (GXMediaShelfView* shelf = _topShelfView->shelf()) shelf->setCollapsedState(0);
        insertTopShelfView(_topShelfView.get());
    }
    pf::Transaction::commit();
}

void KRXMainMenuController::scheduleTopShelfReload() {
    cancelTopShelfReload();
    pf::Weak<KRXMainMenuController> weak(this);
    _reloadTopShelfTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(0.2, false, [weak](pf::Timer*) {
        if (auto self = weak.strongRef()) self->_reloadTopShelf();
    });
}

void KRXMainMenuController::cancelTopShelfReload() {
    if (_reloadTopShelfTimer) _reloadTopShelfTimer->invalidate();
    _reloadTopShelfTimer = nullptr;
}

void KRXMainMenuController::_reloadTopShelf() {
    if (!_containerView) return;
    // The right shelf is already up. This also holds when both are null, that is, when focus moves
    // between two appliances without shelves.
    if (topShelfControllerForApp(_focusedTopShelfAppliance) == dynamic_cast<GXTopShelfController*>(_shelfController.get()))
        return;
    std::ptrdiff_t newIndex = indexOf(_topShelfAppliances, _focusedTopShelfAppliance);
    // Starts one past the end. If the shelf on screen belongs to no appliance in the row any more,
    // it counts as coming after all of them, which makes d 1.
    std::ptrdiff_t oldIndex = std::ptrdiff_t(_topShelfAppliances.size());
    for (size_t i = 0; i < _topShelfAppliances.size(); ++i) {
        auto cached = _shelfControllersByApplication.find(keyOf(_topShelfAppliances[i]));
        // The null check matters because appliances without a shelf are cached as null and would
        // otherwise match an empty _shelfController.
        if (cached != _shelfControllersByApplication.end() && cached->second && cached->second == _shelfController) {
            oldIndex = std::ptrdiff_t(i);
            break;
        }
    }
    // Gives the direction of the move. From index 1 to 3, d is -1: the old shelf collapses to -1
    // while the new one starts at 1 and opens to 0. From 3 to 1 the signs are reversed.
    double d = oldIndex < newIndex ? -1 : 1;

    // Kept here because _setupTopShelfView replaces _topShelfView, and the old view is still
    // needed for its fade.
    pf::Ref<GXTopShelfView> oldView = _topShelfView;
    _setupTopShelfView();

    pf::Transaction::begin();
    pf::Transaction::setDisableActions(true);
    // Puts the new shelf in its starting state, transparent and collapsed, and lays it out before
    // it is inserted. The transaction ends before the end state is set, so the disabled actions
    // cover this preparation only.
    if (_topShelfView) {
        _topShelfView->setAlpha(0);
        if (GXMediaShelfView* shelf = _topShelfView->shelf()) shelf->setCollapsedState(-d);
        _topShelfView->layoutIfNeeded();
        insertTopShelfView(_topShelfView.get());
    }
    pf::Transaction::commit();

    _shelfTransitionInFlight = true;
    auto fade = [](GXControl& view, double from, double to) {
        auto animation = PFBasicAnimation::animationWithKeyPath("opacity");
        animation->setFromValue(pf::Value(from));
        animation->setToValue(pf::Value(to));
        animation->setDuration(0.25);
        animation->setTimingFunction(pf::TimingFunction::easeInEaseOut());
        return animation;
    };
    if (oldView) {
        if (GXMediaShelfView* shelf = oldView->shelf()) shelf->setCollapsedState(d);
        // The alpha takes its final value at once and the animation plays from 1 to 0 over it, so
        // the view doesn't reappear when the animation ends.
        oldView->setAlpha(0);
        auto animation = fade(*oldView, 1, 0);
        // The animation keeps the shelf it replaces until it ends.
        pf::Weak<KRXMainMenuController> weak(this);
        animation->setDelegate(pf::IRef<pf::AnimationDelegate>(pf::make<KRXMainMenuAnimationDelegate>(
            [weak, shelfToRemove = oldView](bool finished) {
                auto self = weak.strongRef();
                // Cleared even if the fade was interrupted, so the flag can't stay set after the
                // animation is over.
                if (self) self->_shelfTransitionInFlight = false;
                // If the user has gone back to the earlier appliance during the fade, this view
                // may be the current shelf again and must stay. With the controller gone, a
                // finished fade still removes it.
                if (finished && (!self || shelfToRemove != self->_topShelfView)) shelfToRemove->removeFromSuperview();
            })));
        oldView->addAnimationForKey(animation, "opacity");
    } else {
        _shelfTransitionInFlight = false;
    }
    if (_topShelfView) {
        _topShelfView->setAlpha(1);
        _topShelfView->addAnimationForKey(fade(*_topShelfView, 0, 1), "opacity");
        if (GXMediaShelfView* shelf = _topShelfView->shelf()) shelf->setCollapsedState(0);
    }
}

void KRXMainMenuController::_refreshTopShelfControllers() {
    // Reaches only controllers that topShelfControllerForApp has already created. Null entries
    // fail the cast and are skipped.
    for (const auto& [key, controller] : _shelfControllersByApplication)
        if (auto* shelf = dynamic_cast<GXTopShelfController*>(controller.get())) shelf->refresh();
}

// MARK: Icons and buttons

pf::Ref<KRXImage> KRXMainMenuController::_iconForAppliance(const pf::IRef<GXAppliance>& appliance) {
    if (!appliance) return nullptr;
    auto cached = _applianceIconCache.find(keyOf(appliance));
    if (cached != _applianceIconCache.end()) return cached->second;
    pf::Ref<KRXImage> icon = GXApplianceIconManager::sharedInstance()->menuIconForAppliance(*appliance);
    // Unlike the shelf controllers, a missing icon is not remembered, so the icon manager is asked
    // again next time and an icon that arrives later is picked up.
    if (icon) _applianceIconCache[keyOf(appliance)] = icon;
    return icon;
}

void KRXMainMenuController::_updateCachedApplianceImages() {
    _applianceIconCache.clear();
    auto icons = GXApplianceIconManager::sharedInstance();
    for (const auto& appliance : _appliances) icons->cacheImageForAppliance(*appliance);
}

void KRXMainMenuController::_handleIconManagerImageUpdatedNotification(pf::Notification* notification) {
    auto* key = dynamic_cast<GXApplianceKeyObject*>(notification->object());
    if (!key) return;
    pf::Ref<GXApplianceInfo> info = _manager->applianceInfoForApplianceIdentifier(key->key());
    if (!info) return;
    // The manager turns the notified identifier into an info, and that info's key is used because
    // the cache is indexed by it. Dropping the entry makes the next _iconForAppliance fetch the
    // new image.
    _applianceIconCache.erase(info->key());
    _changedAppliances.push_back(info->key());
    _setNeedsUpdateApplianceImages();
}

void KRXMainMenuController::merchantChanged(pf::Notification* notification) {
    std::set<std::string> merchants;
    // Entries that aren't merchants or have no identifier are skipped. The set makes the lookup
    // per appliance cheap and absorbs duplicates.
    for (const auto& merchant : notification->userInfo()[KRXChangedMerchantsKey].arrayValue()) {
        auto* object = dynamic_cast<KRXMerchant*>(merchant.objectValue().get());
        if (object && object->identifier()) merchants.insert(*object->identifier());
    }
    for (const auto& appliance : _appliances) {
        std::optional<std::string> merchant = appliance->applianceInfo()->merchantIdentifier();
        if (merchant && merchants.count(*merchant)) _changedAppliances.push_back(keyOf(appliance));
    }
    // Requested even if no appliance matched; the later pass then finds no indexes and leaves both
    // grids alone.
    _setNeedsUpdateApplianceImages();
}

void KRXMainMenuController::_setNeedsUpdateApplianceImages() {
    // Further changes before the block runs add their keys to _changedAppliances and share the
    // same pass.
    if (_needsUpdateImagesForChangedAppliances) return;
    _needsUpdateImagesForChangedAppliances = true;
    pf::Weak<KRXMainMenuController> weak(this);
    KRXPerformBlockOnMainThread([weak] {
        if (auto self = weak.strongRef()) self->_coalescedUpdateImagesForChangedAppliances();
    });
}

void KRXMainMenuController::_coalescedUpdateImagesForChangedAppliances() {
    if (!_needsUpdateImagesForChangedAppliances) return;
    _needsUpdateImagesForChangedAppliances = false;
    // Keys are stored instead of indexes, so a rearrangement between the notice and this pass
    // can't make the wrong button reload: positions are looked up in the current lists. The set
    // removes duplicates, and the queue is emptied first so that keys added during the reload wait
    // for the next pass.
    std::set<std::string> changed(_changedAppliances.begin(), _changedAppliances.end());
    _changedAppliances.clear();
    auto reload = [&changed](KRXMainMenuButtonGrid* grid, const Appliances& list) {
        if (!grid) return;
        std::set<int32_t> indexes;
        for (size_t i = 0; i < list.size(); ++i)
            if (changed.count(keyOf(list[i]))) indexes.insert(int32_t(i));
        if (!indexes.empty()) grid->reloadItemsAtIndexes(indexes);
    };
    reload(_mainApplicationsGrid.get(), _topShelfAppliances);
    reload(_internetContentGrid.get(), _otherAppliances);
}
