#pragma once

#include "channels/screens/KRXFeedController.h"

class GXResumeMenuControl;

// The screen of a page of options ("optionList" element or page dictionary), shown as a resume
// menu. A page with a single option may ask for it to be taken at once; a dictionary page leaves
// the stack once one of its options acted, an element page stays. Main thread.
class KRXOptionListController final : public KRXFeedController {
public:
    explicit KRXOptionListController(const pf::Ref<KRXFeedRootElement>& element);
    explicit KRXOptionListController(const pf::Value& dictionary);

    GXResumeMenuControl* menu() const { return _menu.get(); }
    bool eventHandled() const { return _eventHandled; }
    bool shouldDismissAfterEvent() const { return _shouldDismissAfterEvent; }

    bool gxEventAction(GXEvent& event) override;
    void controlWasActivated() override;
    void controlWasDeactivated() override;

protected:
    ~KRXOptionListController() override;

private:
    void finishWithControls(std::vector<pf::Ref<GXControl>> controls, bool autoSelectSingleItem);
    void dismissIfDone();

    bool _eventHandled = false;
    bool _shouldDismissAfterEvent = false;
    pf::Ref<GXResumeMenuControl> _menu;
};
