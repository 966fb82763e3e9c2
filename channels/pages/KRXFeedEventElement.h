#pragma once

#include "channels/pages/KRXFeedElement.h"
#include "channels/pages/KRXFeedImageElement.h"
#include "media/model/KRXFeedEventElementInterface.h"
#include "platform/base/Date.h"

// One event, that is one chapter, of a live broadcast; it describes itself by its eventDescription.
class KRXFeedEventElement : public KRXFeedElement, public KRXFeedEventElementInterface {
    KRX_FEED_ELEMENT(KRXFeedEventElement, KRXFeedElement)

    const pf::Ref<KRXFeedImageElement>& image() const { return _image; }
    void setImage(pf::Ref<KRXFeedImageElement> value) { _image = std::move(value); }

    std::optional<pf::Date> startDate() const override { return _startDate; }
    std::optional<pf::Date> endDate() const override { return _endDate; }
    std::optional<std::string> title() const override { return _title; }
    std::optional<std::string> eventDescription() const override { return _eventDescription; }
    std::optional<std::string> imageURL() const override;
    std::string description() const override { return _eventDescription.value_or(""); }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;
    void appendChildElements(std::vector<pf::Ref<KRXFeedElement>>& children) const override;

private:
    std::optional<std::string> _title;
    std::optional<std::string> _eventDescription;
    pf::Ref<KRXFeedImageElement> _image;
    std::optional<pf::Date> _startDate;
    std::optional<pf::Date> _endDate;
};
