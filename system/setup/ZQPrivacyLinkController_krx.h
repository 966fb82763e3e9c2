#pragma once

#include "system/setup/ZQPrivacyLinkController.h"

class ZQPrivacyLinkView;

// This box's privacy link: the caption and a button with the flow's icon, as a ZQPrivacyLinkView
// that is also the controller's view.
class ZQPrivacyLinkController_krx final : public ZQPrivacyLinkController {
public:
    // None unless the bundle is given and has a privacy flow.
    static pf::Ref<ZQPrivacyLinkController_krx> initWithPrivacyBundle(pf::Ref<ZQBundle> bundle);
    // Not available here: logs and answers none.
    static pf::Ref<ZQPrivacyLinkController_krx> initWithBundleIdentifiers(const std::vector<std::string>& identifiers);

    explicit ZQPrivacyLinkController_krx(pf::Ref<ZQBundle> bundle);

    // Made on first use.
    ZQPrivacyLinkView* linkView();
    void setLinkView(pf::Ref<ZQPrivacyLinkView> view);
    void loadView();

private:
    ~ZQPrivacyLinkController_krx() override;
    pf::Ref<ZQPrivacyLinkView> _linkView;
};
