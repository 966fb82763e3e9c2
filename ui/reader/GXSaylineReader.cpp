/*
 * Turns focus changes, remote events, text edits and context notifications into speech actions for
 * a speech manager that the reader makes and ends. A focus change passes two short delays, one in
 * handleFocusChange and one in coalesceHandleFocusChange, before outputControl composes the
 * speech. The remembered container names, traits and texts let that method leave out what was just
 * heard, so they must be updated only after they have been compared. Switching on runs setUp,
 * which makes the manager and adds the observers; tearDown removes observers, timers and memory.
 * Delayed blocks hold the reader weakly, so one that fires after its end does nothing.
 */
#include "ui/reader/GXSaylineReader.h"

#include "ui/core/accessibility/GXSaylineInterface.h"

#include "platform/base/Format.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/speech/SpeechLanguage.h"
#include "platform/speech/SpeechSynthesizer.h"
#include "ui/core/accessibility/GXAXFocusContext.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/reader/GXSLSpeechAction.h"
#include "ui/reader/GXSaylineSpeechManager.h"
#include "ui/core/controls/GXControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventClock.h"
#include "ui/core/foundation/BundleGXAdditions.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXStringsTable.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/window/GXWindow.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/lists/GXDividerProvider.h"
#include "ui/lists/GXGridControl.h"
#include "ui/lists/GXGridView.h"
#include "ui/lists/GXMediaShelfView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXTableView.h"
#include "ui/controls/GXAsyncImageControl.h"
#include "ui/textentry/GXTextEntryControl.h"
#include "media/model/GXMediaPlayerTypes.h"

#include <unicode/unistr.h>

#include <algorithm>
#include <typeinfo>

namespace {

constexpr const char* kEnabledKey = "SaylineEnabled";
constexpr const char* kSpeechRateKey = "SaylineSpeechRate";
constexpr const char* kPitchChangeKey = "SaylinePitchChangeEnabled";

// Remote actions and event values the reader looks at.
constexpr int32_t kActionMenu = 1;
constexpr int32_t kActionUp = 3;
constexpr int32_t kActionDown = 4;
constexpr int32_t kActionLeft = 6;
constexpr int32_t kActionRight = 7;
constexpr int32_t kActionPlayPauseHeld = 11;
constexpr int32_t kValueDown = 1;
constexpr int32_t kValueRepeat = 2;

constexpr int32_t kSoundWrappedForward = 22;
constexpr int32_t kSoundWrappedBackward = 23;

// The longest text one action carries, in UTF-16 units.
constexpr int32_t kLongestPiece = 1000;

std::string ax(const char* key) { return GXLocalizedStringManager::accessibilityLocalizedStringForKey(key); }

bool contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// ICU also lowers letters beyond ASCII, such as É to é, which a byte-by-byte conversion would
// leave alone. Phonetic words and language codes are looked up in this form.
std::string lowercased(const std::string& text) {
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
    unicode.toLower();
    std::string result;
    unicode.toUTF8String(result);
    return result;
}

// Brings both spellings of a code to one key: "pt_BR" and "pt-BR" become "pt-br".
std::string canonicalLanguageKey(std::string code) {
    std::replace(code.begin(), code.end(), '_', '-');
    return lowercased(code);
}

// A missing file, or one whose top level is not a dictionary, gives an empty dictionary, so
// callers can look up keys without testing the result first.
pf::Value dictionaryResource(const std::string& name) {
    std::string path = primaryResourceBundle()->pathForResourceOfType(name, "plist");
    if (path.empty()) return pf::Value::dictionary();
    pf::Value value = pf::propertyListWithContentsOfFile(path);
    return value.isDictionary() ? value : pf::Value::dictionary();
}

// A language code names a file only when it is well formed and one of the bundle's own.
bool isBundleLocalization(const std::string& code) {
    // Only the form test uses the dashed copy. The bundle is searched with the code as given, so
    // "pt_BR" is tested as "pt-BR" but must be listed as "pt_BR".
    std::string dashed = code;
    std::replace(dashed.begin(), dashed.end(), '_', '-');
    if (!pf::isWellFormedSpeechLanguageCode(dashed)) return false;
    auto localizations = primaryResourceBundle()->localizations();
    return std::find(localizations.begin(), localizations.end(), code) != localizations.end();
}

pf::Ref<KRXPreferences> preferences() { return sharedDorvanePreferences(); }

void writePreference(const pf::Value& value, const char* key) {
    // A failed save is logged and not reported, so callers carry on with the new value for this
    // run.
    auto prefs = preferences();
    prefs->setObjectForKey(value, key);
    if (!prefs->synchronize()) _KRXLog(3, "ACCESSIBILITY", "Could not store %s", key);
}

// The speech language of the user's settings, when the platform has one.
std::optional<std::string> speechLanguage() { return pf::speechLanguageOfUserSettings(); }

}  // namespace

pf::Ref<GXSaylineReader> GXSaylineReader::create() {
    // Null tells the caller that there is no speech engine. Otherwise the stored switch is applied
    // before the reader is handed out, so it may already be set up and announcing itself.
    if (!pf::SpeechSynthesizer::isAvailable()) return nullptr;
    auto reader = pf::make<GXSaylineReader>();
    reader->updateStatus();
    return reader;
}

void GXSaylineReader::installStartupService() {
    struct Startup final : GXSaylineInterface {
        void start() override { startSharedReader(); }
    };
    // Static because setShared is given its address, which has to stay valid after this function
    // returns.
    static Startup startup;
    GXSaylineInterface::setShared(&startup);
}

void GXSaylineReader::startSharedReader() {
    pf::Ref<GXSaylineReader> reader = create();
    if (!reader) {
        _KRXLog(4, kKRXSystemLog, "screen reader: no speech engine");
        return;
    }
    GXSayline::setShared(reader);
}

GXSaylineReader::GXSaylineReader() : _languageToLocale(dictionaryResource("SLTLanguageToLocale")) {}

GXSaylineReader::~GXSaylineReader() {
    // Each resource is released here without relying on tearDown, which does nothing when the
    // reader is not set up. The speech manager in particular stays after tearDown, and can exist
    // without any setUp because speakGreeting makes one when needed.
    removeObservers();
    if (_tearDownTimer) _tearDownTimer->invalidate();
    if (_focusChangeTimer) _focusChangeTimer->invalidate();
    if (_screenContentTimer) _screenContentTimer->invalidate();
    if (_handleFocusChangeCancel) *_handleFocusChangeCancel = true;
    if (_speechManager) _speechManager->terminate();
}

// Switching.

