/*
 * Feeds a list from an ordered set of mediators, showing just those that are active. Two lists
 * carry the state: one holds every mediator in order, the other is the active subset in the same
 * relative order, and data indexes refer to the second. Insertions, removals and mediator
 * notifications update the lists first and post a provider notification afterwards, so a listener
 * that queries the provider sees the new state. The provider also acts as its own control factory,
 * handing out the control each mediator holds.
 */
#include "ui/lists/GXMediatorProvider.h"

#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "ui/core/controls/GXControl.h"
#include "ui/lists/GXControlMediator.h"
#include "ui/lists/GXProviderHelpers.h"

#include <algorithm>

namespace {

// Compares by address and returns the first match, or size_t(-1) when the mediator is not in the
// list. Callers must test for that value before doing arithmetic with the result.
template <typename V> size_t indexOf(const V& list, const GXControlMediator* mediator) {
    auto at = std::find_if(list.begin(), list.end(), [&](const auto& m) { return m.get() == mediator; });
    return at == list.end() ? size_t(-1) : size_t(at - list.begin());
}

}  // namespace

// Registrations are tied to one mediator as the notification's object, so dropping them for one
// leaves the others observed. The names removed here must stay in step with those added below.
void GXMediatorProvider::observeMediator(const GXControlMediator* mediator, bool observe) {
    auto center = pf::NotificationCenter::defaultCenter();
    if (!observe) {
        for (const char* name : {GXMediatorActiveStateChanged, GXMediatorControlChanged, GXMediatorPreviewControlChanged})
            center->removeObserverNameObject(this, name, mediator);
        return;
    }
    center->addObserverSelectorNameObject(this, &GXMediatorProvider::_mediatorActiveStateChanged,
                                          GXMediatorActiveStateChanged, mediator);
    center->addObserverSelectorNameObject(this, &GXMediatorProvider::_mediatorControlChanged, GXMediatorControlChanged,
                                          mediator);
    // A changed preview control is handled just like a changed control: both end in a modified
    // notice for that item.
    center->addObserverSelectorNameObject(this, &GXMediatorProvider::_mediatorControlChanged,
                                          GXMediatorPreviewControlChanged, mediator);
}

// Null entries are skipped, which lets the other methods dereference list members unchecked. No
// data set notification is posted during construction.
GXMediatorProvider::GXMediatorProvider(std::vector<pf::Ref<GXControlMediator>> mediators) {
    for (auto& mediator : mediators) {
        if (!mediator) continue;
        observeMediator(mediator.get(), true);
        if (mediator->active()) _activeMediators.push_back(mediator);
        _mediators.push_back(std::move(mediator));
    }
}

// Drops the registrations for all mediators still held in one call, without walking the list.
GXMediatorProvider::~GXMediatorProvider() { pf::NotificationCenter::defaultCenter()->removeObserver(this); }

pf::Ref<GXMediatorProvider> GXMediatorProvider::provider() { return pf::make<GXMediatorProvider>(); }

pf::Ref<GXMediatorProvider> GXMediatorProvider::providerWithMediator(pf::Ref<GXControlMediator> mediator) {
    return providerWithMediatorArray({std::move(mediator)});
}

pf::Ref<GXMediatorProvider> GXMediatorProvider::providerWithMediators(std::vector<pf::Ref<GXControlMediator>> mediators) {
    return providerWithMediatorArray(std::move(mediators));
}

pf::Ref<GXMediatorProvider> GXMediatorProvider::providerWithMediatorArray(
    std::vector<pf::Ref<GXControlMediator>> mediators) {
    return pf::make<GXMediatorProvider>(std::move(mediators));
}

pf::Ref<GXMediatorProvider> GXMediatorProvider::providerWithControlIdentifier(pf::Ref<GXControl> control,
                                                                             std::optional<std::string> identifier) {
    return providerWithMediator(GXControlMediator::mediatorWithControlIdentifier(std::move(control), std::move(identifier)));
}

pf::Ref<GXMediatorProvider> GXMediatorProvider::providerWithControls(std::vector<pf::Ref<GXControl>> controls) {
    return providerWithControlArray(std::move(controls));
}

pf::Ref<GXMediatorProvider> GXMediatorProvider::providerWithControlArray(std::vector<pf::Ref<GXControl>> controls) {
    std::vector<pf::Ref<GXControlMediator>> mediators;
    for (auto& control : controls)
        mediators.push_back(GXControlMediator::mediatorWithControlIdentifier(std::move(control), std::nullopt));
    return providerWithMediatorArray(std::move(mediators));
}

pf::Ref<GXMediatorProvider> GXMediatorProvider::providerWithControlsAndIdentifiers(
    std::vector<std::pair<pf::Ref<GXControl>, std::optional<std::string>>> pairs) {
    std::vector<pf::Ref<GXControlMediator>> mediators;
    for (auto& [control, identifier] : pairs) {
        // The first pair lacking a control or an identifier ends the list, so later pairs are
        // ignored even if complete: with three pairs and no identifier in the second, one mediator
        // results.
        if (!control || !identifier) break;
        mediators.push_back(GXControlMediator::mediatorWithControlIdentifier(std::move(control), std::move(identifier)));
    }
    return providerWithMediatorArray(std::move(mediators));
}

void GXMediatorProvider::postDataSetChanged() {
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXProviderDataSetChangedNotification, this);
}

// Finds where the mediator at this index belongs in the active list by walking back to the nearest
// earlier one that is already there. With A active, B inactive and C active, B at index 1 finds A
// at active position 0 and gets 1, between A and C. With no such predecessor the answer is 0.
size_t GXMediatorProvider::activePositionOf(size_t index) const {
    for (size_t i = index; i-- > 0;) {
        if (!_mediators[i]->active()) continue;
        // A mediator can report itself active before its notification has been handled here; it is
        // then not yet in the active list and the walk goes on past it.
        size_t active = indexOf(_activeMediators, _mediators[i].get());
        if (active != size_t(-1)) return active + 1;
    }
    return 0;
}

