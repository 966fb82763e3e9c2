#pragma once

#include "channels/script/KRXAddSiteEntry.h"
#include "ui/controllers/GXViewController.h"
#include "ui/textentry/GXTextField.h"

#include <string>

class GXTextEntryController;
class GXWaitPromptControl;
namespace pf {
class Timer;
}

// Adds a site, or edits one: asks for the URL of its vendor bag, then its name, then fetches
// the bag and stores the site only when the bag is trusted for this box. A failed check says so
// and starts again at the URL. Steps: 0 before the URL prompt, 1 at it, 2 at the name prompt,
// 3 verifying. Main thread.
class VQInternetTextEntryDialog final : public GXViewController, public GXTextFieldDelegate {
public:
    // Adding a site.
    VQInternetTextEntryDialog();
    // Editing `site`.
    explicit VQInternetTextEntryDialog(pf::Ref<KRXAddSiteEntry> site);
    static pf::Ref<VQInternetTextEntryDialog> initWithExistingSiteInfo(pf::Ref<KRXAddSiteEntry> site);
    static pf::Ref<VQInternetTextEntryDialog> editAddSite(pf::Ref<KRXAddSiteEntry> site);

    GXTextEntryController* textEntryControl() const { return _textEntryControl.get(); }
    const std::string& URLString() const { return _URLString; }
    const std::string& name() const { return _name; }
    bool verified() const { return _verified; }
    int32_t currentStep() const { return _currentStep; }
    KRXAddSiteEntry* currentSiteEntry() const { return _currentSiteEntry.get(); }
    GXWaitPromptControl* spinner() const { return _spinner.get(); }

    // GXTextFieldDelegate
    void textDidEndEditing(GXTextFieldControl& field) override;
    void textDidChange(GXTextFieldControl& field) override;

    void _showNextPrompt();
    void _setURLTextEntryOptions();
    void _setNameTextEntryOptions();
    void _verifySiteInfo();
    void _spinnerTimerHandler(pf::Timer* timer);
    void _showVerificationAlert();
    void _addSiteAndPop();

private:
    ~VQInternetTextEntryDialog() override;
    void setUp();

    pf::Ref<GXTextEntryController> _textEntryControl;
    std::string _URLString;
    std::string _name;
    bool _verified = false;
    int32_t _currentStep = 0;
    const pf::Ref<KRXAddSiteEntry> _currentSiteEntry;
    pf::Weak<pf::Timer> _spinnerTimer;
    pf::Ref<GXWaitPromptControl> _spinner;
};