void GXSaylineReader::updateStatus() {
    // Switching only on a difference keeps an unchanged status from being announced again. The
    // class flag is brought into line either way.
    bool stored = preferences()->boolForKeyDefaultValue(kEnabledKey, false);
    if (stored != enabled()) setIsEnabledQuiet(stored, false);
    setClassEnabled(stored);
}

void GXSaylineReader::setIsEnabledQuiet(bool on, bool quiet) {
    // The new state is recorded before anything else, because event handling and focus output ask
    // enabled() and the work started below may lead to them.
    storeEnabled(on);
    if (on) {
        // Switching off leaves a timer running for two seconds. Switching on again within that
        // time must cancel it, or it would fire later and take down the reader just set up.
        if (_tearDownTimer) _tearDownTimer->invalidate();
        _tearDownTimer = nullptr;
        setUp();
        // setUp has just made a new speech manager. Sending the stored rate through setSpeechRate
        // is what passes it on to that manager.
        setSpeechRate(speechRate());
    } else if (quiet) {
        // With no announcement to wait for, speech stops and the reader is taken down at once.
        clearSpeechQueue();
        tearDown();
    } else {
        pf::Weak<GXSaylineReader> weak(this);
        if (_tearDownTimer) _tearDownTimer->invalidate();
        // Late enough for "off" to be spoken to its end.
        _tearDownTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(2.0, false, [weak](pf::Timer*) {
            if (auto self = weak.strongRef()) {
                self->_tearDownTimer = nullptr;
                self->tearDown();
            }
        });
    }
    // When switching off, the manager is still there because tearDown waits for the timer. Speech
    // that does not queue waits for this announcement instead of cutting it off. Once it is spoken
    // or dropped, the present focus is looked at: after "on" this can read the focused control,
    // while after "off" updateFocusedElement finds the reader disabled and stays silent.
    if (!quiet && _speechManager) {
        auto announcement = GXSLSpeechAction::actionWithString(ax(on ? "SaylineOn" : "SaylineOff"), false);
        announcement->setCannotInterrupt(true);
        pf::Weak<GXSaylineReader> weak(this);
        announcement->setCompletionCallback([weak](GXSLSpeechAction&, bool) {
            if (auto self = weak.strongRef()) self->handleFocusChange(nullptr);
        });
        _speechManager->dispatchSpeechAction(announcement);
    }
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(SaylineEnabledNotification, nullptr);
    writePreference(pf::Value(on), kEnabledKey);
    setClassEnabled(on);
}

void GXSaylineReader::makeSpeechManager() {
    // The old manager is terminated before the reference to it is replaced.
    if (_speechManager) _speechManager->terminate();
    _speechManager = GXSaylineSpeechManager::create();
}

void GXSaylineReader::setUp() {
    // Beginning with tearDown lets setUp run twice in a row without registering the observers
    // twice. On a reader that is not set up it returns at once.
    tearDown();
    makeSpeechManager();
    _speechManager->setMaintainConnection(true);
    _previousContainerStrings.clear();
    std::optional<std::string> language = speechLanguage();
    _speechManager->setIsPitchChangeEnabled(preferences()->boolForKeyDefaultValue(kPitchChangeKey, true));
    _speechManager->setSystemLanguage(language);
    // The language becomes part of a file name, for instance "SaylinePhonetics_en-US", so it is
    // used only when well formed. Without a usable language or file the table is empty and
    // phoneticWord finds nothing to add.
    _phoneticsTable = language && pf::isWellFormedSpeechLanguageCode(*language)
                          ? dictionaryResource("SaylinePhonetics_" + *language)
                          : pf::Value::dictionary();
    addObservers();
    _set = true;
}

void GXSaylineReader::tearDown() {
    // The _set flag makes a second call do nothing. The speech manager is not terminated here,
    // only told to stop keeping its connection, so a greeting can still be given to it afterwards.
    if (!_set) return;
    _set = false;
    if (_speechManager) _speechManager->setMaintainConnection(false);
    _nonFocusableNavigationElements = pf::Value();
    _phoneticsTable = pf::Value();
    if (_focusChangeTimer) _focusChangeTimer->invalidate();
    _focusChangeTimer = nullptr;
    if (_screenContentTimer) _screenContentTimer->invalidate();
    _screenContentTimer = nullptr;
    // The delayed block of handleFocusChange tests this shared flag when it fires. Dropping the
    // pointer alone would leave the block free to run after the tear-down.
    if (_handleFocusChangeCancel) *_handleFocusChangeCancel = true;
    _handleFocusChangeCancel = nullptr;
    _lastFocusedElement = nullptr;
    _previousContainerStrings.clear();
    _previousSecondaryScreenInfo.clear();
    _previousContextChangeString.clear();
    _previousElementTraits.clear();
    _previousTextFieldValue.reset();
    _previousTextField = nullptr;
    _initialText.clear();
    _initialTextControl = nullptr;
    removeObservers();
}

void GXSaylineReader::addObservers() {
    auto center = pf::NotificationCenter::defaultCenter();
    auto main = pf::DispatchQueue::main();
    pf::Weak<GXSaylineReader> weak(this);
    auto observe = [&](const char* name, std::function<void(GXSaylineReader&, const pf::Notification&)> reaction) {
        // The block stays registered until the observer is removed, so it holds the reader weakly.
        // A strong reference would keep the reader alive through its own observers.
        _observers.push_back(center->addObserverForNameObjectQueueUsingBlock(
            name, nullptr, main, [weak, reaction](pf::Notification* notification) {
                if (auto self = weak.strongRef(); self && notification) reaction(*self, *notification);
            }));
    };
    observe(kGXControlFocusChangedNotification, [](GXSaylineReader& self, const pf::Notification& notification) {
        // The notification is used only after a delay, so it is passed on as a counted reference
        // that keeps it alive until then. The cast serves to make that reference.
        self.handleFocusChange(pf::Ref<pf::Notification>(const_cast<pf::Notification*>(&notification)));
    });
    observe(kGXControlFocusDidNotChangeNotification, [](GXSaylineReader& self, const pf::Notification&) {
        // A move that left the focus in place reads the element again. Passing it as both new and
        // old compares its frame with itself, so a frame with any height plays no wrap sound.
        pf::Ref<GXControl> last = self._lastFocusedElement;
        if (last) self.outputControl(last.get(), last.get());
    });
    observe(GXAXFocusContextDidChangeNotification,
            [](GXSaylineReader& self, const pf::Notification& notification) { self.contextDidChange(notification); });
    observe(GXMediaPlayerEventShowChapterMarkers,
            [](GXSaylineReader& self, const pf::Notification&) { self.speakString(ax("chapterMarkersShown")); });
    observe(GXMediaPlayerEventHideChapterMarkers,
            [](GXSaylineReader& self, const pf::Notification&) { self.speakString(ax("chapterMarkersHidden")); });
    observe(GXLanguageChanged, [](GXSaylineReader& self, const pf::Notification&) {
        pf::Weak<GXSaylineReader> later(&self);
        // The language is asked for when the delay ends, not when the notification arrives, so the
        // manager gets the value in force at that moment.
        pf::RunLoop::main()->performAfterDelay(0.25, [later] {
            auto reader = later.strongRef();
            if (!reader) return;
            reader->clearSpeechQueue();
            if (reader->_speechManager) reader->_speechManager->setSystemLanguage(speechLanguage());
        });
    });
}

