#pragma once

#include "platform/base/Value.h"
#include "ui/core/accessibility/GXSayline.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class GXAccessibilityObject;
class GXSaylineSpeechManager;
class GXSLSpeechAction;
namespace pf {
class Notification;
class Timer;
}  // namespace pf

// The built-in screen reader: while on, every change of focus is spoken (coalesced, then
// described from the controls' accessibility answers), text-field edits are read, and the
// remote's play/pause and arrows gain reading functions. Its voice is GXSaylineSpeechManager.
class GXSaylineReader final : public GXSayline {
public:
    // Null when no speech engine can be loaded.
    static pf::Ref<GXSaylineReader> create();
    // Installs the shared reader when a speech engine exists; logs at level 4 otherwise.
    static void startSharedReader();
    // The start-up's screen-reader step: makes the shared reader when the start-up reaches it.
    static void installStartupService();

    void setEnabled(bool enabled) override { setIsEnabledQuiet(enabled, false); }
    void setIsEnabledQuiet(bool enabled, bool quiet) override;
    void updateStatus() override;
    int32_t speechRate() const override;
    void setSpeechRate(int32_t rate) override;
    bool isPitchChangeEnabled() const override;
    void setIsPitchChangeEnabled(bool enabled) override;
    bool speechEnabled() const override;
    void setSpeechEnabled(bool enabled) override;
    bool isSpeaking() const override;
    bool handleEventAction(GXEvent& event) override;
    void speakGreetingMessageInLanguage(const std::string& languageCode) override;
    void speakBluetoothOOBMessageInLanguage(const std::string& languageCode) override;
    void clearSpeechQueue() override;
    void dispatchSpeechJob(const std::string& text, bool shouldQueue) override;
    void playSound(int32_t sound) override;
    void setInitialTextForControl(const std::string& text, GXControl* control) override;
    void textChanged(GXControl* control) override;

    // The speech locale of a control's language; none without a language or a table entry.
    std::optional<std::string> speechLocaleForControl(const GXAccessibilityObject& element) const;
    static bool isSpeakableLocale(const std::optional<std::string>& locale);
    // The voice; null until the reader is first switched on or speaks a greeting.
    GXSaylineSpeechManager* speechManager() const { return _speechManager.get(); }

protected:
    void speak(const std::string& text) override;

private:
    template <typename T, typename... Args> friend pf::Ref<T> pf::make(Args&&... args);
    GXSaylineReader();
    ~GXSaylineReader() override;

    void setUp();
    void tearDown();
    void makeSpeechManager();
    void addObservers();
    void removeObservers();

    // Focus tracking.
    void handleFocusChange(pf::Ref<pf::Notification> notification);
    void coalesceHandleFocusChange(const pf::Notification* notification);
    void updateFocusedElement(GXControl* newElement, GXControl* oldElement);
    void handleRereadMode();
    bool handleNonFocusableNavigation(int32_t action);
    void contextDidChange(const pf::Notification& notification);

    // Descriptions.
    void outputControl(GXControl* element, GXControl* oldElement);
    std::vector<std::string> determineScreenChangeLabel(GXControl& element);
    std::string textFieldData(GXControl& element) const;
    std::string keyboardType(GXControl& element) const;
    std::optional<std::string> phoneticWord(const GXControl& element) const;
    void startScreenContentTimer(GXControl* element, bool cacheOnly);
    void dispatchAction(const std::string& text, bool shouldQueue, std::optional<std::string> pitch = std::nullopt,
                        std::optional<std::string> language = std::nullopt);
    std::string replacingBullets(const std::string& text) const;
    void speakGreeting(const std::string& languageCode, const char* key);

    pf::Ref<GXSaylineSpeechManager> _speechManager;
    pf::Value _languageToLocale = pf::Value::dictionary();
    pf::Value _phoneticsTable;
    pf::Ref<pf::Timer> _focusChangeTimer;
    pf::Ref<pf::Timer> _screenContentTimer;
    pf::Ref<pf::Timer> _tearDownTimer;
    std::shared_ptr<bool> _handleFocusChangeCancel;
    std::vector<pf::Ref<pf::Object>> _observers;
    int32_t _lastEvent = 0;
    double _lastEventTime = 0;
    pf::Ref<GXControl> _lastFocusedElement;
    std::vector<std::string> _previousContainerStrings;
    std::string _previousSecondaryScreenInfo;
    std::string _previousContextChangeString;
    std::vector<std::string> _previousElementTraits;
    std::optional<std::string> _previousTextFieldValue;
    const GXControl* _previousTextField = nullptr;
    pf::Value _nonFocusableNavigationElements;
    int32_t _nonFocusedElementIndex = -1;
    int32_t _nonFocusedSubelementIndex = -1;
    std::string _initialText;
    const GXControl* _initialTextControl = nullptr;
    bool _set = false;
};
