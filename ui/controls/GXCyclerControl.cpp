/*
 * Shows one item of a data source, or failing that of a provider, and advances through the others.
 * _crossFade is the single step that puts an item up; the timers, cycle(), reload(), the first
 * activation and the return to the start all go through it. _index names the item to show next,
 * not the one on show, because a completed step ends by incrementing it. Two timers take turns in
 * _crossFadeTimer: a one-shot after _startInterval, whose firing creates the repeating one at
 * _interval.
 */
#include "ui/controls/GXCyclerControl.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/TimingFunction.h"
#include "platform/graphics/TransitionAnimation.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/core/controls/GXProvider.h"
#include "ui/lists/GXControlFactory.h"

#include <vector>

GXCyclerControl::GXCyclerControl() = default;

GXCyclerControl::GXCyclerControl(pf::IRef<GXProvider> provider) : _provider(std::move(provider)) {
    if (!_provider) return;
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &GXCyclerControl::_providerUpdated, GXProviderDataSetChangedNotification,
        _provider.object().get());
    setObject(pf::Value(_provider.object()));
}

pf::Ref<GXCyclerControl> GXCyclerControl::cyclerWithProvider(pf::IRef<GXProvider> provider) {
    return pf::make<GXCyclerControl>(std::move(provider));
}

GXCyclerControl::~GXCyclerControl() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    if (_crossFadeTimer) _crossFadeTimer->invalidate();
}

void GXCyclerControl::setDataSource(pf::IWeak<GXCyclerDataSource> dataSource) {
    if (auto old = _dataSource.strongRef())
        pf::NotificationCenter::defaultCenter()->removeObserverNameObject(
            this, GXProviderDataSetChangedNotification, old.object().get());
    _dataSource = std::move(dataSource);
    if (auto source = _dataSource.strongRef())
        pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
            this, &GXCyclerControl::_providerUpdated, GXProviderDataSetChangedNotification,
            source.object().get());
}

void GXCyclerControl::setInterval(double interval) {
    if (interval == _interval) return;
    _interval = interval;
    bool wasRunning = bool(_crossFadeTimer);
    _stopCrossFadeTimer();
    // The restart begins with the one-shot again, so the next change comes after _startInterval
    // and the new interval counts from then on. Zero or less leaves the cycler stopped.
    if (wasRunning && interval > 0) _startCrossFadeTimer();
}

void GXCyclerControl::setStartIndex(int32_t index) {
    _startIndex = index;
    // While a timer runs the position is left alone; the new start then counts at the next return
    // to it.
    if (!_crossFadeTimer) _index = index;
}

int32_t GXCyclerControl::itemCount() const {
    if (auto source = _dataSource.strongRef())
        return source->numberOfItemsInCycler(const_cast<GXCyclerControl&>(*this));
    return _provider ? int32_t(_provider->dataCount()) : 0;
}

void GXCyclerControl::start() { _startCrossFadeTimer(); }
void GXCyclerControl::cycle() { _crossFade(nullptr); }
void GXCyclerControl::_providerUpdated(pf::Notification*) { reload(); }

void GXCyclerControl::reload() {
    // This also applies when the last item is on show: with 3 items _index is then 3, and the
    // cycle goes back to the start.
    if (_index >= itemCount()) _index = _startIndex;
    // Stopping has to come first, because starting returns early with fewer than two items and
    // would leave the old timer running.
    _stopCrossFadeTimer();
    _startCrossFadeTimer();
    // With a change pending the shown item waits for it; otherwise the new data shows now.
    if (_crossFadeTimer) return;
    // Without this, _crossFade would find an item on show and, with fewer than two items, return
    // before replacing it.
    _control = nullptr;
    setControls({});
    _crossFade(nullptr);
}