void GXSaylineReader::removeObservers() {
    auto center = pf::NotificationCenter::defaultCenter();
    // Clearing the list afterwards means that a destructor running after tearDown has no observer
    // to remove a second time.
    for (const auto& observer : _observers) center->removeObserver(observer.get());
    _observers.clear();
}

// Settings.

int32_t GXSaylineReader::speechRate() const {
    // A stored 0 counts as not set and reads as 2, the same as a missing value.
    int64_t rate = preferences()->integerForKeyDefaultValue(kSpeechRateKey, 2);
    return rate == 0 ? 2 : static_cast<int32_t>(rate);
}

void GXSaylineReader::setSpeechRate(int32_t rate) {
    // The rate is stored as given, then turned into the synthesizer's value. The numbers do not
    // rise in step: 5 gives 0.05, below the 0.15 of 1, while 2 and anything outside 1 to 5 give
    // 0.30. With no speech manager the rate is only stored, and the next switch-on applies it.
    writePreference(pf::Value(static_cast<int64_t>(rate)), kSpeechRateKey);
    float value = 0.30f;
    switch (rate) {
    case 1: value = 0.15f; break;
    case 3: value = 0.55f; break;
    case 4: value = 0.75f; break;
    case 5: value = 0.05f; break;
    default: break;
    }
    if (_speechManager) _speechManager->setSpeechRate(value);
}

bool GXSaylineReader::isPitchChangeEnabled() const {
    // Without a manager the stored value answers, with the same default that setUp uses, so the
    // answer does not change merely because a manager is made.
    return _speechManager ? _speechManager->isPitchChangeEnabled()
                          : preferences()->boolForKeyDefaultValue(kPitchChangeKey, true);
}

void GXSaylineReader::setIsPitchChangeEnabled(bool on) {
    writePreference(pf::Value(on), kPitchChangeKey);
    if (_speechManager) _speechManager->setIsPitchChangeEnabled(on);
}

bool GXSaylineReader::speechEnabled() const { return _speechManager ? _speechManager->speechEnabled() : true; }

void GXSaylineReader::setSpeechEnabled(bool on) {
    if (_speechManager) _speechManager->setSpeechEnabled(on);
}

bool GXSaylineReader::isSpeaking() const { return _speechManager && _speechManager->isSpeaking(); }

void GXSaylineReader::playSound(int32_t sound) { GXSoundHandler::playSound(sound); }

void GXSaylineReader::speak(const std::string& text) { dispatchAction(text, false); }

void GXSaylineReader::clearSpeechQueue() {
    // The present utterance is stopped and the waiting ones are dropped. The screen content timer
    // must go too, or it would soon queue text about an element the user has left.
    if (_speechManager) {
        _speechManager->stopSpeaking();
        _speechManager->clearPendingSpeechQueue();
    }
    if (_screenContentTimer) _screenContentTimer->invalidate();
    _screenContentTimer = nullptr;
}

// Languages.

bool GXSaylineReader::isSpeakableLocale(const std::optional<std::string>& locale) {
    // No locale counts as speakable, since the synthesizer then uses its own. The match is exact,
    // so "he" alone would pass; callers hand in values taken from the locale table, not raw
    // language codes.
    static const char* const unspeakable[] = {"he-HE", "hr-HR", "uk-UK", "vi-VI"};
    if (!locale) return true;
    return std::none_of(std::begin(unspeakable), std::end(unspeakable), [&](const char* code) { return *locale == code; });
}

std::optional<std::string> GXSaylineReader::speechLocaleForControl(const GXAccessibilityObject& element) const {
    // An empty language and one the table does not know both give none, which leaves the choice of
    // voice to the synthesizer.
    std::string language = element.accessibilityLanguage();
    if (language.empty()) return std::nullopt;
    const pf::Value& locale = _languageToLocale.objectForKey(canonicalLanguageKey(language));
    if (!locale.isString()) return std::nullopt;
    return locale.stringValue();
}

void GXSaylineReader::speakGreetingMessageInLanguage(const std::string& code) {
    speakGreeting(code, "saylineGreetingMessage");
}

void GXSaylineReader::speakBluetoothOOBMessageInLanguage(const std::string& code) {
    speakGreeting(code, "saylineBTGreetingMessage");
}

void GXSaylineReader::speakGreeting(const std::string& code, const char* key) {
    // The code is checked before it takes part in finding a file. From here on, a missing file or
    // message ends the call without speech.
    if (!isBundleLocalization(code)) return;
    std::string path =
        primaryResourceBundle()->pathForResourceOfTypeInDirectoryForLocalization("GXAccessibility", "strings", "", code);
    if (path.empty()) return;
    pf::Value strings = GXReadStringsTableAtPath(path, nullptr);
    const pf::Value& message = strings.objectForKey(key);
    if (!message.isString() || message.stringValue().empty()) return;
    // A greeting can be asked for before the reader was ever switched on, so a manager is made
    // here when there is none. A later setUp replaces it.
    if (!_speechManager) makeSpeechManager();
    auto action = GXSLSpeechAction::actionWithString(GXSaylineSpeakableText(message.stringValue()), false);
    const pf::Value& locale = _languageToLocale.objectForKey(canonicalLanguageKey(code));
    // When the locale is unknown or cannot be spoken, the message is still sent, without a
    // language, and so in the synthesizer's own.
    if (locale.isString() && isSpeakableLocale(locale.stringValue())) action->setLanguage(locale.stringValue());
    _speechManager->dispatchSpeechAction(action);
}

// Focus tracking.

void GXSaylineReader::handleFocusChange(pf::Ref<pf::Notification> notification) {
    // Each call cancels the one still waiting and starts a new delay of 10 ms, so a burst of
    // changes is handled once, with the last notification. Every call has its own shared flag: a
    // waiting block keeps reading the one it was made with, even after the member has moved on to
    // a newer one.
    if (_handleFocusChangeCancel) *_handleFocusChangeCancel = true;
    auto cancel = std::make_shared<bool>(false);
    _handleFocusChangeCancel = cancel;
    pf::Weak<GXSaylineReader> weak(this);
    pf::RunLoop::main()->performAfterDelay(0.01, [weak, cancel, notification] {
        if (*cancel) return;
        if (auto self = weak.strongRef()) {
            // The flag is forgotten once its block runs, so a later cancel does not reach back to
            // work already done.
            if (self->_handleFocusChangeCancel == cancel) self->_handleFocusChangeCancel = nullptr;
            self->coalesceHandleFocusChange(notification.get());
        }
    });
}

