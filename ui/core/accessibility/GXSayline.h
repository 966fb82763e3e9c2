#pragma once

#include "platform/base/Object.h"

#include <cstdint>
#include <string>

class GXControl;

// Posted (object: the reader) when the screen reader is switched on or off.
inline constexpr const char* SaylineEnabledNotification = "SaylineEnabledNotification";
// Posted (no object) by a set-up screen when the user pressed a button, so that the spoken
// greeting waits again before it is offered.
inline constexpr const char* GXRestartSaylineGreetingTimerNotification = "GXRestartSaylineGreetingTimerNotification";

class GXEvent;

// A text from outside (a control, a caller, a remote app) as the reader may speak it: ESC and the
// other C0 controls but tab and line feed are taken out, so that only the reader's own pause
// commands reach the synthesizer.
std::string GXSaylineSpeakableText(const std::string& text);

// The screen reader as other parts of the shell reach it: texts handed to it are spoken only
// while the reader is on. The speech itself belongs to the reader installed with setShared;
// this face answers every request with nothing.
class GXSayline : public pf::Object {
public:
    static GXSayline* shared();
    static void setShared(pf::Ref<GXSayline> sayline);
    // The "SaylineEnabled" preference as the installed reader last read it; for callers that
    // must not make a reader.
    static bool isEnabled();

    bool enabled() const { return _enabled; }
    virtual void setEnabled(bool enabled);
    // Switching without the spoken "on"/"off" (quiet) tears the reader down at once.
    virtual void setIsEnabledQuiet(bool enabled, bool quiet) {
        (void)quiet;
        GXSayline::setEnabled(enabled);
    }
    // Brings the reader in line with the stored preference.
    virtual void updateStatus() {}
    // How fast the reader speaks, as the accessibility settings' level (1 slowest to 5); 0 until
    // they set it.
    virtual int32_t speechRate() const { return _speechRate; }
    virtual void setSpeechRate(int32_t rate) { _speechRate = rate; }
    virtual bool isPitchChangeEnabled() const { return true; }
    virtual void setIsPitchChangeEnabled(bool enabled) { (void)enabled; }
    virtual bool speechEnabled() const { return true; }
    virtual void setSpeechEnabled(bool enabled) { (void)enabled; }
    // Whether the user holds the press that has the reader read the screen again.
    bool inRereadMode() const { return _inRereadMode; }
    void setInRereadMode(bool reread) { _inRereadMode = reread; }
    // Whether the reader is speaking now.
    virtual bool isSpeaking() const { return false; }
    // Spoken at once, cutting off what is said, while the reader is on.
    void speakString(const std::string& text) {
        if (!_enabled) return;
        std::string speakable = GXSaylineSpeakableText(text);
        if (!speakable.empty()) speak(speakable);
    }
    // A remote event, before the screens see it; true when the reader used it.
    virtual bool handleEventAction(GXEvent& event) {
        (void)event;
        return false;
    }
    // Greetings of the first-run screens, spoken in that language even while the reader is off.
    virtual void speakGreetingMessageInLanguage(const std::string& languageCode) { (void)languageCode; }
    virtual void speakBluetoothOOBMessageInLanguage(const std::string& languageCode) { (void)languageCode; }
    // Stops speaking and forgets what was to follow.
    virtual void clearSpeechQueue() {}
    virtual void dispatchSpeechJob(const std::string& text, bool shouldQueue) {
        (void)text;
        (void)shouldQueue;
    }
    virtual void playSound(int32_t sound) { (void)sound; }

    // A field's first text, which is not to be announced as an edit.
    virtual void setInitialTextForControl(const std::string& text, GXControl* control) {
        (void)text;
        (void)control;
    }
    // The text of a field changed.
    virtual void textChanged(GXControl* control) { (void)control; }

protected:
    virtual void speak(const std::string& text) { (void)text; }
    // For a reader that posts the notification itself.
    void storeEnabled(bool enabled) { _enabled = enabled; }
    static void setClassEnabled(bool enabled);

private:
    bool _enabled = false;
    int32_t _speechRate = 0;
    bool _inRereadMode = false;
};

// Whether the shared screen reader is switched on; false while none is installed.
inline bool GXAXIsScreenReaderEnabled() {
    GXSayline* sayline = GXSayline::shared();
    return sayline && sayline->enabled();
}
