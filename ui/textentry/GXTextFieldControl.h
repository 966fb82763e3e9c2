#pragma once

#include "ui/core/controls/GXControl.h"
#include "ui/textentry/GXTextField.h"

class GXMarqueeTextControl;
namespace pf {
class Timer;
}

// The single-line field that shows what the user types: the clear text, shown as it stands or as
// bullets with the last typed character briefly in clear, a blinking cursor after the text, an
// optional length limit, and the key events that change it. A new text is shown at the next draw.
class GXTextFieldControl : public GXControl, public GXTextField {
public:
    GXTextFieldControl();

    std::string stringValue() const override { return _clearString; }
    void setString(const std::string& string) override;
    void setDisplayString(const std::string& string);
    bool useSecureText() const { return _useSecureText; }
    void setUseSecureText(bool secure);
    bool showCursor() const { return _showCursor; }
    void setShowCursor(bool show);
    int32_t textLengthLimit() const { return _textLengthLimit; }
    void setTextLengthLimit(int32_t limit) { _textLengthLimit = limit < 1 ? -1 : limit; }
    const pf::Value& textAttributes() const { return _savedAttributes; }
    void setTextAttributes(const pf::Value& attributes);
    pf::IRef<GXTextFieldDelegate> delegate() const { return _delegate.strongRef(); }
    void setDelegate(pf::IWeak<GXTextFieldDelegate> delegate) { _delegate = std::move(delegate); }
    pf::IRef<GXTextFieldCharacterInputDelegate> characterDelegate() const { return _characterDelegate.strongRef(); }
    void setCharacterDelegate(pf::IWeak<GXTextFieldCharacterInputDelegate> delegate) {
        _characterDelegate = std::move(delegate);
    }
    GXMarqueeTextControl* displayString() const { return _displayString.get(); }

    pf::Size sizeThatFits(pf::Size proposed) const override;
    bool needsScrollingInBounds(const pf::Rect& rect);
    float maxScrollPosition() const;
    void setScrollPosition(float position);

    bool gxEventAction(GXEvent& event) override { return GXControl::gxEventAction(event); }
    bool gxKeyEvent(GXEvent& event) override;
    void controlWasActivated() override;
    void controlWasDeactivated() override;
    bool drawsContent() const override { return true; }
    void drawRect(const pf::Rect& rect, pf::GraphicsContext& context) override;

    // The cursor bar as the last draw placed it, and whether it was drawn opaque.
    pf::Rect cursorFrame() const;
    bool lastDrawnCursorOpaque() const { return _lastDrawnCursorOpaque; }
    bool isObscureTimerRunning() const { return _textObscureTimer != nullptr; }

    std::string accessibilityValue() const override;
    std::vector<std::string> accessibilityTraitsList() const override;
    std::string description() const override;

protected:
    ~GXTextFieldControl() override;

private:
    std::string _secureTextFromClearText() const;
    void applyDisplayText();
    void startObscureTimer();
    void obscureTimerFired();
    void startBlinkTimer();
    void stopBlinkTimer();
    void tellTextChanged();

    pf::IWeak<GXTextFieldDelegate> _delegate;
    pf::IWeak<GXTextFieldCharacterInputDelegate> _characterDelegate;
    pf::Ref<GXMarqueeTextControl> _displayString;
    std::string _clearString;
    pf::Value _savedAttributes;
    bool _useSecureText = false;
    bool _processingDeleteChar = false;
    bool _showCursor = false;
    int32_t _textLengthLimit = -1;
    pf::Ref<pf::Timer> _textObscureTimer;
    bool _drawCursorSymbolNow = false;
    bool _lastDrawnCursorOpaque = false;
    std::optional<std::string> _displayStringToSet;
    pf::Ref<pf::Timer> _enhancedCursorBlinkTimer;
};