void GXSaylineReader::coalesceHandleFocusChange(const pf::Notification* notification) {
    // The focused leaf may be a part that is not itself read. The notification's object then takes
    // its place, provided that it is an accessibility element related to that leaf. With no
    // notification, as after the on or off announcement, there is no such substitute.
    pf::Ref<GXControl> focused(GXWindow::focusedLeafControl());
    if (focused && !focused->isAccessibilityElement() && notification) {
        auto* object = dynamic_cast<GXControl*>(notification->object());
        if (object && object->isAccessibilityElement() &&
            (object == focused.get() || object->accessibilityIsDescendant(focused.get())))
            focused = pf::Ref<GXControl>(object);
    }
    if (!focused || !focused->isAccessibilityElement()) return;
    std::vector<std::string> traits = focused->accessibilityTraitsList();
    // An element already handled is passed over, unless its traits let it be read again without
    // the focus moving.
    if (focused == _lastFocusedElement && !contains(traits, kGXAXTraitMorphic)) return;
    double now = GXCurrentTimeInSeconds();
    // A control with the same label as the last one is often the same item after a reload, and
    // reading it again would only repeat it. The Updates trait drops it at once. For the same
    // class, the time since the last remote event decides: a control replaced 3 s after a key
    // press is dropped if it or an ancestor ignores reloads, while one reached 0.2 s after the
    // press counts as the user's own move.
    if (_lastFocusedElement && focused->accessibilityLabel() == _lastFocusedElement->accessibilityLabel()) {
        if (contains(traits, kGXAXTraitUpdates)) return;
        if (typeid(*focused) == typeid(*_lastFocusedElement)) {
            if (now - _lastEventTime > 1.0) {
                for (GXControl* control = focused.get(); control; control = control->parent())
                    if (control->accessibilityIgnoresControlReload()) return;
            }
            if (focused->accessibilityAnnouncesSecondaryLabelChanges()) {
                // Here the secondary label decides. An unchanged one, including two empty ones, is
                // not read again. A changed one is still dropped when speech is going on and no
                // remote event came in the last second, so an update in the background does not
                // cut off what is being heard.
                std::string secondary = focused->accessibilitySecondaryLabel();
                std::string previous = _lastFocusedElement->accessibilitySecondaryLabel();
                if (secondary.empty() && previous.empty()) return;
                if (secondary == previous) return;
                if (isSpeaking() && now - _lastEventTime > 1.0) return;
            }
        }
    }
    // A newer focus change replaces the timer, so only the last control of a quick series is read.
    // The remembered element moves on right away, though: the old element passed along is the one
    // from the pass before, even if it was never spoken. The block holds both controls strongly so
    // that they live until it fires.
    if (_focusChangeTimer) _focusChangeTimer->invalidate();
    pf::Ref<GXControl> oldElement = _lastFocusedElement;
    _lastFocusedElement = focused;
    pf::Weak<GXSaylineReader> weak(this);
    _focusChangeTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        0.025, false, [weak, focused, oldElement](pf::Timer*) {
            if (auto self = weak.strongRef()) {
                self->_focusChangeTimer = nullptr;
                self->updateFocusedElement(focused.get(), oldElement.get());
            }
        });
    // The new element brings its own tables to step through, and -1 means that none has been
    // entered yet; handleNonFocusableNavigation starts from there.
    _nonFocusableNavigationElements = focused->accessibilityNonFocusableElements();
    _nonFocusedElementIndex = -1;
    _nonFocusedSubelementIndex = -1;
}

void GXSaylineReader::updateFocusedElement(GXControl* newElement, GXControl* oldElement) {
    // The switch is tested again because the reader can be turned off during the delays that lead
    // here.
    if (!enabled()) return;
    // After a delete the edit's announcement speaks instead of the key the focus lands on.
    if (GXCurrentTimeInSeconds() - _lastEventTime < 0.75 && newElement && oldElement &&
        contains(newElement->accessibilityTraitsList(), kGXAXTraitKeyboardKey) &&
        contains(oldElement->accessibilityTraitsList(), kGXAXTraitKeyboardDeleteKey))
        return;
    outputControl(newElement, oldElement);
}

// Remote events.

bool GXSaylineReader::handleEventAction(GXEvent& event) {
    if (!enabled()) return false;
    bool handled = false;
    int32_t action = event.remoteAction();
    if (action == kActionPlayPauseHeld) {
        handleRereadMode();
        handled = true;
    } else if (event.value() != kValueRepeat) {
        // While the focused element offers content that cannot take focus, a directional press
        // steps through it. Other events of such a key, a release for instance, are claimed
        // without doing anything. Repeats skip this whole part: they neither step nor stop speech,
        // but are still recorded below.
        if (!_nonFocusableNavigationElements.isNull() && event.isDirectionalEvent()) {
            handled = event.value() == kValueDown ? handleNonFocusableNavigation(action) : true;
        } else if (event.isDirectionalEvent() && event.value() == kValueDown && isSpeaking()) {
            // A press that is about to move the focus silences the old speech at once instead of
            // waiting for the focus delays to pass.
            clearSpeechQueue();
        }
    }
    // Recorded for every event that gets this far, handled or not. outputControl uses the action
    // to choose wrap sounds, and the focus tracking uses the time to tell the user's moves from
    // reloads.
    _lastEvent = action;
    _lastEventTime = GXCurrentTimeInSeconds();
    return handled;
}

void GXSaylineReader::handleRereadMode() {
    // The mode is on only for the length of this call, because outputControl and textFieldData
    // read it while they run.
    setInRereadMode(true);
    if (pf::Ref<GXControl> element = _lastFocusedElement) {
        // Forgetting what was said before makes outputControl speak everything again: container
        // names, the keyboard type and, through its timer, the screen content.
        _previousContainerStrings.clear();
        _previousSecondaryScreenInfo.clear();
        _previousElementTraits.clear();
        _previousTextFieldValue.reset();
        _previousTextField = nullptr;
        outputControl(element.get(), element.get());
    } else if (!_previousSecondaryScreenInfo.empty()) {
        // With no focused element, which is the state contextDidChange leaves behind, the last
        // screen content is repeated or, failing that, the last context text.
        dispatchSpeechJob(_previousSecondaryScreenInfo, true);
    } else if (!_previousContextChangeString.empty()) {
        dispatchAction(_previousContextChangeString, false);
    }
    setInRereadMode(false);
}

