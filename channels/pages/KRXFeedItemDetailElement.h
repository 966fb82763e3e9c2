#pragma once

#include "channels/pages/KRXFeedDividerElement.h"
#include "channels/pages/KRXFeedGenericCollectionElement.h"
#include "channels/pages/KRXFeedImageElement.h"
#include "channels/pages/KRXFeedLabeledListElement.h"
#include "channels/pages/KRXFeedRatingElement.h"
#include "channels/pages/KRXFeedRootElement.h"
#include "channels/pages/KRXFeedShelfElement.h"
#include "channels/pages/KRXFeedTableElement.h"

// The page "itemDetail".
class KRXFeedItemDetailElement : public KRXFeedRootElement {
    KRX_FEED_ELEMENT(KRXFeedItemDetailElement, KRXFeedRootElement)

    const std::optional<std::string>& title() const { return _title; }
    void setTitle(std::optional<std::string> value) { _title = std::move(value); }
    const std::optional<std::string>& subtitle() const { return _subtitle; }
    void setSubtitle(std::optional<std::string> value) { _subtitle = std::move(value); }
    const pf::Ref<KRXFeedImageElement>& image() const { return _image; }
    void setImage(pf::Ref<KRXFeedImageElement> value) { _image = std::move(value); }
    const pf::Ref<KRXFeedImageElement>& defaultImage() const { return _defaultImage; }
    void setDefaultImage(pf::Ref<KRXFeedImageElement> value) { _defaultImage = std::move(value); }
    const pf::Ref<KRXFeedImageElement>& rightImage() const { return _rightImage; }
    void setRightImage(pf::Ref<KRXFeedImageElement> value) { _rightImage = std::move(value); }
    const pf::Ref<KRXFeedRatingElement>& ratingElement() const { return _ratingElement; }
    void setRatingElement(pf::Ref<KRXFeedRatingElement> value) {
        _ratingElement = std::move(value);
    }
    const std::optional<std::string>& summary() const { return _summary; }
    void setSummary(std::optional<std::string> value) { _summary = std::move(value); }
    const std::optional<std::string>& footnote() const { return _footnote; }
    void setFootnote(std::optional<std::string> value) { _footnote = std::move(value); }
    const pf::Ref<KRXFeedTableElement>& table() const { return _table; }
    void setTable(pf::Ref<KRXFeedTableElement> value) { _table = std::move(value); }
    const pf::Ref<KRXFeedLabeledListElement>& labeledList() const { return _labeledList; }
    void setLabeledList(pf::Ref<KRXFeedLabeledListElement> value) {
        _labeledList = std::move(value);
    }
    const pf::Ref<KRXFeedShelfElement>& centerShelf() const { return _centerShelf; }
    void setCenterShelf(pf::Ref<KRXFeedShelfElement> value) { _centerShelf = std::move(value); }
    const pf::Ref<KRXFeedDividerElement>& divider() const { return _divider; }
    void setDivider(pf::Ref<KRXFeedDividerElement> value) { _divider = std::move(value); }
    const pf::Ref<KRXFeedShelfElement>& bottomShelf() const { return _bottomShelf; }
    void setBottomShelf(pf::Ref<KRXFeedShelfElement> value) { _bottomShelf = std::move(value); }
    const pf::Ref<KRXFeedGenericCollectionElement>& moreInfo() const { return _moreInfo; }
    void setMoreInfo(pf::Ref<KRXFeedGenericCollectionElement> value) {
        _moreInfo = std::move(value);
    }
    bool verticallyCentered() const { return _verticallyCentered; }
    void setVerticallyCentered(bool value) { _verticallyCentered = value; }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;
    void appendChildElements(std::vector<pf::Ref<KRXFeedElement>>& children) const override;

private:
    std::optional<std::string> _title;
    std::optional<std::string> _subtitle;
    pf::Ref<KRXFeedImageElement> _image;
    pf::Ref<KRXFeedImageElement> _defaultImage;
    pf::Ref<KRXFeedImageElement> _rightImage;
    pf::Ref<KRXFeedRatingElement> _ratingElement;
    std::optional<std::string> _summary;
    std::optional<std::string> _footnote;
    pf::Ref<KRXFeedTableElement> _table;
    pf::Ref<KRXFeedLabeledListElement> _labeledList;
    pf::Ref<KRXFeedShelfElement> _centerShelf;
    pf::Ref<KRXFeedDividerElement> _divider;
    pf::Ref<KRXFeedShelfElement> _bottomShelf;
    pf::Ref<KRXFeedGenericCollectionElement> _moreInfo;
    bool _verticallyCentered = false;
};
