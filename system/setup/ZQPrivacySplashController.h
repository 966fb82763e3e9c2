#pragma once

#include "ui/controllers/GXViewController.h"

class GXScrollingTextControl;
class ZQPrivacyFlow;

// The whole privacy text of one flow in a scrolling text box with an OK button, which takes the
// screen away. Menu does not: the text is read to its end or acknowledged. Main thread.
class ZQPrivacySplashController final : public GXViewController {
public:
    // Null when there is no flow or it is not for this platform.
    static pf::Ref<ZQPrivacySplashController> initWithFlow(pf::Ref<ZQPrivacyFlow> flow);
    explicit ZQPrivacySplashController(pf::Ref<ZQPrivacyFlow> flow);

    ZQPrivacyFlow* flow() const { return _flow.get(); }
    GXScrollingTextControl* textControl() const;

    void wasPushed() override;
    bool gxEventAction(GXEvent& event) override;

    void _initializeFromBundle();

private:
    ~ZQPrivacySplashController() override;

    pf::Ref<ZQPrivacyFlow> _flow;
};
