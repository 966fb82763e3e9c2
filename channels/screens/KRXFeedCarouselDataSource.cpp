/*
 * Answers a carousel's questions about count, item control and focus from one of two sources fixed
 * at construction. A non-null element wins; otherwise the dictionary's items array is read.
 * Controls for dictionary items are made with the stored merchant, so setMerchant should come
 * before the carousel asks for them.
 */
#include "channels/screens/KRXFeedCarouselDataSource.h"

#include "channels/pages/KRXFeedShowcaseElement.h"
#include "channels/screens/KRXFeedControlFactory.h"
#include "channels/screens/KRXFeedDataSource.h"
#include "merchants/GXMerchant.h"
#include "ui/core/controls/GXControl.h"

namespace {
// itemsOf returns a reference, so the empty case needs a vector that outlives the call.
const std::vector<pf::Ref<KRXFeedElement>>& noItems() {
    static const std::vector<pf::Ref<KRXFeedElement>> none;
    return none;
}
const std::vector<pf::Ref<KRXFeedElement>>& itemsOf(const pf::Ref<KRXFeedElement>& element) {
    auto* showcase = dynamic_cast<KRXFeedShowcaseElement*>(element.get());
    return showcase ? showcase->items() : noItems();
}
}  // namespace

KRXFeedCarouselDataSource::KRXFeedCarouselDataSource(pf::Value data, std::string templateName)
    : _data(std::move(data)), _templateName(std::move(templateName)) {}

KRXFeedCarouselDataSource::KRXFeedCarouselDataSource(pf::Ref<KRXFeedElement> element, std::string templateName)
    : _feedElement(std::move(element)), _templateName(std::move(templateName)) {}

pf::Ref<GXMerchant> KRXFeedCarouselDataSource::merchant() const {
    // The reference is copied under the lock, so a setMerchant on another thread cannot change the
    // field halfway through the copy.
    std::lock_guard<std::mutex> lock(_merchantLock);
    return _merchant;
}

void KRXFeedCarouselDataSource::setMerchant(pf::Ref<GXMerchant> merchant) {
    std::lock_guard<std::mutex> lock(_merchantLock);
    _merchant = std::move(merchant);
}

uint32_t KRXFeedCarouselDataSource::numberOfItemsForCarouselView(KRXCarouselView&) {
    if (_feedElement) return uint32_t(itemsOf(_feedElement).size());
    const pf::Value& items = _data["items"];
    return items.isArray() ? uint32_t(items.count()) : 0;
}

pf::Ref<GXControl> KRXFeedCarouselDataSource::carouselViewItemAtIndex(KRXCarouselView&, uint32_t index) {
    if (_feedElement) {
        const std::vector<pf::Ref<KRXFeedElement>>& items = itemsOf(_feedElement);
        // An index equal to the size is already out of range: with 3 items, 0 to 2 are served and
        // 3 gives null.
        if (index >= items.size()) return nullptr;
        return KRXFeedControlFactory::controlForFeedElementTemplateName(*items[index], _templateName);
    }
    const pf::Value& items = _data["items"];
    if (!items.isArray() || index >= items.count()) return nullptr;
    return KRXFeedControlFactory::controlForDictionaryMerchantTemplateName(items[index], merchant(), _templateName);
}

void KRXFeedCarouselDataSource::carouselViewDidFocusItemAtIndex(KRXCarouselView&, int32_t index) {
    auto* showcase = dynamic_cast<KRXFeedShowcaseElement*>(_feedElement.get());
    // With a dictionary source _feedElement is null, so the cast gives null and the focus is
    // ignored.
    if (!showcase || !showcase->onItemFocused()) return;
    KRXFeedRunItemFocusedScript(showcase, *showcase->onItemFocused(), pf::Value::array({pf::Value(index)}));
}
