#pragma once

#include "channels/pages/KRXFeedEventElement.h"
#include "channels/pages/KRXFeedRootElement.h"
#include "media/model/KRXFeedEventGroupElementInterface.h"
#include "platform/base/Date.h"
#include "platform/services/KRXXMLNode.h"

// The root of an event-group document: the chapters of a live broadcast. It keeps its XML.
class KRXFeedEventGroupElement : public KRXFeedRootElement,
                                 public KRXFeedEventGroupElementInterface {
    KRX_FEED_ELEMENT(KRXFeedEventGroupElement, KRXFeedRootElement)

    const pf::Ref<KRXXMLElement>& xml() const { return _xml; }
    bool beginPlaybackAtStartDate() const { return _beginPlaybackAtStartDate; }
    void setBeginPlaybackAtStartDate(bool value) { _beginPlaybackAtStartDate = value; }
    const std::vector<pf::Ref<KRXFeedEventElement>>& eventElements() const {
        return _eventElements;
    }
    void setEventElements(std::vector<pf::Ref<KRXFeedEventElement>> value) {
        _eventElements = std::move(value);
    }

    std::optional<std::string> title() const override { return _title; }
    int32_t refreshIntervalSec() const override { return _refreshIntervalSec; }
    std::optional<pf::Date> startDate() const override { return _startDate; }
    bool showChapterMarkers() const override { return _showChapterMarkers; }
    bool showDescriptionOnChapterSkip() const override { return _showDescriptionOnChapterSkip; }
    std::vector<pf::IRef<KRXFeedEventElementInterface>> events() const override;
    pf::Ref<pf::Object> ownerDocumentObject() const override;

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;
    void appendChildElements(std::vector<pf::Ref<KRXFeedElement>>& children) const override;

private:
    pf::Ref<KRXXMLElement> _xml;
    std::optional<std::string> _title;
    int32_t _refreshIntervalSec = 0;
    std::optional<pf::Date> _startDate;
    bool _beginPlaybackAtStartDate = false;
    std::vector<pf::Ref<KRXFeedEventElement>> _eventElements;
    bool _showChapterMarkers = true;
    bool _showDescriptionOnChapterSkip = true;
};
