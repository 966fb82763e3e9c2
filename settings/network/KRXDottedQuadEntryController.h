#pragma once

#include "settings/network/KRXIPv4AddressEntryControl.h"
#include "ui/controllers/GXController.h"

#include <optional>
#include <string>

class GXHeaderControl;
class GXTextControl;
class KRXDottedQuadEntryController;
class KRXImage;

// Told when one address has been entered; the screen stays until its caller takes it off.
class KRXDottedQuadEntryDelegate {
public:
    virtual void entryComplete(KRXDottedQuadEntryController& entry) = 0;

protected:
    ~KRXDottedQuadEntryDelegate() = default;
};

// The screen that asks for one dotted-quad address (an interface's address, mask, router or DNS
// server). "0.0.0.0" is handed on as empty text; any other address as it stands, checking it is
// the caller's business.
class KRXDottedQuadEntryController final : public GXController, public KRXIPv4AddressEntryDelegate {
public:
    KRXDottedQuadEntryController(const std::string& title, const std::string& prompt,
                                 const std::optional<std::string>& label, pf::IWeak<KRXDottedQuadEntryDelegate> delegate);
    static pf::Ref<KRXDottedQuadEntryController> initWithTitle(const std::string& title, const std::string& prompt,
                                                               const std::optional<std::string>& label,
                                                               pf::IWeak<KRXDottedQuadEntryDelegate> delegate);

    const std::string& dottedQuad() const { return _dottedQuad; }
    // The editor starts from it.
    void setDottedQuad(const std::string& address);
    void setIconHorizontalOffsetKerningFactor(pf::Ref<KRXImage> icon, float offset, float kerning);

    GXHeaderControl* header() const { return _header.get(); }
    GXTextControl* prompt() const { return _prompt.get(); }
    KRXIPv4AddressEntryControl* editor() const { return _editor.get(); }

    void textDidEndEditing(KRXIPv4AddressEntryControl& control) override;
    void layoutSubcontrols() override;
    std::string accessibilityLabel() const override;

private:
    ~KRXDottedQuadEntryController() override;

    pf::IWeak<KRXDottedQuadEntryDelegate> _delegate;
    pf::Ref<GXHeaderControl> _header;
    pf::Ref<KRXIPv4AddressEntryControl> _editor;
    pf::Ref<GXTextControl> _prompt;
    std::string _dottedQuad;
};