bool GXSaylineReader::handleNonFocusableNavigation(int32_t action) {
    // Both are references, so the position is kept for the next key. The first index picks the
    // table, the second its row, and row -1 stands for the headers. With two tables, the first
    // Down reads the headers of table 0 and the next one its row 0. Right then reads the headers
    // of table 1, and a further Right stays on table 1, stops the speech and returns false.
    int32_t& element = _nonFocusedElementIndex;
    int32_t& row = _nonFocusedSubelementIndex;
    bool readHeaders = false;
    switch (action) {
    case kActionUp: row -= 1; break;
    case kActionDown:
        row += 1;
        if (element == -1) {
            element = 0;
            row = -1;
            readHeaders = true;
        }
        break;
    case kActionLeft:
    case kActionRight:
        element += action == kActionLeft ? -1 : 1;
        row = -1;
        readHeaders = true;
        break;
    default: break;
    }
    auto count = static_cast<int32_t>(_nonFocusableNavigationElements.count());
    // Running off an edge ends the speech and reports the key as not handled, which leaves it to
    // whatever comes after the reader.
    auto stop = [this] {
        if (_speechManager) _speechManager->stopSpeaking();
        return false;
    };
    if (element < 0) {
        element = 0;
        return stop();
    }
    if (element >= count) {
        element = std::max(count - 1, 0);
        return stop();
    }
    auto table = _nonFocusableNavigationElements[static_cast<size_t>(element)].objectValueAs<GXTableView>();
    pf::IRef<GXTableViewDataSource> source = table ? table->dataSource() : nullptr;
    if (!readHeaders) {
        // An entry that is not a table, or has no data source, counts as having no rows, so the
        // tests below stop on it.
        int32_t rows = source ? source->numberOfRowsInTableView(*table) : 0;
        if (row < 0) {
            row = -1;
            return stop();
        }
        if (row >= rows) {
            // Past the end, the index rests one beyond the last row. With three rows it stays at
            // 3, and the next Up gives 2, the last row, without a wasted press.
            row = rows;
            return stop();
        }
    }
    // Only header reading can arrive here without a table or source; for rows, the count of zero
    // has already ended the call.
    if (!table || !source) return false;
    std::vector<std::string> labels;
    if (readHeaders) {
        for (int32_t column = 0; column < source->numberOfHeaderColumnsInTableView(*table); ++column) {
            auto header = source->tableViewHeaderForColumn(*table, column);
            // A column may have no header at all, or a header without a control; both are skipped
            // and the other labels are still read.
            if (header && *header) labels.push_back((*header)->accessibilityLabel());
        }
    } else {
        for (int32_t column = 0; column < source->numberOfColumnsInTableView(*table); ++column) {
            pf::Ref<GXControl> item = source->tableViewItemForRowInColumn(*table, row, column);
            if (!item || !item->isAccessibilityElement()) continue;
            std::string label = item->accessibilityLabel();
            // An image whose label is its address says nothing worth hearing.
            if (dynamic_cast<GXAsyncImageControl*>(item.get()) && label.rfind("http", 0) == 0) continue;
            labels.push_back(label);
        }
    }
    speakString(GXAXJoinLabels(labels));
    return true;
}

// Descriptions.

namespace {

// Counts UTF-16 units, not bytes: a precomposed é takes two bytes in UTF-8 but counts as one here.
// Length comparisons therefore follow the text and not its encoding.
int32_t utf16Length(const std::string& text) { return icu::UnicodeString::fromUTF8(text).length(); }

std::string traitsText(const std::vector<std::string>& traits) {
    std::string text;
    for (const std::string& trait : traits) {
        // Traits without a phrase are left out, and a keyboard key is spoken as a button. The
        // pause goes only between spoken traits, so the text neither starts nor ends with one.
        const char* key = nullptr;
        if (trait == kGXAXTraitDimmed) key = "AXDimmed";
        else if (trait == kGXAXTraitButton || trait == kGXAXTraitKeyboardKey) key = "AXButton";
        else if (trait == kGXAXTraitSelected) key = "AXSelected";
        else if (trait == kGXAXTraitAdjustable) key = "AXAdjustable";
        if (!key) continue;
        if (!text.empty()) text += GXSaylinePauseCommand(100);
        text += ax(key);
    }
    return text;
}

// The element's place among its parent's elements: (index, total), or none.
std::optional<std::pair<int32_t, int32_t>> positionOf(const GXControl& element) {
    GXControl* parent = element.parent();
    if (!parent || !element.accessibilityOutputsRange() || !parent->accessibilityOutputsRangeForChildren())
        return std::nullopt;
    // The index may come back negative when the element is not among its parent's accessibility
    // controls; indexAndTotal tests for that.
    auto siblings = parent->accessibilityControls();
    return std::make_pair(siblings.indexOfObject(&element), siblings.count());
}

std::string indexAndTotal(const std::optional<std::pair<int32_t, int32_t>>& position) {
    // Positions count from 0 and are spoken from 1, so (2, 5) is read as 3 and 5. An element that
    // was not found, or an empty parent, gives no phrase.
    if (!position || position->first < 0 || position->second == 0) return {};
    return pf::format(ax("indexAndTotal"), position->first + 1, position->second);
}

std::string positionPhrase(const GXControl& element) {
    // The element's own text goes before the parent's text for its children, and the counted place
    // comes last. Only the presence of a text is tested, so one that is present but empty still
    // wins and leaves the position unspoken.
    if (auto own = element.accessibilityRangeString()) return *own;
    if (GXControl* parent = element.parent())
        if (auto forChildren = parent->accessibilityRangeStringForChildren()) return *forChildren;
    return indexAndTotal(positionOf(element));
}

GXControl* textFieldAncestor(GXControl* from) {
    // The search includes the starting control itself. textFieldData therefore starts from the
    // parent, while textChanged passes the edited control, which may be the field.
    for (GXControl* control = from; control; control = control->parent())
        if (contains(control->accessibilityTraitsList(), kGXAXTraitTextField)) return control;
    return nullptr;
}

}  // namespace

void GXSaylineReader::dispatchAction(const std::string& text, bool shouldQueue, std::optional<std::string> pitch,
                                     std::optional<std::string> language) {
    if (!_speechManager) return;
    auto action = GXSLSpeechAction::actionWithString(text, shouldQueue);
    action->setPitch(std::move(pitch));
    action->setLanguage(std::move(language));
    _speechManager->dispatchSpeechAction(action);
}

