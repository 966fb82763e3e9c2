#pragma once

#include "platform/base/Object.h"

#include <cstdint>
#include <string>

class GXControl;

// Posted (object: the reader) when the screen reader is switched on or off.
inline constexpr const char* SaylineEnabledNotification = "SaylineEnabledNotification";

// The screen reader as other parts of the shell reach it: texts handed to it are spoken only
// while the reader is on. The speech itself belongs to the reader installed with setShared.
class GXSayline : public pf::Object {
public:
    static GXSayline* shared();
    static void setShared(pf::Ref<GXSayline> sayline);

    bool enabled() const { return _enabled; }
    void setEnabled(bool enabled);
    // How fast the reader speaks, as the accessibility settings' level (1 slowest to 5); 0 until
    // they set it.
    int32_t speechRate() const { return _speechRate; }
    void setSpeechRate(int32_t rate) { _speechRate = rate; }
    // Whether the user holds the press that has the reader read the screen again.
    bool inRereadMode() const { return _inRereadMode; }
    void setInRereadMode(bool reread) { _inRereadMode = reread; }
    // Whether the reader is speaking now.
    virtual bool isSpeaking() const { return false; }
    void speakString(const std::string& text) {
        if (_enabled && !text.empty()) speak(text);
    }

    // A field's first text, which is not to be announced as an edit.
    virtual void setInitialTextForControl(const std::string& text, GXControl* control) {
        (void)text;
        (void)control;
    }
    // The text of a field changed.
    virtual void textChanged(GXControl* control) { (void)control; }

protected:
    virtual void speak(const std::string& text) { (void)text; }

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
