#pragma once

#include "ui/controllers/GXController.h"

// A screen that shows exactly one view control, filling it.
class GXViewController : public GXController {
public:
    GXControl* view() const { return _view.get(); }
    // The old view leaves; a new one becomes the only child.
    void setView(pf::Ref<GXControl> view);

    void layoutSubcontrols() override;
    void _handleWindowMaxBoundsChanged(pf::Notification* notification) override;

protected:
    ~GXViewController() override;

private:
    pf::Ref<GXControl> _view;
};
