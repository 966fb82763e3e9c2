#pragma once

#include "channels/pages/KRXFeedRootElement.h"

// The page "popUpMenu".
class KRXFeedPopUpMenuElement : public KRXFeedRootElement {
    KRX_FEED_ELEMENT(KRXFeedPopUpMenuElement, KRXFeedRootElement)

    const std::vector<pf::Ref<KRXFeedElement>>& sections() const { return _sections; }
    void setSections(std::vector<pf::Ref<KRXFeedElement>> value) { _sections = std::move(value); }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;
    void appendChildElements(std::vector<pf::Ref<KRXFeedElement>>& children) const override;

private:
    std::vector<pf::Ref<KRXFeedElement>> _sections;
};