void GXSaylineReader::dispatchSpeechJob(const std::string& text, bool shouldQueue) {
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
    if (unicode.length() <= kLongestPiece) {
        dispatchAction(text, shouldQueue);
        return;
    }
    // A text of 2,500 units goes out as pieces of 1,000, 1,000 and 500. Only the first follows the
    // caller's choice to queue or cut in; the others always queue, as each would otherwise cut off
    // the piece before it.
    for (int32_t start = 0; start < unicode.length(); start += kLongestPiece) {
        std::string piece;
        unicode.tempSubString(start, kLongestPiece).toUTF8String(piece);
        dispatchAction(piece, start == 0 ? shouldQueue : true);
    }
}

std::string GXSaylineReader::replacingBullets(const std::string& text) const {
    static const std::string bullet = ax("actualBullet_DNT");
    // When the lookup gives nothing or only the key itself, there is no bullet to search for and
    // the text passes unchanged.
    if (bullet.empty() || bullet == "actualBullet_DNT") return text;
    size_t first = text.find(bullet);
    if (first == std::string::npos) return text;
    // Counts the bullets that follow one another from the first one found. For "ab" and three
    // bullets, first is 2 and count is 3, so the result is "ab", the phrase for 3 and whatever
    // came after the run. A single bullet stays as it is, and so does any later run.
    size_t count = 0;
    for (size_t at = first; at + bullet.size() <= text.size(); at += bullet.size()) {
        if (text.compare(at, bullet.size(), bullet) != 0) break;
        ++count;
    }
    if (count < 2) return text;
    return text.substr(0, first) + " " + pf::format(ax("bulletFormat"), static_cast<int64_t>(count)) + " " +
           text.substr(first + count * bullet.size());
}

std::string GXSaylineReader::textFieldData(GXControl& element) const {
    GXControl* field = textFieldAncestor(element.parent());
    if (!field) return {};
    std::string data = GXSaylineSpeakableText(field->accessibilityLabel());
    std::string value = GXSaylineSpeakableText(field->accessibilityValue());
    if (!value.empty()) {
        if (!data.empty()) data += ", ";
        data += value;
    }
    // Rereading also spells the value out. A field labelled "Name" holding "cat" gives "Name, cat,
    // c, a, t"; characters equal to the bullet are not spelled.
    if (inRereadMode()) {
        static const std::string bullet = ax("actualBullet_DNT");
        if (!data.empty()) data += ", ";
        icu::UnicodeString characters = icu::UnicodeString::fromUTF8(value);
        for (int32_t i = 0; i < characters.length();) {
            // Steps by whole code points, so a character that takes two UTF-16 units is not split
            // into halves.
            int32_t next = characters.moveIndex32(i, 1);
            std::string character;
            characters.tempSubString(i, next - i).toUTF8String(character);
            if (character != bullet) {
                data += character;
                if (next < characters.length()) data += ", ";
            }
            i = next;
        }
    }
    return data;
}

std::string GXSaylineReader::keyboardType(GXControl& element) const {
    auto* entry = element.accessibilityAncestor<GXTextEntryControl>();
    // An element with no text entry control around it gets -1 and so the default phrase, just like
    // a style without a case of its own.
    switch (entry ? entry->textEntryStyle() : -1) {
    case 1: return ax("hexKeyboard");
    case 2: return ax("urlKeyboard");
    case 3: return ax("numbersKeyboard");
    case 5:
    case 6: return ax("textKeyboard");
    default: return ax("loginKeyboard");
    }
}

std::optional<std::string> GXSaylineReader::phoneticWord(const GXControl& element) const {
    std::string label = element.accessibilityLabel();
    // Only labels of exactly one code point have a phonetic word, and "A" is looked up as "a". The
    // type test matters because tearDown leaves the table as a null value.
    if (icu::UnicodeString::fromUTF8(label).countChar32() != 1 || !_phoneticsTable.isDictionary()) return std::nullopt;
    const pf::Value& word = _phoneticsTable.objectForKey(lowercased(label));
    if (!word.isString() || word.stringValue().empty()) return std::nullopt;
    return GXSaylinePauseCommand(1500) + " " + word.stringValue();
}

namespace {

// The label of the divider heading the provider a menu row of a grid comes from, when the grid
// shows dividers between its providers.
std::string dividerGroupName(GXControl& element) {
    if (!dynamic_cast<GXMenuItem*>(&element)) return {};
    auto* grid = dynamic_cast<GXGridControl*>(element.parent());
    if (!grid || !grid->active()) return {};
    GXIndexRange range = grid->visibleRange();
    const auto& children = grid->subviews();
    // The range is checked before its location is converted and added to below. Without a usable
    // range, the row simply has no group name.
    if (range.location >= size_t(GXNotFound) || range.length < 1 || range.length > 999 || children.size() > 999)
        return {};
    auto it = std::find_if(children.begin(), children.end(), [&](const auto& c) { return c.get() == &element; });
    if (it == children.end()) return {};
    int32_t providerIndex = 0;
    // The children are taken to match the visible range, so a child's place is added to the start
    // of that range: the third child of a range starting at 10 is data item 12.
    auto provider = grid->providerForDataAtIndex(int32_t(range.location + (it - children.begin())), &providerIndex);
    auto* divider = dynamic_cast<GXDividerProvider*>(provider.get());
    if (!divider || !divider->divider()) return {};
    return GXSaylineSpeakableText(divider->divider()->accessibilityLabel());
}

// The label of a horizontal divider standing, alone in a plain container, just before the shelf or
// grid view holding the element.
std::string headingDividerName(GXControl& element) {
    GXControl* view = element.parent();
    if (!view || !(dynamic_cast<GXMediaShelfView*>(view) || dynamic_cast<GXGridView*>(view))) return {};
    GXControl* container = view->parent();
    if (!container) return {};
    const auto& siblings = container->subviews();
    auto it = std::find_if(siblings.begin(), siblings.end(), [&](const auto& c) { return c.get() == view; });
    // A view that comes first has nothing before it, and std::prev would then step off the front
    // of the list.
    if (it == siblings.end() || it == siblings.begin()) return {};
    GXControl& before = **std::prev(it);
    // typeid asks for exactly GXControl, where dynamic_cast would also accept every subclass. Any
    // other kind of control before the view is not taken for a heading.
    if (typeid(before) != typeid(GXControl) || before.subviews().size() != 1) return {};
    auto* divider = dynamic_cast<GXHorizontalDividerControl*>(before.subviews().front().get());
    return divider ? GXSaylineSpeakableText(divider->label()) : std::string();
}

}  // namespace

