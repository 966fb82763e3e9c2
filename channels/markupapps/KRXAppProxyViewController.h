#pragma once

#include "channels/markupapps/KRXAppViewController.h"

// Lets a bare control stand where a template screen is expected: it shows the control, brings
// no background audio of its own and has nothing to load.
class KRXAppProxyViewController final : public pf::Object, public KRXAppViewController {
public:
    explicit KRXAppProxyViewController(pf::Ref<GXControl> view);

    const pf::Ref<GXControl>& proxyView() const { return _proxyView; }
    pf::Ref<GXControl> view() override;
    pf::Ref<pf::Object> backgroundAudio() override;
    void loadWithCompletion(std::function<void()> completion) override;
    KRXAppDocumentController* parentController() const override;
    void setParentController(KRXAppDocumentController* controller) override;

private:
    ~KRXAppProxyViewController() override;

    pf::Weak<KRXAppDocumentController> _parentController;
    const pf::Ref<GXControl> _proxyView;
};
