#pragma once

#include "ui/core/controls/GXControl.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class GXAlignmentAdjustingTextControl;
class GXHeaderControl;
class GXHorizontalDividerControl;
class GXImageControl;
class GXReflectionControl;
class GXTextControl;
class KRXImage;

namespace pf {
class AttributedString;
class Error;
}  // namespace pf

inline constexpr int32_t GXAlertTypeInfo = 0;
inline constexpr int32_t GXAlertTypeEmpty = 1;
inline constexpr int32_t GXAlertTypeError = 2;
inline constexpr int32_t GXAlertTypeMessage = 3;

// User-info keys of the errors that alert controls are made from.
inline constexpr const char* kGXAlertTypeErrorKey = "AlertType";
inline constexpr const char* GXErrorContinuationKey = "GXErrorContinuationKey";

// What an error control runs when it goes away, kept in an error's user info under
// GXErrorContinuationKey.
class GXErrorContinuation final : public pf::Object {
public:
    using Block = std::function<void(pf::Error& error)>;
    explicit GXErrorContinuation(Block block) : _block(std::move(block)) {}
    const Block& block() const { return _block; }

private:
    ~GXErrorContinuation() override = default;
    Block _block;
};

// A panel that tells the user of an error or a condition: a title, a primary and a secondary
// text and, by type, the error icon or a picture with its reflection. Screens embed it and
// dialogs post it. A type other than the four known ones is built like an error but not laid
// out.
class GXAlertControl : public GXControl {
public:
    GXAlertControl();
    explicit GXAlertControl(int32_t type);
    // Absent texts are left unset.
    GXAlertControl(int32_t type, const std::optional<std::string>& title,
                   const std::optional<std::string>& primaryText,
                   const std::optional<std::string>& secondaryText);

    // Always a plain alert control.
    static pf::Ref<GXAlertControl> alertOfType(int32_t type);
    static pf::Ref<GXAlertControl> alertOfTypeTitledPrimaryTextSecondaryText(
        int32_t type, const std::optional<std::string>& title,
        const std::optional<std::string>& primaryText,
        const std::optional<std::string>& secondaryText);
    // An error control of the error.
    static pf::Ref<GXAlertControl> alertForError(const pf::Error& error);

    int32_t type() const { return _type; }
    // Rebuilds the subcontrols for the type, keeping the texts and the image.
    void setType(int32_t type);

    void setTitle(const std::optional<std::string>& title);
    std::string title() const;
    void setPrimaryText(const std::optional<std::string>& text);
    void setPrimaryTextWithAttributes(const std::optional<std::string>& text, const pf::Value& attributes);
    void setAttributedPrimaryText(pf::Ref<pf::AttributedString> text);
    std::string primaryText() const;
    void setSecondaryText(const std::optional<std::string>& text);
    void setSecondaryTextWithAttributes(const std::optional<std::string>& text,
                                        const pf::Value& attributes);
    void setAttributedSecondaryText(pf::Ref<pf::AttributedString> text);
    std::string secondaryText() const;
    void setImage(pf::Ref<KRXImage> image);
    KRXImage* image() const;
    bool shouldShowDivider() const { return _shouldShowDivider; }
    void setShouldShowDivider(bool show) { _shouldShowDivider = show; }

    GXHeaderControl* header() const { return _header.get(); }
    GXTextControl* primaryTextControl() const { return _primary.get(); }
    GXTextControl* secondaryTextControl() const;
    GXImageControl* imageControl() const { return _image.get(); }
    GXReflectionControl* reflectionControl() const { return _reflection.get(); }
    GXHorizontalDividerControl* divider() const { return _divider.get(); }

    void layoutSubcontrols() override;
    void controlWasActivated() override;
    bool isAccessibilityElement() const override { return true; }
    std::string accessibilityLabel() const override;

    static pf::Value _primaryTextAttibutesForType(int32_t type);

protected:
    ~GXAlertControl() override;

private:
    std::vector<pf::Ref<GXControl>> _controlsForType(int32_t type);
    void layoutInfo();
    void layoutAlert();

    pf::Ref<GXHeaderControl> _header;
    pf::Ref<GXHorizontalDividerControl> _divider;
    int32_t _type = GXAlertTypeError;
    pf::Ref<GXTextControl> _primary;
    pf::Ref<GXAlignmentAdjustingTextControl> _secondary;
    pf::Ref<GXImageControl> _image;
    pf::Ref<GXReflectionControl> _reflection;
    bool _shouldShowDivider = false;
};

// An alert made from an error: its failure reason and recovery suggestion, the type its user
// info names (an error by default), and the continuation it carries run when the control goes.
class GXErrorControl final : public GXAlertControl {
public:
    explicit GXErrorControl(const pf::Error& error);

    pf::Error* error() const { return _error.get(); }
    void controlWasDeactivated() override;

private:
    ~GXErrorControl() override;

    pf::Ref<pf::Error> _error;
};

// The failure reason of the error, or the framework's "GenericError" text.
std::string GXAlertFailureReasonForError(const pf::Error& error);
// The recovery suggestion of the error, when it has one.
std::optional<std::string> GXAlertRecoverySuggestionForError(const pf::Error& error);