std::vector<std::string> GXSaylineReader::determineScreenChangeLabel(GXControl& element) {
    // Collects names from the innermost ancestor outward, then returns the ones not remembered
    // from last time, outermost first. Going from the row "Drama" to the row "Comedy" on the
    // screen "Home" collects "Comedy" and "Home" but returns only "Comedy", because "Home" was
    // there before.
    std::vector<std::string> candidates;
    if (std::string name = dividerGroupName(element); !name.empty()) candidates.push_back(name);
    const bool fromDivider = !candidates.empty();
    for (GXControl* ancestor = fromDivider ? nullptr : element.parent(); ancestor; ancestor = ancestor->parent()) {
        // A text field is passed over here because textFieldData supplies its label and value
        // separately.
        if (contains(ancestor->accessibilityTraitsList(), kGXAXTraitTextField)) continue;
        std::string secondary = GXSaylineSpeakableText(ancestor->accessibilitySecondaryLabel());
        std::string label = GXSaylineSpeakableText(ancestor->accessibilityLabel());
        // The secondary label is added before the label because the list is read backwards below,
        // which puts the label first in speech.
        if (!secondary.empty()) candidates.push_back(secondary);
        if (!label.empty()) candidates.push_back(label);
        // Menu back to the main menu names it again.
        if (_lastEvent == kActionMenu && ancestor->accessibilityIsMainMenuScreen())
            std::erase(_previousContainerStrings, label);
    }
    if (candidates.empty())
        if (std::string name = headingDividerName(element); !name.empty()) candidates.push_back(name);
    std::string own = element.accessibilityLabel();
    std::vector<std::string> result;
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
        // Besides remembered names, this drops repeats and a name equal to the element's own
        // label, which outputControl speaks anyway.
        if (it->empty() || contains(_previousContainerStrings, *it) || contains(result, *it) || *it == own) continue;
        result.push_back(*it);
    }
    // All the names are remembered, not just the new ones; otherwise a name left out now would be
    // announced at the next move. Replacing the old list means that a group left and entered again
    // is named again.
    _previousContainerStrings = candidates;
    return result;
}

void GXSaylineReader::outputControl(GXControl* newElement, GXControl* oldElement) {
    if (!newElement || !_speechManager) return;
    // A reference of its own keeps the element alive through the many calls below.
    pf::Ref<GXControl> element(newElement);
    std::string label = GXSaylineSpeakableText(element->accessibilityLabel());
    std::string secondary = GXSaylineSpeakableText(element->accessibilitySecondaryLabel());
    std::vector<std::string> traits = element->accessibilityTraitsList();
    std::string traitText = traitsText(traits);
    std::optional<std::string> locale = speechLocaleForControl(*element);
    bool speakable = isSpeakableLocale(locale);
    // Group names are sent without a language when the element's own locale cannot be spoken.
    std::optional<std::string> spokenLocale = speakable ? locale : std::nullopt;
    std::string fieldData = textFieldData(*element);
    std::string hint = GXSaylineSpeakableText(element->accessibilityHint());

    // A Left or Right that ends on another line means that the focus wrapped around. Going from a
    // frame with y from 0 to 100 to one from 100 to 200 plays the forward sound, as 100 is not
    // less than 100; the way back plays the other. Frames that overlap in height play nothing.
    if (_lastEvent == kActionLeft || _lastEvent == kActionRight) {
        pf::Rect now = element->accessibilityFrame();
        pf::Rect before = oldElement ? oldElement->accessibilityFrame() : pf::Rect();
        // Accessibility frames are in screen coordinates, y growing downward.
        if (now.maxY() <= before.minY()) playSound(kSoundWrappedBackward);
        else if (now.minY() >= before.maxY()) playSound(kSoundWrappedForward);
    }
    // This call also replaces the remembered names, so it is made once and its result is shared
    // out. For "Home", "Comedy", "New" the first goes into the group phrase at low pitch, and the
    // rest becomes "Comedy,New".
    std::vector<std::string> groups = determineScreenChangeLabel(*element);
    std::string firstGroup = groups.empty() ? std::string() : groups.front();
    std::string rest;
    for (size_t i = 1; i < groups.size(); ++i) rest += (i > 1 ? "," : "") + groups[i];
    // Stays false until something has been sent. The first part spoken may thus cut off older
    // speech, and the parts after it line up behind it. A new part added to this method must pass
    // the flag and then set it in the same way.
    bool queue = false;
    if (inRereadMode() && !fieldData.empty()) {
        dispatchSpeechJob(fieldData, queue);
        queue = true;
    }
    // Moving from one image to another leaves the group names unspoken, though
    // determineScreenChangeLabel has already remembered them.
    if (!inRereadMode() && contains(traits, kGXAXTraitImage) && contains(_previousElementTraits, kGXAXTraitImage)) {
        firstGroup.clear();
        rest.clear();
    }
    if (!firstGroup.empty()) {
        dispatchAction(pf::format(ax("inGroup"), firstGroup) + " " + GXSaylinePauseCommand(600), queue,
                       std::string(GXSLSpeechAction::kLowPitch), spokenLocale);
        queue = true;
    }
    if (!rest.empty()) {
        dispatchAction(rest, queue, std::nullopt, spokenLocale);
        queue = true;
    }
    // Outside reread mode the field is read only when a new group name turned up, so moving from
    // key to key within one group does not repeat it each time.
    if (!inRereadMode() && !fieldData.empty() && !groups.empty()) {
        dispatchSpeechJob(fieldData, queue);
        queue = true;
    }
    // The keyboard type is spoken on entering the keyboard, that is when the element before was
    // not a key.
    if (contains(traits, kGXAXTraitKeyboardKey) && !contains(_previousElementTraits, kGXAXTraitKeyboardKey)) {
        dispatchSpeechJob(keyboardType(*element), queue);
        queue = true;
    }
    // A label that contextDidChange has just handled as its whole text is not repeated. That text
    // is cleared at the end, so this holds for one output only.
    if (!label.empty() && label != _previousContextChangeString) {
        if (speakable || !element->accessibilityOutputsLanguageNameIfCannotSpeakLanguage()) {
            dispatchAction(label, queue, std::nullopt, locale);
        } else {
            // The locale has a value here, because isSpeakableLocale accepts a missing one. For
            // "he-HE" the code is "he"; the language's name is spoken in place of the label, and
            // the sentence built from it is queued a second later.
            std::string code = locale->substr(0, locale->find('-'));
            std::string name = GXLocalizedStringManager::localizedLanguageForCode(code);
            dispatchSpeechJob(name, queue);
            pf::Weak<GXSaylineReader> weak(this);
            pf::RunLoop::main()->performAfterDelay(1.0, [weak, name] {
                if (auto self = weak.strongRef()) self->dispatchAction(pf::format(ax("cannotSpeakLangauge"), name), true);
            });
        }
        queue = true;
    }
    if (!secondary.empty()) {
        dispatchSpeechJob(GXSaylinePauseCommand(600) + " " + secondary, queue);
        queue = true;
    }
    if (!traitText.empty()) {
        dispatchSpeechJob(traitText, queue);
        queue = true;
    }
    // Keys get their phonetic word instead of a position. It is always queued, so it cannot cut
    // off the key's own label.
    if (contains(traits, kGXAXTraitKeyboardKey)) {
        if (auto word = phoneticWord(*element)) dispatchAction(*word, true, std::string(GXSLSpeechAction::kLowPitch));
    } else if (std::string position = positionPhrase(*element); !position.empty()) {
        dispatchSpeechJob(position, queue);
    }
    if (!hint.empty()) dispatchAction(GXSaylinePauseCommand(600) + " " + hint, true);
    startScreenContentTimer(element.get(), false);
    // The memory changes only now, because the steps above compare this element with the one
    // before it.
    _previousContextChangeString.clear();
    _previousElementTraits = traits;
}

