#include "ui/textentry/GXTypeaheadPhraseAccumulator.h"

#include "platform/base/Format.h"
#include "platform/base/Strings.h"
#include "platform/foundation/Timer.h"
#include "ui/core/events/GXApplicationInterface.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventClock.h"
#include "ui/core/events/GXEventTypes.h"

#include <mutex>

namespace {

void setWantsSpaceCharacters(bool wants) {
    if (GXApplicationInterface* application = GXApplicationInterface::shared())
        application->setWantsSpaceCharacters(wants);
}

bool findAndSelectControl(const std::string& phrase) {
    GXApplicationInterface* application = GXApplicationInterface::shared();
    return application && application->findAndSelectControlWithAccessibilityTag(phrase);
}

}  // namespace

pf::Ref<GXTypeaheadPhraseAccumulator> GXTypeaheadPhraseAccumulator::sharedInstance() {
    static std::once_flag once;
    static GXTypeaheadPhraseAccumulator* instance = nullptr;
    std::call_once(once, [] { instance = pf::make<GXTypeaheadPhraseAccumulator>().leakRef(); });
    return pf::Ref<GXTypeaheadPhraseAccumulator>(instance);
}

GXTypeaheadPhraseAccumulator::~GXTypeaheadPhraseAccumulator() { stopTimer(); }

std::optional<std::string> GXTypeaheadPhraseAccumulator::currentPhrase() const {
    if (_currentPhrase.empty()) return std::nullopt;
    return _currentPhrase;
}

bool GXTypeaheadPhraseAccumulator::decodeEvent(const GXEvent& event) {
    const pf::Value& characters = event.eventDictionary()[kGXKeyEventCharactersKey];
    if (!characters.isString()) return false;
    double now = GXCurrentTimeInSeconds();
    if (now - _lastAccumulatedCharacterTimestamp > kPhraseTimeout) _currentPhrase.clear();
    _currentPhrase += pf::lowercase(characters.stringValue());
    _lastAccumulatedCharacterTimestamp = now;
    // Inside a phrase a space is part of it; at its start it stays the Play/Pause key.
    setWantsSpaceCharacters(pf::utf16Length(_currentPhrase) > 1);
    return true;
}

bool GXTypeaheadPhraseAccumulator::notifyChangeHandler() {
    pf::IRef<GXTypeaheadPhraseAccumulatorChangeHandler> handler = _phraseChangeHandler;
    return handler && handler->typeaheadPhraseAccumulatorPhraseChanged(*this, currentPhrase());
}

void GXTypeaheadPhraseAccumulator::resetAndOptionallyNotifyHandler(bool notify) {
    _currentPhrase.clear();
    if (!notify) return;
    setWantsSpaceCharacters(false);
    notifyChangeHandler();
}

void GXTypeaheadPhraseAccumulator::stopTimer() {
    if (pf::Ref<pf::Timer> timer = std::move(_typeaheadTimer)) timer->invalidate();
}

bool GXTypeaheadPhraseAccumulator::processAsAccessibilityTypeahead() {
    size_t length = pf::utf16Length(_currentPhrase);
    if (length == 0) {
        stopTimer();
        return false;
    }
    if (length > 1) {
        stopTimer();
        return findAndSelectControl(_currentPhrase);
    }
    // An earlier timer is left to fire: it is no longer the current one, so it does nothing.
    _typeaheadTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalTargetSelectorUserInfoRepeats(
        kSingleCharacterDelay, this, &GXTypeaheadPhraseAccumulator::_typeaheadTimerFired, pf::Value(_currentPhrase),
        false);
    return true;
}

void GXTypeaheadPhraseAccumulator::_typeaheadTimerFired(pf::Timer* timer) {
    if (timer != _typeaheadTimer.get()) return;
    _typeaheadTimer = nullptr;
    const std::string phrase = timer->userInfo().stringValue();
    if (phrase == _currentPhrase) findAndSelectControl(phrase);
}

std::string GXTypeaheadPhraseAccumulator::description() const {
    return pf::format("<%@: %p -- phrase: '%@'>", "GXTypeaheadPhraseAccumulator", static_cast<const void*>(this),
                      _currentPhrase);
}
