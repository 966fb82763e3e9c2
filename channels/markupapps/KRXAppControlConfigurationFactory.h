#pragma once

#include "platform/base/Object.h"

class KRXCarouselConfiguration;
class KRXDocumentBannerConfiguration;
class KRXGridConfiguration;
class KRXHeaderConfiguration;
class KRXListItemLockupConfiguration;
class KRXLockupConfiguration;
class LKViewElement;

// The layout configurations of view elements. A configuration is made by the element asked
// about or its nearest ancestor that knows how, refined by every ancestor above that one, and
// kept on the element that made it, so later requests from it or any element below it get the
// same object. Main thread.
class KRXAppControlConfigurationFactory final : public pf::Object {
public:
    static pf::Ref<KRXAppControlConfigurationFactory> sharedInstance();

    // Each is null when neither the element nor an ancestor makes that kind of configuration.
    pf::Ref<KRXHeaderConfiguration> headerConfigurationForViewElement(const pf::Ref<LKViewElement>& element);
    // Computed afresh on every request.
    pf::Ref<KRXLockupConfiguration> lockupConfigurationForViewElement(const pf::Ref<LKViewElement>& element);
    pf::Ref<KRXListItemLockupConfiguration> listItemLockupConfigurationForViewElement(
        const pf::Ref<LKViewElement>& element);
    pf::Ref<KRXGridConfiguration> gridConfigurationForViewElement(const pf::Ref<LKViewElement>& element);
    pf::Ref<KRXCarouselConfiguration> carouselConfigurationForViewElement(const pf::Ref<LKViewElement>& element);
    pf::Ref<KRXDocumentBannerConfiguration> documentHeaderConfigurationForViewElement(
        const pf::Ref<LKViewElement>& element);

private:
    ~KRXAppControlConfigurationFactory() override = default;
};
