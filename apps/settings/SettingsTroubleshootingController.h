#pragma once

#include "ui/controllers/GXController.h"

class GXHeaderControl;
class GXImageControl;
class GXTextControl;

// A page of four bulleted hints for a box that has trouble with its network, over a done
// button; Select (or Play/Pause) and Menu leave it. The screen reader reads the header and the
// hints as one. Main thread.
class SettingsTroubleshootingController : public GXController {
public:
    SettingsTroubleshootingController();

    GXHeaderControl* headerControl() const { return _headerControl.get(); }
    // The hints and their bullets, 1 to 4 (top to bottom); null outside.
    GXTextControl* textControl(int index) const;
    GXTextControl* bulletControl(int index) const;
    GXImageControl* doneButtonImageControl() const { return _doneButtonImageControl.get(); }
    GXTextControl* doneButtonTextControl() const { return _doneButtonTextControl.get(); }

    bool gxEventAction(GXEvent& event) override;
    void layoutSubcontrols() override;

    bool isAccessibilityElement() const override { return true; }
    std::string accessibilityLabel() const override;

protected:
    ~SettingsTroubleshootingController() override;

private:
    static constexpr int kHintCount = 4;

    pf::Ref<GXHeaderControl> _headerControl;
    pf::Ref<GXTextControl> _textControls[kHintCount];
    pf::Ref<GXTextControl> _bulletControls[kHintCount];
    pf::Ref<GXImageControl> _doneButtonImageControl;
    pf::Ref<GXTextControl> _doneButtonTextControl;
};
