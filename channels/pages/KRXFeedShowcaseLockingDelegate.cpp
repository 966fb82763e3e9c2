#include "channels/pages/KRXFeedShowcaseLockingDelegate.h"

#include "ui/widgets/KRXCarouselView.h"

KRXFeedShowcaseLockingDelegate::KRXFeedShowcaseLockingDelegate(KRXCarouselView& carousel, int32_t lockingIndex)
    : _carouselView(&carousel), _lockingIndex(lockingIndex), _selectedIndex(carousel.selectedIndex()) {
    carousel.setAutoAnimates(_selectedIndex != _lockingIndex);
    carousel.bindSelectedIndexBindingToObjectWithKeyPathOptions(*this, "selectedIndex", pf::Value());
}

pf::Ref<KRXFeedShowcaseLockingDelegate> KRXFeedShowcaseLockingDelegate::initWithShocaseCarouselViewLockingAtIndex(
    KRXCarouselView& carousel, int32_t lockingIndex) {
    return pf::make<KRXFeedShowcaseLockingDelegate>(carousel, lockingIndex);
}

pf::Ref<KRXCarouselView> KRXFeedShowcaseLockingDelegate::carouselView() const { return _carouselView.strongRef(); }

void KRXFeedShowcaseLockingDelegate::setSelectedIndex(int32_t index) {
    if (index != _selectedIndex) {
        willChangeValueForKey("selectedIndex");
        _selectedIndex = index;
        didChangeValueForKey("selectedIndex");
    }
    if (auto carousel = _carouselView.strongRef()) carousel->setAutoAnimates(index != _lockingIndex);
}

pf::Value KRXFeedShowcaseLockingDelegate::valueForKey(const std::string& key) const {
    if (key == "selectedIndex") return pf::Value(int64_t(_selectedIndex));
    return pf::KeyValueObserving::valueForKey(key);
}

void KRXFeedShowcaseLockingDelegate::setValueForKey(const pf::Value& value, const std::string& key) {
    if (key == "selectedIndex") {
        setSelectedIndex(int32_t(value.intValue()));
        return;
    }
    pf::KeyValueObserving::setValueForKey(value, key);
}