void GXCyclerControl::_crossFade(pf::Timer* timer) {
    pf::Ref<GXCyclerControl> keepAlive(this);
    bool startRepeating = false;
    // Only the current one-shot leads to the repeating timer. A manual step passes null and leaves
    // a running timer as it is.
    if (timer && timer == _crossFadeTimer.get() && _crossFadeTimerIsOneShot) {
        timer->invalidate();
        _crossFadeTimer = nullptr;
        _crossFadeTimerIsOneShot = false;
        startRepeating = true;
    }
    const int32_t count = itemCount();
    if (count == 0) return;
    // An item on show is replaced only while active and with at least two items; otherwise the
    // timer ends as well. With nothing on show the step goes on, so a single item still appears.
    if (_control && !(active() && count > 1)) {
        _stopCrossFadeTimer();
        return;
    }
    if (startRepeating) {
        pf::Weak<GXCyclerControl> weak(this);
        _crossFadeTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
            _interval, true, [weak](pf::Timer* t) {
                if (auto self = weak.strongRef()) self->_crossFade(t);
            });
    }
    if (_index >= count) _index = 0;
    pf::Ref<GXControl> item;
    if (auto source = _dataSource.strongRef()) {
        int32_t shown = _index;
        if (auto delegate = _delegate.strongRef()) {
            // The delegate changes only what is shown; _index still advances from its own value.
            if (auto chosen = delegate->cyclerWillCycleToItemAtIndex(*this, _index)) shown = *chosen;
        }
        // Leaves before the increment, so the next step offers the delegate the same index again.
        if (shown == kGXCyclerNotFound) return;
        item = source->cyclerItemAtIndex(*this, shown);
    } else if (_provider) {
        if (auto factory = _provider->controlFactory()) {
            pf::Ref<GXControl> current = _control;
            item = factory->controlForData(_provider->dataAtIndex(_index), current.get(), this);
        }
    }
    if (item) {
        _control = item;
        setControls({item});
        setNeedsLayout();
    }
    // Advances even when no control came back, so such an index is passed over. The value may
    // reach count and is wrapped by the next step.
    ++_index;
}

void GXCyclerControl::_startCrossFadeTimer() {
    if (itemCount() < 2) return;
    if (_crossFadeTimer) _crossFadeTimer->invalidate();
    // The block holds the cycler weakly, so a pending timer does not keep it alive.
    pf::Weak<GXCyclerControl> weak(this);
    _crossFadeTimerIsOneShot = true;
    _crossFadeTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        _startInterval, false, [weak](pf::Timer* t) {
            if (auto self = weak.strongRef()) self->_crossFade(t);
        });
}

void GXCyclerControl::_stopCrossFadeTimer() {
    if (_crossFadeTimer) _crossFadeTimer->invalidate();
    _crossFadeTimer = nullptr;
    _crossFadeTimerIsOneShot = false;
}

void GXCyclerControl::_returnToStart() {
    if (!_returnsToStart) return;
    // The start item is already up when _index is one past it: with _startIndex 0, an _index of 1
    // means item 0 was shown last.
    if (_index == _startIndex + 1) return;
    _index = _startIndex;
    _crossFade(nullptr);
}

void GXCyclerControl::controlWasActivated() {
    GXControl::controlWasActivated();
    if (!_initialDisplayOccurred) {
        _crossFade(nullptr);
        _initialDisplayOccurred = true;
    }
    if (_startsOnActivate) _startCrossFadeTimer();
}

void GXCyclerControl::controlWasDeactivated() {
    _stopCrossFadeTimer();
    _returnToStart();
    GXControl::controlWasDeactivated();
}

void GXCyclerControl::controlWasFocused() {
    GXControl::controlWasFocused();
    if (auto delegate = _delegate.strongRef()) delegate->cyclerWasFocused(*this);
    _startCrossFadeTimer();
}

void GXCyclerControl::controlWasUnfocused() {
    GXControl::controlWasUnfocused();
    if (auto delegate = _delegate.strongRef()) delegate->cyclerWasUnfocused(*this);
    _stopCrossFadeTimer();
    _returnToStart();
}

pf::Ref<pf::Object> GXCyclerControl::preferredActionForKey(std::string_view key) {
    if (key != "sublayers") return GXControl::preferredActionForKey(key);
    auto fade = pf::TransitionAnimation::animation();
    fade->setTimingFunction(pf::TimingFunction::easeInEaseOut());
    // The fade for a change of sublayers, 1 s with the focus and 0.5 s without.
    fade->setDuration(isFocused() ? 1.0 : 0.5);
    return fade;
}

void GXCyclerControl::layoutSubcontrols() {
    if (_control) _control->setFrame({0, 0, bounds().size.width, bounds().size.height});
}

std::string GXCyclerControl::accessibilityLabel() const {
    auto source = _dataSource.strongRef();
    if (!source) return {};
    auto& self = const_cast<GXCyclerControl&>(*this);
    const int32_t count = source->numberOfItemsInCycler(self);
    std::vector<std::string> labels;
    for (int32_t i = 0; i < count; ++i) {
        // The label covers all items, not just the one on show, so the source is asked for each of
        // them outside the normal cycle.
        auto item = source->cyclerItemAtIndex(self, i);
        labels.push_back(item ? item->accessibilityLabel() : std::string());
    }
    return GXAXJoinLabels(labels);
}
