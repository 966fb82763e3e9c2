#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "ui/widgets/KRXCarouselViewDataSource.h"
#include "ui/widgets/KRXCarouselViewDelegate.h"

#include <mutex>
#include <string>

class GXMerchant;
class KRXFeedElement;

// Serves a showcase carousel of a channel page, from a showcase element or a page dictionary:
// each item's control is asked of the control factory, and focusing an item runs the element's
// onItemFocused script. Main thread, but for the merchant, which may be set from anywhere.
class KRXFeedCarouselDataSource final : public pf::Object,
                                        public KRXCarouselViewDataSource,
                                        public KRXCarouselViewDelegate {
public:
    KRXFeedCarouselDataSource(pf::Value data, std::string templateName);
    KRXFeedCarouselDataSource(pf::Ref<KRXFeedElement> element, std::string templateName);

    const pf::Value& data() const { return _data; }
    const pf::Ref<KRXFeedElement>& feedElement() const { return _feedElement; }
    const std::string& templateName() const { return _templateName; }
    pf::Ref<GXMerchant> merchant() const;
    void setMerchant(pf::Ref<GXMerchant> merchant);

    uint32_t numberOfItemsForCarouselView(KRXCarouselView& carousel) override;
    // What the factory makes of the item; null when it makes nothing.
    pf::Ref<GXControl> carouselViewItemAtIndex(KRXCarouselView& carousel, uint32_t index) override;
    // Left empty on the box: the feed always wants to hear of a focus: its own callback below answers it.
    bool answersDidFocusItemAtIndex() const override { return true; }
    void carouselViewDidFocusItemAtIndex(KRXCarouselView& carousel, int32_t index) override;

private:
    ~KRXFeedCarouselDataSource() override = default;

    pf::Value _data;
    pf::Ref<KRXFeedElement> _feedElement;
    const std::string _templateName;
    mutable std::mutex _merchantLock;
    pf::Ref<GXMerchant> _merchant;
};
