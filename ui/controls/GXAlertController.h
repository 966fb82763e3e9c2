#pragma once

#include "ui/controllers/GXController.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class GXAlignmentAdjustingTextControl;
class GXHeaderControl;
class GXImageControl;
class GXTextControl;
class KRXImage;

namespace pf {
class Error;
}

// A full screen that tells the user of an error or a condition: a header, a primary, a
// secondary and a footer text and, for errors, the error icon. Menu takes it off its stack; an
// event hook may take events first.
class GXAlertController : public GXController {
public:
    using EventHook = std::function<bool(GXEvent& event)>;

    GXAlertController(int32_t type, const std::optional<std::string>& title,
                      const std::optional<std::string>& primaryText,
                      const std::optional<std::string>& secondaryText);

    static pf::Ref<GXAlertController> alertOfTypeTitledPrimaryTextSecondaryText(
        int32_t type, const std::optional<std::string>& title,
        const std::optional<std::string>& primaryText,
        const std::optional<std::string>& secondaryText);
    // An error screen with the failure reason (or "GenericError") and the recovery suggestion.
    static pf::Ref<GXAlertController> alertForError(const pf::Error& error);

    int32_t type() const { return _type; }
    int32_t alertType() const { return _type; }

    // Absent when the header shows no title.
    std::optional<std::string> title() const;
    void setTitle(const std::optional<std::string>& title);
    void setPrimaryText(const std::optional<std::string>& text);
    void setPrimaryTextWithAttributes(const std::optional<std::string>& text, const pf::Value& attributes);
    void setSecondaryText(const std::optional<std::string>& text);
    void setSecondaryTextWithAttributes(const std::optional<std::string>& text,
                                        const pf::Value& attributes);
    void setFooterText(const std::optional<std::string>& text);
    void setFooterTextWithAttributes(const std::optional<std::string>& text, const pf::Value& attributes);
    std::string primaryText() const;
    std::string secondaryText() const;
    std::string footerText() const;
    GXHeaderControl* header() const { return _header.get(); }
    GXTextControl* primaryTextControl() const { return _primary.get(); }
    GXTextControl* secondaryTextControl() const;
    GXTextControl* footerTextControl() const;
    GXImageControl* imageControl() const { return _image.get(); }

    // The delegate is kept alive with the screen; the hook answers whether it took the event.
    template <typename T>
    void setEventDelegateSelector(pf::Ref<T> delegate, bool (T::*selector)(GXEvent&)) {
        _eventDelegate = delegate;
        if (!delegate || !selector) {
            _eventSelector = nullptr;
            return;
        }
        T* target = delegate.get();
        _eventSelector = [target, selector](GXEvent& event) { return (target->*selector)(event); };
    }

    bool gxEventAction(GXEvent& event) override;
    void wasPushed() override;
    bool recreateOnReselect() override { return true; }
    void layoutSubcontrols() override;
    bool isAccessibilityElement() const override { return true; }
    std::string accessibilityLabel() const override;
    std::string axTitleText() const { return primaryText(); }
    std::string axSelectedItemText() const { return secondaryText(); }

protected:
    ~GXAlertController() override;
    static pf::Ref<KRXImage> _imageForType(int32_t type);

private:
    pf::Ref<pf::Object> _eventDelegate;
    EventHook _eventSelector;
    pf::Ref<GXHeaderControl> _header;
    int32_t _type;
    pf::Ref<GXTextControl> _primary;
    pf::Ref<GXAlignmentAdjustingTextControl> _secondary;
    pf::Ref<GXAlignmentAdjustingTextControl> _footer;
    pf::Ref<GXImageControl> _image;
};
