#pragma once

#include "settings/parental/GXPasscodeEntryControl.h"
#include "ui/controllers/GXController.h"

#include <optional>
#include <string>

class GXHeaderControl;
class GXTextControl;
class KRXImage;

// The passcode screen: enter (mode 0) checks the passcode through the manager's counted check;
// set (mode 1) takes a new one and hands over to the confirm step, which stores it and hands over
// to the result screen. The screens of one flow carry the caller's user info and name the screen
// the caller pushed as the notifications' object; a flow ends with one success
// (GXPasscodeSuccessfullyEnteredNotification) or one cancel (GXPasscodeEntryCanceledNotification),
// and handing over within it posts nothing. Screens replace or remove themselves where they stand.
class GXParentalControlsPasscodeController final : public GXController, public GXPasscodeEntryControlDelegate {
public:
    static constexpr int32_t kModeEnter = 0;
    static constexpr int32_t kModeSet = 1;

    GXParentalControlsPasscodeController(const std::string& title, const std::string& prompt, int32_t mode,
                                         pf::Ref<GXController> guarding, bool hideDigits);
    static pf::Ref<GXParentalControlsPasscodeController> passcodeEntryControllerGuardingHideDigits(
        pf::Ref<GXController> guarding, bool hideDigits);
    // Installs the maker other screens reach through GXParentalControlsPasscodeControllerInterface.
    static void installMaker();

    void setPasscodeToConfirm(std::optional<std::string> passcode) { _passcodeToConfirm = std::move(passcode); }
    const pf::Value& userInfo() const { return _userInfo; }
    void setUserInfo(pf::Value userInfo) { _userInfo = std::move(userInfo); }
    void setIconHorizontalOffsetKerningFactor(pf::Ref<KRXImage> icon, float offset, float kerning);
    void setIconScaleFactor(float factor);

    GXHeaderControl* header() const { return _header.get(); }
    GXTextControl* prompt() const { return _prompt.get(); }
    GXPasscodeEntryControl* editor() const { return _editor.get(); }
    int32_t mode() const { return _mode; }

    void layoutSubcontrols() override;
    void textDidEndEditing(GXPasscodeEntryControl& control) override;
    void wasPopped() override;
    std::string accessibilityLabel() const override;

    // The flow this screen belongs to: the screen its caller pushed, and whether an outcome was
    // posted or the screen handed over to the next one.
    struct Flow {
        pf::Ref<pf::Object> origin;  // null: this screen is the origin
        pf::Value userInfo;
    };
    void joinFlow(Flow flow);

private:
    ~GXParentalControlsPasscodeController() override;

    void enterStep();
    void setStep();
    void confirmStep();
    void showWrongPasscode(const std::string& promptKey, std::optional<int64_t> minutes);
    void setPromptText(const std::string& text);
    void handOver(pf::Ref<GXController> next);
    void leaveStack();
    void post(const char* name);
    Flow flowForNext() const;

    pf::Ref<GXController> _guardedController;
    pf::Ref<GXHeaderControl> _header;
    pf::Ref<GXTextControl> _prompt;
    pf::Ref<GXPasscodeEntryControl> _editor;
    int32_t _mode;
    std::optional<std::string> _passcodeToConfirm;
    pf::Value _userInfo;
    pf::Ref<pf::Object> _origin;
    bool _succeeded = false;
    bool _handedOver = false;
};
