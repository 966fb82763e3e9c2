#pragma once

#include "ui/controllers/GXController.h"

#include <string>

class GXImageControl;
class GXTextControl;
class GXWaitSpinnerControl;

// Posted, with the screen as object, when Menu is pressed on a status screen that may be left;
// the screen stays, whoever listens decides.
inline constexpr const char* KRXSetupTextControllerSetupDidCancelNotification =
    "KRXSetupTextControllerSetupDidCancelNotification";

// A set-up status screen: a title over the product image, a line of information (with a spinner
// beside it while something runs) and a hint how to cancel. It never pops itself.
class KRXSetupTextController final : public GXController {
public:
    KRXSetupTextController(const std::string& title, const std::string& text, const std::string& cancelText);
    static pf::Ref<KRXSetupTextController> initWithTitle(const std::string& title, const std::string& text,
                                                         const std::string& cancelText);

    bool canBePopped() const { return _canBePopped; }
    // A screen that may not be left hides its cancel hint.
    void setCanBePopped(bool canBePopped);
    bool showSpinner() const { return _showSpinner; }
    void setShowSpinner(bool show);

    GXTextControl* titleControl() const { return _title.get(); }
    GXTextControl* informationPrompt() const { return _informationPrompt.get(); }
    GXTextControl* cancelPrompt() const { return _cancelPrompt.get(); }
    GXImageControl* imageControl() const { return _imageControl.get(); }
    GXWaitSpinnerControl* spinner() const { return _spinner.get(); }

    bool gxEventAction(GXEvent& event) override;
    void layoutSubcontrols() override;
    std::string accessibilityLabel() const override;

private:
    ~KRXSetupTextController() override;
    void setInformationAttributes();

    pf::Ref<GXTextControl> _title;
    pf::Ref<GXTextControl> _informationPrompt;
    pf::Ref<GXTextControl> _cancelPrompt;
    pf::Ref<GXImageControl> _imageControl;
    pf::Ref<GXWaitSpinnerControl> _spinner;
    std::string _informationText;
    bool _canBePopped = true;
    bool _showSpinner = false;
};
