#pragma once

#include "platform/base/Object.h"
#include "platform/foundation/KeyValueObserving.h"

#include <cstdint>

class KRXCarouselView;

// Stops a showcase carousel's automatic advance while it shows the locking item, and lets it
// resume once the user moves elsewhere. The carousel writes every new selection into
// "selectedIndex" through its binding.
class KRXFeedShowcaseLockingDelegate final : public pf::Object, public pf::KeyValueObserving {
public:
    KRXFeedShowcaseLockingDelegate(KRXCarouselView& carousel, int32_t lockingIndex);
    static pf::Ref<KRXFeedShowcaseLockingDelegate> initWithShocaseCarouselViewLockingAtIndex(KRXCarouselView& carousel,
                                                                                           int32_t lockingIndex);

    pf::Ref<KRXCarouselView> carouselView() const;
    int32_t lockingIndex() const { return _lockingIndex; }
    int32_t selectedIndex() const { return _selectedIndex; }
    void setSelectedIndex(int32_t index);

    pf::Value valueForKey(const std::string& key) const override;
    void setValueForKey(const pf::Value& value, const std::string& key) override;

private:
    ~KRXFeedShowcaseLockingDelegate() override = default;

    pf::Weak<KRXCarouselView> _carouselView;
    const int32_t _lockingIndex;
    int32_t _selectedIndex;
};
