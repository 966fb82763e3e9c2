#pragma once

#include "ui/controllers/KRXAutoDismissable.h"
#include "ui/core/controls/GXControl.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class GXButtonControl;
class GXHeaderControl;
class GXPanelControl;
class GXScrollingTextBoxControl;

namespace pf {
class AttributedString;
}

// Document encodings a text dialog reads.
inline constexpr int64_t kGXTextEncodingUTF8 = 4;
inline constexpr int64_t kGXTextEncodingUnicode = 10;  // UTF-16, byte-order mark first

// The text of a document in the encoding: UTF-8 that must be well formed, or UTF-16 whose
// byte-order mark gives the byte order (big-endian without one). Absent for any other encoding
// and for text that does not decode.
std::optional<std::string> GXDecodeDocumentText(const uint8_t* bytes, size_t length, int64_t encoding);

// A full-screen dialog of long text: a title, a scrolling text box and up to three buttons,
// posted modally with one call that returns the chosen button's index.
class GXScrollingTextControl : public GXControl, public KRXAutoDismissable {
public:
    static constexpr size_t kMaximumButtons = 3;
    static constexpr size_t kMaximumDocumentBytes = 16 * 1024 * 1024;

    GXScrollingTextControl();

    static int32_t postControlAsDialogWithTitleText(const std::optional<std::string>& title,
                                                    const std::optional<std::string>& text);
    // −1 and nothing shown without a first button; −1 too after an automatic dismissal.
    static int32_t postControlAsDialogWithTitleTextFirstButtonSecondButtonThirdButtonDefaultFocusAllowAutodismissModalIdentifier(
        const std::optional<std::string>& title, const std::optional<std::string>& text,
        const std::optional<std::string>& firstButton, const std::optional<std::string>& secondButton,
        const std::optional<std::string>& thirdButton, int32_t defaultFocus, bool allowAutoDismiss,
        const std::optional<std::string>& modalIdentifier);
    static pf::Ref<GXScrollingTextControl> controlWithTitleTextFirstButtonSecondButtonThirdButtonDefaultFocus(
        const std::optional<std::string>& title, const std::optional<std::string>& text,
        const std::optional<std::string>& firstButton, const std::optional<std::string>& secondButton,
        const std::optional<std::string>& thirdButton, int32_t defaultFocus);
    static pf::Ref<GXScrollingTextControl> controlWithTitleDocumentPathFirstButtonSecondButtonThirdButtonDefaultFocus(
        const std::optional<std::string>& title, const std::string& documentPath,
        const std::optional<std::string>& firstButton, const std::optional<std::string>& secondButton,
        const std::optional<std::string>& thirdButton, int32_t defaultFocus);

    GXHeaderControl* header() const { return _header.get(); }
    GXScrollingTextBoxControl* textBox() const { return _textBox.get(); }
    GXPanelControl* buttonGrid() const { return _buttonGrid.get(); }
    const std::vector<pf::Ref<GXButtonControl>>& buttons() const { return _buttons; }

    void setTitle(const std::string& title);
    void setText(const std::optional<std::string>& text);
    void setAttributedString(pf::Ref<pf::AttributedString> text);
    pf::AttributedString* attributedString() const { return _attributedString.get(); }
    void setDocumentPath(const std::string& path);
    void setDocumentPathEncoding(const std::string& path, int64_t encoding);
    void addButtonWithTitleIsDefaultFocus(const std::string& title, bool isDefaultFocus);
    void setSelectionHandler(pf::IRef<GXSelectionHandler> handler) override;

    bool gxEventAction(GXEvent& event) override;
    void layoutSubcontrols() override;
    bool isAccessibilityElement() const override { return true; }
    std::string accessibilityLabel() const override;
    std::string accessibilityScreenContent() const;

    void setAllowAutoDismissWithResult(bool allow, int64_t result) override;
    bool autoDismiss() override;
    bool canceled() const { return _canceled; }
    void setCanceled(bool canceled) { _canceled = canceled; }
    void _setSelectedIndexWithControl(GXControl& button);
    int32_t _selectedIndex() const { return _selectedIndexValue; }
    void _setDialogIdentifier(std::string identifier) { _dialogIdentifierValue = std::move(identifier); }
    const std::string& _dialogIdentifier() const { return _dialogIdentifierValue; }

    static pf::Value _paragraphTextAttributes();

protected:
    ~GXScrollingTextControl() override;

private:
    pf::Ref<GXHeaderControl> _header;
    pf::Ref<GXScrollingTextBoxControl> _textBox;
    pf::Ref<GXPanelControl> _buttonGrid;
    std::vector<pf::Ref<GXButtonControl>> _buttons;
    pf::IRef<GXSelectionHandler> _handler;
    pf::Ref<pf::AttributedString> _attributedString;
    std::string _titleText;
    int32_t _selectedIndexValue = 0;
    std::string _dialogIdentifierValue;
    bool _allowAutoDismiss = false;
    int32_t _autoDismissIdx = 0;
    bool _canceled = false;
};

// Records the button chosen in a text dialog and dismisses the dialog.
class GXScrollingTextControlSelectionHandler final : public pf::Object, public GXSelectionHandler {
public:
    void setControl(GXScrollingTextControl* control) { _control = pf::Weak<GXScrollingTextControl>(control); }
    bool handleSelectionForControl(GXControl& button) override;

private:
    ~GXScrollingTextControlSelectionHandler() override = default;
    pf::Weak<GXScrollingTextControl> _control;
};
