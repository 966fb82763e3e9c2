#pragma once

#include "platform/base/Object.h"

#include <optional>
#include <string>

class GXEvent;
class GXTypeaheadPhraseAccumulator;

namespace pf {
class Timer;
}

// A screen that takes the typed phrase itself (a list that selects the row it names).
class GXTypeaheadPhraseAccumulatorChangeHandler {
public:
    // Whether the screen consumed the phrase; none when the phrase was emptied.
    virtual bool typeaheadPhraseAccumulatorPhraseChanged(GXTypeaheadPhraseAccumulator& accumulator,
                                                         const std::optional<std::string>& phrase) = 0;

protected:
    ~GXTypeaheadPhraseAccumulatorChangeHandler() = default;
};

// Gathers what is typed on a hardware keyboard and no control took into a short lower-case
// phrase: it goes to the screen that asked for it or, failing that, moves the focus to the control
// the phrase names. A pause of more than a second starts a new phrase. Main thread.
class GXTypeaheadPhraseAccumulator final : public pf::Object {
public:
    static constexpr double kPhraseTimeout = 1.0;
    // A single character is looked up only when no second one follows this soon.
    static constexpr double kSingleCharacterDelay = 0.5;

    static pf::Ref<GXTypeaheadPhraseAccumulator> sharedInstance();
    GXTypeaheadPhraseAccumulator() = default;

    // None while empty.
    std::optional<std::string> currentPhrase() const;
    void setCurrentPhrase(const std::optional<std::string>& phrase) { _currentPhrase = phrase.value_or(""); }
    pf::IRef<GXTypeaheadPhraseAccumulatorChangeHandler> phraseChangeHandler() const { return _phraseChangeHandler; }
    void setPhraseChangeHandler(pf::IRef<GXTypeaheadPhraseAccumulatorChangeHandler> handler) {
        _phraseChangeHandler = std::move(handler);
    }
    double lastAccumulatedCharacterTimestamp() const { return _lastAccumulatedCharacterTimestamp; }
    pf::Timer* typeaheadTimer() const { return _typeaheadTimer.get(); }

    // Appends the event's typed characters; false when it carries none.
    bool decodeEvent(const GXEvent& event);
    // The handler's answer for the current phrase; false without a handler.
    bool notifyChangeHandler();
    // Empties the phrase; with `notify` the application also stops wanting spaces as characters
    // and the handler is told.
    void resetAndOptionallyNotifyHandler(bool notify);
    // Moves the focus to the control the phrase names; whether the phrase was used.
    bool processAsAccessibilityTypeahead();

    std::string description() const override;

private:
    ~GXTypeaheadPhraseAccumulator() override;
    void stopTimer();
    void _typeaheadTimerFired(pf::Timer* timer);

    std::string _currentPhrase;
    double _lastAccumulatedCharacterTimestamp = 0;
    pf::IRef<GXTypeaheadPhraseAccumulatorChangeHandler> _phraseChangeHandler;
    pf::Ref<pf::Timer> _typeaheadTimer;
};