void GXSaylineReader::startScreenContentTimer(GXControl* element, bool cacheOnly) {
    // One timer at a time: the content of an element that was left is no longer wanted.
    if (_screenContentTimer) _screenContentTimer->invalidate();
    _screenContentTimer = nullptr;
    if (!element) return;
    pf::Ref<GXControl> control(element);
    // Joins the screen content from the control up to its outermost ancestor. The block holds the
    // control strongly, so it can still be asked when the timer fires.
    auto content = [control] {
        std::string text;
        for (GXControl* c = control.get(); c; c = c->parent())
            text = GXAXJoinLabels(text, GXSaylineSpeakableText(c->accessibilityScreenContent()));
        return text;
    };
    double delay = element->accessibilityDelayForScreenContent();
    // With no delay the text is taken at once, as it stands on arrival. Otherwise it is read when
    // the timer fires, and so is a text that was empty at first.
    std::string carried = delay == 0 ? content() : std::string();
    pf::Weak<GXSaylineReader> weak(this);
    _screenContentTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        delay, false, [weak, content, carried, cacheOnly](pf::Timer*) {
            auto self = weak.strongRef();
            if (!self) return;
            self->_screenContentTimer = nullptr;
            std::string text = carried.empty() ? content() : carried;
            // Content already remembered is not spoken again, so moving about on one screen does
            // not repeat it. It is stored even when it is only to be cached, which lets
            // handleRereadMode speak it later on request.
            if (text == self->_previousSecondaryScreenInfo) return;
            self->_previousSecondaryScreenInfo = text;
            if (!cacheOnly) self->dispatchSpeechJob(GXSaylinePauseCommand(2000) + " " + text, true);
        });
}

void GXSaylineReader::contextDidChange(const pf::Notification& notification) {
    // The object can be accessible without being a control. It then has only the position text it
    // supplies itself, and no screen content is collected for it.
    auto* object = dynamic_cast<GXAccessibilityObject*>(notification.object());
    if (!object) return;
    auto* control = dynamic_cast<GXControl*>(notification.object());
    std::string position;
    if (auto own = object->accessibilityRangeString()) position = *own;
    else if (control) position = indexAndTotal(positionOf(*control));
    std::string text = GXSaylineSpeakableText(
        GXAXJoinLabels(object->accessibilityLabel(), object->accessibilitySecondaryLabel(), position));
    // A notification marked as cache only is not spoken, but its text is still remembered below.
    if (!notification.userInfo().objectForKey(GXAXFocusContextCacheOnlyKey).boolValue()) {
        if (_speechManager) {
            auto action = GXSLSpeechAction::actionWithString(text, false);
            // Short texts are heard to the end: one of 49 UTF-16 units cannot be interrupted, one
            // of 50 can.
            action->setCannotInterrupt(utf16Length(text) <= 49);
            _speechManager->dispatchSpeechAction(action);
        }
        std::string hint = GXSaylineSpeakableText(object->accessibilityHint());
        if (!hint.empty()) dispatchAction(GXSaylinePauseCommand(600) + " " + hint, true);
    }
    if (control) startScreenContentTimer(control, true);
    _previousContextChangeString = text;
    // Forgetting the element makes the next focus change count as new, even when it lands on the
    // same control. It also sends a reread to the remembered texts.
    _lastFocusedElement = nullptr;
}

// Text edits.

void GXSaylineReader::setInitialTextForControl(const std::string& text, GXControl* control) {
    if (!enabled()) return;
    // Gives textChanged its starting point: a change that only reports this same text stays
    // silent, and the first real edit is compared with it instead of being read as typing.
    _initialText = text;
    _previousTextFieldValue = text;
    _initialTextControl = control;
    _previousTextField = textFieldAncestor(control);
}

void GXSaylineReader::textChanged(GXControl* control) {
    if (!enabled()) return;
    // The value is read from the field around the control, which may differ from the control
    // reporting the change. With no field there is no value, and nothing is spoken.
    GXControl* field = textFieldAncestor(control);
    std::optional<std::string> value;
    if (field) {
        std::string shown = field->accessibilityValue();
        // An empty field is represented by its label, and the comparisons below work on that text.
        value = GXSaylineSpeakableText(shown.empty() ? field->accessibilityLabel() : shown);
    }
    if (field && (field == _initialTextControl || control == _initialTextControl) && value == _initialText) return;
    // A value belongs to its field: the first edit of another one is read as typing.
    std::optional<std::string> previous =
        field && (field == _previousTextField || control == _initialTextControl) ? _previousTextFieldValue : std::nullopt;
    // A shorter text is taken as a deletion. From "hello" to "hell" the new value is found at 0
    // and ends before the old one does, so the "o" left over is spoken.
    if (value && previous && utf16Length(*value) < utf16Length(*previous)) {
        const std::string& before = *previous;
        std::string deleted;
        size_t at = value->empty() ? std::string::npos : before.find(*value);
        if (!before.empty() && value->empty()) deleted = before;
        else if (at != std::string::npos && at + value->size() < before.size()) deleted = before.substr(at + value->size());
        else deleted = *value;
        if (!deleted.empty()) {
            // The deleted text may cut off older speech, while the phrase for the deletion queues
            // behind it so that the two are heard together.
            dispatchAction(replacingBullets(deleted), false, std::string(GXSLSpeechAction::kLowPitch));
            dispatchAction(ax("deletedText"), true);
        }
    } else if (value && !value->empty()) {
        // A text that did not get shorter, or has no earlier value to compare with, is read whole
        // at high pitch.
        dispatchAction(replacingBullets(*value), false, std::string(GXSLSpeechAction::kHighPitch));
    }
    // Stored even when there is no field, so a later edit is not compared with a value from
    // before.
    _previousTextFieldValue = value;
    _previousTextField = field;
}
