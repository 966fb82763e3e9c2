/*
 * Turns spoken-text requests into synthesizer calls on a dedicated thread named SLSpeech. Public
 * methods post blocks there through onSpeechThread, so the queue, the current action and the
 * speaking state are changed on that thread and carry no lock; the rate and the system language,
 * which callers store directly, are guarded by _settingsMutex. An action passes from
 * dispatchSpeechAction to acceptAction, which rewrites its text and queues it, then to
 * startNextJob, which hands it to the synthesizer. The synthesizer's finish report comes back
 * through speechJobFinished, which completes the action and starts the next one. Completion
 * callbacks are sent to the main thread.
 */
#include "ui/reader/GXSaylineSpeechManager.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/services/KRXLog.h"
#include "platform/speech/SpeechSynthesizer.h"
#include "ui/core/foundation/BundleGXAdditions.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

#include <unicode/regex.h>

#include <future>
#include <unicode/unistr.h>

namespace {

constexpr const char* kLogComponent = "ACCESSIBILITY";

std::string errorText(const pf::Ref<pf::Error>& error) { return error ? error->description() : std::string("(null)"); }

// The search resumes after the inserted text, so a replacement may contain what it replaces, as
// "," does when it becomes ", " plus a pause. An empty search text would match at every position
// and never end, hence the early return.
std::string replaceAll(std::string text, const std::string& what, const std::string& with) {
    if (what.empty()) return text;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

// ICU does the folding so that letters outside ASCII are lowered too. Keys in the pronunciation
// guide must be lowercase to be found.
std::string lowercased(std::string text) {
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
    unicode.toLower();
    text.clear();
    unicode.toUTF8String(text);
    return text;
}

// Counts code points, not bytes: "é" takes two bytes in UTF-8 but counts as 1, so preprocessString
// treats it as a single character.
size_t characterCount(const std::string& text) {
    return static_cast<size_t>(icu::UnicodeString::fromUTF8(text).countChar32());
}

// A missing file or a root that is not a dictionary gives an empty guide, with which
// processPronunciationChanges returns its text unchanged.
pf::Value loadPronunciationGuide() {
    std::string path = primaryResourceBundle()->pathForResourceOfType("GXSaylinePronunciations", "plist");
    if (path.empty()) return pf::Value::dictionary();
    pf::Value guide = pf::propertyListWithContentsOfFile(path);
    return guide.isDictionary() ? guide : pf::Value::dictionary();
}

}  // namespace

// For 450 the result is a space, ESC, "\pause=450\" and a space. The outer spaces keep the command
// a word of its own when processPronunciationChanges splits the text.
std::string GXSaylinePauseCommand(int milliseconds) {
    return " \x1B\\pause=" + std::to_string(milliseconds) + "\\ ";
}

pf::Ref<GXSaylineSpeechManager> GXSaylineSpeechManager::create(std::optional<pf::Value> pronunciationGuide) {
    auto manager = pf::make<GXSaylineSpeechManager>(pronunciationGuide ? std::move(*pronunciationGuide)
                                                                        : loadPronunciationGuide());
    // Posted only once make has returned, because the block takes a reference to the manager. The
    // caller gets the manager before the synthesizer exists, so a failure to create it shows up
    // later, as actions completed with false.
    manager->onSpeechThread([](GXSaylineSpeechManager& self) { self.initialize(); });
    return manager;
}

GXSaylineSpeechManager::GXSaylineSpeechManager(pf::Value pronunciationGuide)
    : _pronunciationGuide(std::move(pronunciationGuide)), _runThread(pf::Thread::runLoopThreadWithName("SLSpeech")) {}

GXSaylineSpeechManager::~GXSaylineSpeechManager() {
    // Nothing is queued on the thread any more (each block holds the manager); the synthesizer
    // goes with the thread.
    pf::Ref<pf::RunLoop> loop = _runThread->runLoop();
    if (_synthesizer && loop && !_runThread->isFinished()) {
        pf::Ref<pf::SpeechSynthesizer> synthesizer = std::move(_synthesizer);
        // The block captures the synthesizer and not the manager, which is already being
        // destroyed. That reference keeps the synthesizer alive until the stop has run.
        loop->perform([synthesizer] { (void)synthesizer->stopSpeaking(true, nullptr); });
    }
    _runThread->cancel();
}

// A block refused here is dropped silently. An action dispatched after terminate has taken effect
// therefore gets no completion callback.
void GXSaylineSpeechManager::onSpeechThread(std::function<void(GXSaylineSpeechManager&)> block) {
    pf::Ref<pf::RunLoop> loop = _runThread->runLoop();
    // After terminate nothing runs there any more.
    if (!loop || _runThread->isCancelled()) return;
    pf::Ref<GXSaylineSpeechManager> self(this);
    loop->perform([self, block = std::move(block)] { block(*self); });
}

void GXSaylineSpeechManager::initialize() {
    pf::Ref<pf::Error> error;
    _synthesizer = pf::SpeechSynthesizer::create(&error);
    if (!_synthesizer) {
        // Logged once; every action from now on completes unspoken.
        _synthesizerFailed = true;
        _KRXLog(3, kLogComponent, "Error creating the speech synthesizer [%s]", errorText(error));
        return;
    }
    // Held weakly, so the synthesizer does not keep its own manager alive.
    _synthesizer->setDelegate(pf::IWeak<pf::SpeechSynthesizerDelegate>(this));
    _synthesizer->setUsesSharedAudioSession(true);
    _synthesizer->setVolume(0.8f);
    // Picks up a rate that setSpeechRate stored before this block ran.
    applyRate();
    _runLoopEnabled = true;
}

void GXSaylineSpeechManager::dispatchSpeechAction(pf::Ref<GXSLSpeechAction> action) {
    // Tested on the caller's thread, before anything is posted. An action refused because speech
    // is off gets no completion callback.
    if (!action || !_speechEnabled) return;
    onSpeechThread([action](GXSaylineSpeechManager& self) { self.acceptAction(action); });
}

// Leaves the action being spoken alone. The dropped actions are not completed, so their callbacks
// do not run.
void GXSaylineSpeechManager::clearPendingSpeechQueue() {
    onSpeechThread([](GXSaylineSpeechManager& self) { self._pendingSpeechQueue.clear(); });
}

// Keeps the pending queue: once the synthesizer reports the finish, speechJobFinished goes on with
// the next action. Call clearPendingSpeechQueue first if nothing more should be said.
void GXSaylineSpeechManager::stopSpeaking() {
    onSpeechThread([](GXSaylineSpeechManager& self) {
        if (!self._synthesizer) return;
        pf::Ref<pf::Error> error;
        if (!self._synthesizer->stopSpeaking(false, &error))
            _KRXLog(3, kLogComponent, "Error stopping speech [%s]", errorText(error));
    });
}

void GXSaylineSpeechManager::setSpeechRate(float value) {
    {
        std::lock_guard lock(_settingsMutex);
        _rate = value;
    }
    onSpeechThread([](GXSaylineSpeechManager& self) { self.applyRate(); });
}

void GXSaylineSpeechManager::setSpeechEnabled(bool enabled) {
    // The flag changes before the queue is cleared, so later dispatches are already refused. What
    // is being spoken runs to its end.
    _speechEnabled = enabled;
    if (!enabled) clearPendingSpeechQueue();
}

std::optional<std::string> GXSaylineSpeechManager::systemLanguage() const {
    std::lock_guard lock(_settingsMutex);
    return _systemLanguage;
}

void GXSaylineSpeechManager::setSystemLanguage(std::optional<std::string> language) {
    std::lock_guard lock(_settingsMutex);
    _systemLanguage = std::move(language);
}

void GXSaylineSpeechManager::setMaintainConnection(bool maintain) {
    onSpeechThread([maintain](GXSaylineSpeechManager& self) {
        if (self._synthesizer) self._synthesizer->setMaintainPersistentConnection(maintain);
    });
}

// Waits for a marker block to run behind the blocks posted earlier; it does not wait for speech to
// end. Call it from another thread, since the wait blocks the caller and the speech thread has to
// run the marker.
void GXSaylineSpeechManager::synchronize() {
    // Shared because a promise cannot be copied into the block.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> handled = done->get_future();
    pf::Ref<pf::RunLoop> loop = _runThread->runLoop();
    if (!loop || _runThread->isCancelled()) return;
    loop->perform([done] { done->set_value(); });
    handled.wait();
}

void GXSaylineSpeechManager::terminate() {
    _runLoopEnabled = false;
    onSpeechThread([](GXSaylineSpeechManager& self) {
        self._pendingSpeechQueue.clear();
        // Cleared before the stop, so a finish reported for the interrupted speech finds no action
        // to complete.
        self._currentSpeechAction = nullptr;
        if (self._synthesizer) (void)self._synthesizer->stopSpeaking(true, nullptr);
        self._synthesizer = nullptr;
        self._isSpeaking = false;
        // Comes last: from here on onSpeechThread refuses new blocks, and the synthesizer has
        // already been stopped and released on its own thread.
        pf::Thread::currentThread()->cancel();
    });
}

void GXSaylineSpeechManager::speechSynthesizerDidFinishSpeaking(pf::SpeechSynthesizer&, bool finished,
                                                               const pf::Ref<pf::Error>&) {
    // Posted instead of handled inside the delegate call, so a finish caused by a stop in
    // acceptAction is dealt with after the new action has been queued.
    onSpeechThread([finished](GXSaylineSpeechManager& self) { self.speechJobFinished(finished); });
}

void GXSaylineSpeechManager::complete(const pf::Ref<GXSLSpeechAction>& action, bool finished) {
    if (!action || !action->completionCallback()) return;
    // The block holds the action, which keeps it alive until its callback has run on the main
    // thread.
    pf::RunLoop::performOnMainThread([action, finished] { action->completionCallback()(*action, finished); });
}

void GXSaylineSpeechManager::acceptAction(const pf::Ref<GXSLSpeechAction>& action) {
    if (_synthesizerFailed) {
        complete(action, false);
        return;
    }
    // A non-queued action replaces everything before it, unless the current one cannot be
    // interrupted. With A speaking and B pending, C drops B without a callback and stops A, whose
    // finish then starts C. If A cannot be interrupted, C simply waits behind B.
    if (!action->shouldQueue() && !(_currentSpeechAction && _currentSpeechAction->cannotInterrupt())) {
        _pendingSpeechQueue.clear();
        if (_isSpeaking) stopSynthesizer("Error stopping existing job [%s]");
    }
    // Rewrites the action itself, so its completion callback sees the processed text, and
    // dispatching the same action again would process it twice.
    action->setString(preprocessString(action->string(), action->language()));
    _pendingSpeechQueue.push_back(action);
    // After a stop _isSpeaking is still true until the finish is handled; speechJobFinished then
    // starts the queued action.
    if (!_isSpeaking) startNextJob();
}

void GXSaylineSpeechManager::stopSynthesizer(const char* failureFormat) {
    pf::Ref<pf::Error> error;
    if (!_synthesizer->stopSpeaking(true, &error)) _KRXLog(3, kLogComponent, failureFormat, errorText(error));
}

// The loop repeats only when the synthesizer refuses a text: that action is completed with false
// and the next one is tried. A successful start returns, and the finish report carries the queue
// on.
void GXSaylineSpeechManager::startNextJob() {
    while (!_pendingSpeechQueue.empty()) {
        if (_isSpeaking) {
            // The finish of what is said starts the next job.
            stopSynthesizer("Error stopping existing job [%s]");
            return;
        }
        _currentSpeechAction = _pendingSpeechQueue.front();
        _pendingSpeechQueue.pop_front();
        GXSLSpeechAction& action = *_currentSpeechAction;
        // An empty text counts as spoken. speechJobFinished calls this method again for the rest
        // of the queue, so the loop must not continue here.
        if (action.string().empty()) {
            speechJobFinished(true);
            return;
        }
        // Applies only to an action without a language of its own; one that explicitly asks for
        // es-MX keeps it.
        if (!action.language() && systemLanguage() == std::optional<std::string>("es-MX"))
            action.setLanguage(std::string("es-ES"));
        applyPitch(action);
        applyRate();
        pf::Ref<pf::Error> error;
        if (_synthesizer->startSpeakingString(action.string(), action.language(), &error)) {
            _isSpeaking = true;
            return;
        }
        // The text itself stays out of the log: it may be what the user typed.
        _KRXLog(3, kLogComponent, "Error speaking:%s with langCode:%s [%s]", std::to_string(action.string().size()),
                action.language().value_or("(null)"), errorText(error));
        complete(_currentSpeechAction, false);
        _currentSpeechAction = nullptr;
    }
}

void GXSaylineSpeechManager::speechJobFinished(bool finished) {
    pf::Ref<GXSLSpeechAction> action = std::move(_currentSpeechAction);
    _currentSpeechAction = nullptr;
    complete(action, finished);
    // Must be reset before startNextJob, which would otherwise take its stop branch and start
    // nothing.
    _isSpeaking = false;
    if (!_pendingSpeechQueue.empty()) startNextJob();
}

void GXSaylineSpeechManager::applyPitch(const GXSLSpeechAction& action) {
    if (!_pitchChangeEnabled) return;
    // An action without a pitch sets 1.0 again, so a low or high pitch does not carry over to the
    // next action.
    float pitch = 1.0f;
    if (action.pitch() == std::optional<std::string>(GXSLSpeechAction::kLowPitch)) pitch = 0.6f;
    else if (action.pitch() == std::optional<std::string>(GXSLSpeechAction::kHighPitch)) pitch = 1.5f;
    _synthesizer->setPitch(pitch);
}

void GXSaylineSpeechManager::applyRate() {
    if (!_synthesizer) return;
    std::optional<float> rate;
    {
        std::lock_guard lock(_settingsMutex);
        rate = _rate;
    }
    // Maps the stored rate linearly: 0 gives 0.8, 0.5 gives 2.065 and 1 gives 3.33. Until a rate
    // is set, the synthesizer keeps its own. The value was copied out above so that the lock is
    // not held during this call.
    if (rate) _synthesizer->setRate(*rate * 2.53f + 0.8f);
}

std::string GXSaylineSpeechManager::preprocessString(const std::string& text,
                                                     const std::optional<std::string>& language) const {
    std::string result = text;
    // A lone character skips these replacements, so "," by itself gets no pause. Commas go first,
    // which keeps any comma in the localized words inserted below from gaining one.
    if (characterCount(result) > 1) {
        result = replaceAll(result, ",", ", " + GXSaylinePauseCommand(450) + " ");
        std::string bullet = GXLocalizedStringManager::accessibilityLocalizedStringForKey("actualBullet_DNT");
        // Getting the key itself back is taken to mean that no bullet is defined for the language.
        if (bullet != "actualBullet_DNT")
            result = replaceAll(result, bullet,
                                " " + GXLocalizedStringManager::accessibilityLocalizedStringForKey("bullet") + " ");
        result = replaceAll(result, "\xEF\x9B\x80",  // U+F6C0, the play/pause glyph
                            GXLocalizedStringManager::accessibilityLocalizedStringForKey("PlayPause"));
    }
    if (characterCount(result) == 1) {
        const char* key = result == "." ? "period" : result == "|" ? "verticalBar" : result == " " ? "space" : nullptr;
        if (key) result = GXLocalizedStringManager::accessibilityLocalizedStringForKey(key);
    }
    // Runs before the clock times are split, so the guide still sees "3:45" as one word.
    result = processPronunciationChanges(result, language);
    return processDurationStrings(result);
}

std::string GXSaylineSpeechManager::processPronunciationChanges(const std::string& text,
                                                                const std::optional<std::string>& language) const {
    std::optional<std::string> code = language ? language : systemLanguage();
    if (!code || !_pronunciationGuide.isDictionary()) return text;
    // Tables are keyed by the part before the hyphen: "en-US" looks up "en", and a code without a
    // hyphen is used whole.
    pf::Value table = _pronunciationGuide.objectForKey(code->substr(0, code->find('-')));
    if (!table.isDictionary() || table.count() == 0) return text;
    std::string result;
    size_t start = 0;
    while (true) {
        size_t end = text.find(' ', start);
        std::string word = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Only whole words between spaces match, with punctuation still attached: an entry for
        // "tv" does not apply to "tv,". Words without a string entry keep their original case, and
        // repeated spaces survive as empty words.
        pf::Value spoken = table.objectForKey(lowercased(word));
        result += spoken.isString() ? spoken.stringValue() : word;
        if (end == std::string::npos) break;
        result += ' ';
        start = end + 1;
    }
    return result;
}

// Splits clock times at the colon: in "at 10:30 x" the match at offset 3, length 5, becomes "10 ,
// 30", and copying resumes at 8. These commas are added after the pause step, so they bring no
// pause command.
std::string GXSaylineSpeechManager::processDurationStrings(const std::string& text) {
    // Compiled once and kept for the process.
    static const icu::RegexPattern* clockTime =
        createRegularExpressionFromString("\\b([0-9]{1,2}:[0-9]{2})\\b").release();
    // A pattern that failed to compile stays null for the process, and texts then pass unchanged.
    if (!clockTime) return text;
    auto ranges = matchedRangesForString(text, *clockTime);
    if (ranges.empty()) return text;
    std::string result;
    size_t copied = 0;
    for (auto [offset, length] : ranges) {
        result += text.substr(copied, offset - copied);
        result += replaceAll(text.substr(offset, length), ":", " , ");
        copied = offset + length;
    }
    result += text.substr(copied);
    return result;
}

std::unique_ptr<icu::RegexPattern> GXSaylineSpeechManager::createRegularExpressionFromString(const std::string& pattern) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    std::unique_ptr<icu::RegexPattern> expression(
        icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(pattern), 0, parseError, status));
    if (U_FAILURE(status)) return nullptr;
    return expression;
}

std::vector<std::pair<size_t, size_t>> GXSaylineSpeechManager::matchedRangesForString(
    const std::string& text, const icu::RegexPattern& expression) {
    std::vector<std::pair<size_t, size_t>> ranges;
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
    UErrorCode status = U_ZERO_ERROR;
    // The matcher refers to the string instead of copying it, so unicode must outlive it.
    std::unique_ptr<icu::RegexMatcher> matcher(expression.matcher(unicode, status));
    if (U_FAILURE(status)) return ranges;
    matcher->useAnchoringBounds(true);
    // Offsets are UTF-16 units; the UTF-8 prefix before each one gives the byte offset.
    auto byteOffset = [&unicode](int32_t index) {
        std::string prefix;
        unicode.tempSubString(0, index).toUTF8String(prefix);
        return prefix.size();
    };
    while (matcher->find(status) && U_SUCCESS(status)) {
        size_t start = byteOffset(matcher->start(status));
        size_t end = byteOffset(matcher->end(status));
        ranges.emplace_back(start, end - start);
    }
    return ranges;
}
