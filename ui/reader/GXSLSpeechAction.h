#pragma once

#include "platform/base/Object.h"

#include <functional>
#include <optional>
#include <string>

// One utterance of the screen reader: a text with its pitch and language, and whether it waits
// behind what is queued or cuts it off.
class GXSLSpeechAction final : public pf::Object {
public:
    // Called on the main thread once the action has been spoken (finished) or dropped (not).
    using Completion = std::function<void(GXSLSpeechAction& action, bool finished)>;

    static constexpr const char* kLowPitch = "LowPitch";
    static constexpr const char* kHighPitch = "HighPitch";

    static pf::Ref<GXSLSpeechAction> actionWithString(std::string text, bool shouldQueue);

    // Replaced by its spoken form when the speech manager accepts the action.
    const std::string& string() const { return _string; }
    void setString(std::string text) { _string = std::move(text); }
    // "LowPitch", "HighPitch", or none for the normal pitch.
    const std::optional<std::string>& pitch() const { return _pitch; }
    void setPitch(std::optional<std::string> pitch) { _pitch = std::move(pitch); }
    // A speech locale such as "es-ES"; none for the synthesizer's own.
    const std::optional<std::string>& language() const { return _language; }
    void setLanguage(std::optional<std::string> language) { _language = std::move(language); }
    bool shouldQueue() const { return _shouldQueue; }
    void setShouldQueue(bool shouldQueue) { _shouldQueue = shouldQueue; }
    // While this action is spoken, a following action that does not queue waits instead of
    // cutting it off.
    bool cannotInterrupt() const { return _cannotInterrupt; }
    void setCannotInterrupt(bool cannotInterrupt) { _cannotInterrupt = cannotInterrupt; }
    const Completion& completionCallback() const { return _completion; }
    void setCompletionCallback(Completion completion) { _completion = std::move(completion); }

    std::string description() const override;

private:
    template <typename T, typename... Args> friend pf::Ref<T> pf::make(Args&&... args);
    GXSLSpeechAction(std::string text, bool shouldQueue) : _string(std::move(text)), _shouldQueue(shouldQueue) {}
    ~GXSLSpeechAction() override = default;

    std::string _string;
    std::optional<std::string> _pitch;
    std::optional<std::string> _language;
    bool _shouldQueue = false;
    bool _cannotInterrupt = false;
    Completion _completion;
};
