#include "channels/pages/KRXFeedDocument.h"
#include "channels/pages/KRXFeedEventElement.h"
#include "channels/pages/KRXFeedEventGroupElement.h"
#include "channels/pages/KRXFeedReading.h"
#include "platform/services/KRXXMLNode.h"

void KRXFeedEventGroupElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedRootElement::readXMLElement(element);
    _xml = pf::Ref<KRXXMLElement>(const_cast<KRXXMLElement*>(&element));
    _title = textOfChild(element, "title");
    _refreshIntervalSec = KRXFeedInt32Value(textOfChild(element, "refreshInterval"));
    if (auto start = element.childElementByName("startDate")) {
        _startDate = KRXFeedDateValue(start->textContent());
        _beginPlaybackAtStartDate = KRXFeedBoolValue(start->attributeValueForName("beginPlaybackAtStartDate"));
    }
    for (const auto& child : element.childElementsByName("event"))
        if (auto event = pf::dynamicCast<KRXFeedEventElement>(elementForChild(*child))) _eventElements.push_back(std::move(event));
    if (auto markers = element.attributeValueForName("showChapterMarkers")) _showChapterMarkers = KRXFeedBoolValue(markers);
    if (auto skip = element.attributeValueForName("showDescriptionOnChapterSkip"))
        _showDescriptionOnChapterSkip = KRXFeedBoolValue(skip);
}

std::vector<pf::IRef<KRXFeedEventElementInterface>> KRXFeedEventGroupElement::events() const {
    return {_eventElements.begin(), _eventElements.end()};
}

pf::Ref<pf::Object> KRXFeedEventGroupElement::ownerDocumentObject() const {
    return ownerDocument();
}

void KRXFeedEventElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    _title = textOfChild(element, "title");
    _eventDescription = textOfChild(element, "description");
    _image = childElementAs<KRXFeedImageElement>(element, "image");
    _startDate = KRXFeedDateValue(textOfChild(element, "start"));
    _endDate = KRXFeedDateValue(textOfChild(element, "end"));
}

std::optional<std::string> KRXFeedEventElement::imageURL() const {
    return _image ? _image->url() : std::nullopt;
}
