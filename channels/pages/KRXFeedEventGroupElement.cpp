#include "channels/pages/KRXFeedDocument.h"
#include "channels/pages/KRXFeedEventElement.h"
#include "channels/pages/KRXFeedEventGroupElement.h"
#include "channels/pages/KRXFeedFieldText.h"
#include "channels/pages/KRXFeedReading.h"
#include "platform/services/KRXXMLNode.h"

void KRXFeedEventGroupElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedRootElement::readXMLElement(element);
    _xml = pf::Ref<KRXXMLElement>(const_cast<KRXXMLElement*>(&element));
    _title = textOfChild(element, "title");
    _refreshIntervalSec = KRXFeedInt32Value(textOfChild(element, "refreshInterval"));
    if (auto start = element.childElementByName("startDate")) {
        _startDate = KRXFeedDateValue(start->textContent());
        _beginPlaybackAtStartDate =
            KRXFeedBoolValue(start->attributeValueForName("beginPlaybackAtStartDate"));
    }
    for (const auto& child : element.childElementsByName("event"))
        if (auto event = pf::dynamicCast<KRXFeedEventElement>(elementForChild(*child)))
            _eventElements.push_back(std::move(event));
    if (auto markers = element.attributeValueForName("showChapterMarkers"))
        _showChapterMarkers = KRXFeedBoolValue(markers);
    if (auto skip = element.attributeValueForName("showDescriptionOnChapterSkip"))
        _showDescriptionOnChapterSkip = KRXFeedBoolValue(skip);
}

std::vector<pf::IRef<KRXFeedEventElementInterface>> KRXFeedEventGroupElement::events() const {
    return {_eventElements.begin(), _eventElements.end()};
}

pf::Ref<pf::Object> KRXFeedEventGroupElement::ownerDocumentObject() const {
    return ownerDocument();
}

void KRXFeedEventGroupElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedRootElement::appendOwnFields(fields);
    fields.emplace_back("xml", KRXFeedFieldText(_xml));
    fields.emplace_back("title", KRXFeedFieldText(_title));
    fields.emplace_back("refreshIntervalSec", KRXFeedFieldText(_refreshIntervalSec));
    fields.emplace_back("startDate", KRXFeedFieldText(_startDate));
    fields.emplace_back("beginPlaybackAtStartDate", KRXFeedFieldText(_beginPlaybackAtStartDate));
    fields.emplace_back("eventElements", KRXFeedFieldText(_eventElements));
    fields.emplace_back("showChapterMarkers", KRXFeedFieldText(_showChapterMarkers));
    fields.emplace_back("showDescriptionOnChapterSkip",
                        KRXFeedFieldText(_showDescriptionOnChapterSkip));
}

void KRXFeedEventGroupElement::appendChildElements(
    std::vector<pf::Ref<KRXFeedElement>>& children) const {
    KRXFeedRootElement::appendChildElements(children);
    KRXFeedAppendChildren(children, _eventElements);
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

void KRXFeedEventElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedElement::appendOwnFields(fields);
    fields.emplace_back("title", KRXFeedFieldText(_title));
    fields.emplace_back("eventDescription", KRXFeedFieldText(_eventDescription));
    fields.emplace_back("image", KRXFeedFieldText(_image));
    fields.emplace_back("startDate", KRXFeedFieldText(_startDate));
    fields.emplace_back("endDate", KRXFeedFieldText(_endDate));
}

void KRXFeedEventElement::appendChildElements(
    std::vector<pf::Ref<KRXFeedElement>>& children) const {
    KRXFeedElement::appendChildElements(children);
    KRXFeedAppendChildren(children, _image);
}
