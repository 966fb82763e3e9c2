#pragma once

#include "channels/markupapps/KRXAppControlFactory.h"

// The control factory of markup applications: decides whether the control that shows an
// element now is kept, updated in place or rebuilt, and has the element's builder do it.
// Main thread.
class KRXAppMarkupControlFactory final : public pf::Object, public KRXAppControlFactory {
public:
    static pf::Ref<KRXAppMarkupControlFactory> sharedInstance();

    pf::Ref<pf::Object> controlForElementUsingControlForceRefresh(const pf::Ref<LKViewElement>& element,
                                                                 const pf::Ref<pf::Object>& control,
                                                                 bool forceRefresh) override;
    pf::IRef<KRXAppViewController> toAppViewController(const pf::Ref<pf::Object>& control) override;

private:
    ~KRXAppMarkupControlFactory() override = default;
};

// Installs the shared factory as the one every markup document asks; the program does it once
// at start-up.
void KRXInstallMarkupControlFactory();
