#pragma once

#include "platform/base/Value.h"
#include "platform/speech/SpeechSynthesizerDelegate.h"
#include "ui/reader/GXSLSpeechAction.h"

#include <unicode/uversion.h>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

U_NAMESPACE_BEGIN
class RegexPattern;
U_NAMESPACE_END
namespace pf {
class SpeechSynthesizer;
class Thread;
}  // namespace pf

// The synthesizer's embedded pause: a blank, ESC "\pause=" milliseconds "\", a blank.
std::string GXSaylinePauseCommand(int milliseconds);

// The screen reader's voice. It owns the speech synthesizer and the thread "SLSpeech" on which
// every call to it is made, rewrites each text for speech, and keeps the queue of utterances:
// an action that does not queue cuts off what is said, unless that cannot be interrupted.
// Every operation may be called from the main thread; completions run there.
class GXSaylineSpeechManager final : public pf::Object, public pf::SpeechSynthesizerDelegate {
public:
    // Starts the speech thread, which makes the synthesizer; returns at once. The pronunciation
    // table is the primary bundle's "GXSaylinePronunciations" unless one is given.
    static pf::Ref<GXSaylineSpeechManager> create(std::optional<pf::Value> pronunciationGuide = std::nullopt);

    void dispatchSpeechAction(pf::Ref<GXSLSpeechAction> action);
    // Empties the queue; what is being said goes on.
    void clearPendingSpeechQueue();
    void stopSpeaking();
    // Whether an utterance has been started and not yet finished, as the speech thread last told.
    bool isSpeaking() const { return _isSpeaking.load(); }
    // v from 0 to 1; applied before every start, once the synthesizer exists.
    void setSpeechRate(float value);
    bool speechEnabled() const { return _speechEnabled.load(); }
    // Off drops every new action and empties the queue.
    void setSpeechEnabled(bool enabled);
    bool isPitchChangeEnabled() const { return _pitchChangeEnabled.load(); }
    void setIsPitchChangeEnabled(bool enabled) { _pitchChangeEnabled = enabled; }
    std::optional<std::string> systemLanguage() const;
    void setSystemLanguage(std::optional<std::string> language);
    void setMaintainConnection(bool maintain);
    // Returns once the speech thread has handled everything handed to it before the call.
    void synchronize();
    // Ends the speech thread after emptying the queue.
    void terminate();

    // An ICU pattern matched with anchoring bounds; null when it does not compile.
    static std::unique_ptr<icu::RegexPattern> createRegularExpressionFromString(const std::string& pattern);
    // Byte ranges (offset, length) of every match in a UTF-8 text, left to right.
    static std::vector<std::pair<size_t, size_t>> matchedRangesForString(const std::string& text,
                                                                         const icu::RegexPattern& expression);

    void speechSynthesizerDidFinishSpeaking(pf::SpeechSynthesizer& synthesizer, bool finished,
                                            const pf::Ref<pf::Error>& error) override;

private:
    template <typename T, typename... Args> friend pf::Ref<T> pf::make(Args&&... args);
    explicit GXSaylineSpeechManager(pf::Value pronunciationGuide);
    ~GXSaylineSpeechManager() override;

    // Runs a block on the speech thread, holding the manager until it has run.
    void onSpeechThread(std::function<void(GXSaylineSpeechManager&)> block);
    // Speech thread only, from here on.
    void initialize();
    void acceptAction(const pf::Ref<GXSLSpeechAction>& action);
    void startNextJob();
    void speechJobFinished(bool finished);
    void applyPitch(const GXSLSpeechAction& action);
    void applyRate();
    void stopSynthesizer(const char* failureFormat);
    static void complete(const pf::Ref<GXSLSpeechAction>& action, bool finished);

    std::string preprocessString(const std::string& text, const std::optional<std::string>& language) const;
    std::string processPronunciationChanges(const std::string& text, const std::optional<std::string>& language) const;
    static std::string processDurationStrings(const std::string& text);

    const pf::Value _pronunciationGuide;
    pf::Ref<pf::Thread> _runThread;

    std::deque<pf::Ref<GXSLSpeechAction>> _pendingSpeechQueue;
    pf::Ref<GXSLSpeechAction> _currentSpeechAction;
    pf::Ref<pf::SpeechSynthesizer> _synthesizer;
    bool _synthesizerFailed = false;

    std::atomic<bool> _isSpeaking{false};
    std::atomic<bool> _speechEnabled{true};
    std::atomic<bool> _pitchChangeEnabled{true};
    std::atomic<bool> _runLoopEnabled{false};
    mutable std::mutex _settingsMutex;
    std::optional<std::string> _systemLanguage;
    std::optional<float> _rate;
};