void GXMediatorProvider::_insertMediatorAtIndex(pf::Ref<GXControlMediator> mediator, size_t index) {
    if (!mediator) return;
    observeMediator(mediator.get(), true);
    // An index past the end appends.
    index = std::min(index, _mediators.size());
    _mediators.insert(_mediators.begin() + ptrdiff_t(index), mediator);
    // An inactive mediator changes nothing a list can show, so it is stored and observed without a
    // notification. It joins the active list when its state change arrives.
    if (!mediator->active()) return;
    _activeMediators.insert(_activeMediators.begin() + ptrdiff_t(activePositionOf(index)), mediator);
    postDataSetChanged();
}

void GXMediatorProvider::addMediator(pf::Ref<GXControlMediator> mediator) {
    _insertMediatorAtIndex(std::move(mediator), _mediators.size());
}

void GXMediatorProvider::insertMediatorAfter(pf::Ref<GXControlMediator> mediator, const GXControlMediator* existing) {
    size_t at = indexOf(_mediators, existing);
    // An unknown neighbour means append. The explicit test matters because size_t(-1) + 1 wraps to
    // 0, which would insert at the front.
    _insertMediatorAtIndex(std::move(mediator), at == size_t(-1) ? _mediators.size() : at + 1);
}

void GXMediatorProvider::insertMediatorBefore(pf::Ref<GXControlMediator> mediator, const GXControlMediator* existing) {
    size_t at = indexOf(_mediators, existing);
    // Here an unknown neighbour puts the mediator at the front.
    _insertMediatorAtIndex(std::move(mediator), at == size_t(-1) ? 0 : at);
}

void GXMediatorProvider::removeMediator(const GXControlMediator* mediator) {
    size_t at = indexOf(_mediators, mediator);
    if (at == size_t(-1)) return;
    // Keeps the provider alive until the method ends, even if a listener releases it during the
    // notification.
    pf::Ref<GXMediatorProvider> protectedThis(this);
    // Holds the mediator past its erasure from the first list, since its address is still needed
    // to search the active one.
    pf::Ref<GXControlMediator> removed = _mediators[at];
    observeMediator(removed.get(), false);
    _mediators.erase(_mediators.begin() + ptrdiff_t(at));
    size_t active = indexOf(_activeMediators, mediator);
    if (active == size_t(-1)) return;
    _activeMediators.erase(_activeMediators.begin() + ptrdiff_t(active));
    postDataSetChanged();
}

// Searches inactive mediators too and returns the first match. The pointer carries no ownership.
GXControlMediator* GXMediatorProvider::mediatorWithIdentifier(const std::string& identifier) const {
    for (const auto& mediator : _mediators)
        if (mediator->identifier() == identifier) return mediator.get();
    return nullptr;
}

// The index counts active mediators only; one out of range gives an empty value.
pf::Value GXMediatorProvider::dataAtIndex(int32_t index) const {
    if (index < 0 || size_t(index) >= _activeMediators.size()) return {};
    return pf::Value(_activeMediators[size_t(index)]);
}

// The mediator's identifier serves as the hash, so it stays with the item when its index shifts.
std::optional<std::string> GXMediatorProvider::hashForDataAtIndex(int32_t index) const {
    if (index < 0 || size_t(index) >= _activeMediators.size()) return std::nullopt;
    return _activeMediators[size_t(index)]->identifier();
}

pf::IRef<GXControlFactory> GXMediatorProvider::controlFactory() const {
    // The cast is needed because this const method hands out the provider itself as a mutable
    // factory.
    return pf::IRef<GXControlFactory>(const_cast<GXMediatorProvider*>(this));
}

// Expects a datum from dataAtIndex and returns the mediator's existing control rather than
// building one. A datum that holds no mediator gives null.
pf::Ref<GXControl> GXMediatorProvider::controlForData(const pf::Value& datum, GXControl*, GXControl*) {
    auto mediator = datum.objectValueAs<GXControlMediator>();
    return mediator ? pf::Ref<GXControl>(mediator->control()) : nullptr;
}

void GXMediatorProvider::_mediatorActiveStateChanged(pf::Notification* notification) {
    auto* mediator = dynamic_cast<GXControlMediator*>(notification->object());
    if (!mediator) return;
    pf::Ref<GXMediatorProvider> protectedThis(this);
    size_t active = indexOf(_activeMediators, mediator);
    // Acts only when the flag and the membership disagree, so a repeated notification neither
    // inserts twice nor posts again.
    if (mediator->active() && active == size_t(-1)) {
        size_t at = indexOf(_mediators, mediator);
        if (at == size_t(-1)) return;
        _activeMediators.insert(_activeMediators.begin() + ptrdiff_t(activePositionOf(at)), _mediators[at]);
        postDataSetChanged();
    } else if (!mediator->active() && active != size_t(-1)) {
        _activeMediators.erase(_activeMediators.begin() + ptrdiff_t(active));
        postDataSetChanged();
    }
}

void GXMediatorProvider::_mediatorControlChanged(pf::Notification* notification) {
    // A sender that is not a mediator casts to null, which matches no entry, and the method
    // returns just as it does for an inactive mediator.
    size_t active = indexOf(_activeMediators, dynamic_cast<GXControlMediator*>(notification->object()));
    if (active == size_t(-1)) return;
    // The range covers one item at its active position, the same numbering dataAtIndex uses.
    postProviderItemsModifiedNotificationForRangeObject({active, 1}, this);
}
