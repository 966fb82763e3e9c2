#pragma once

#include "channels/pages/KRXFeedElement.h"
#include "platform/graphics/PFColor.h"

// A column of text sections under a title.
class KRXFeedTextDetailColumnElement : public KRXFeedElement {
    KRX_FEED_ELEMENT(KRXFeedTextDetailColumnElement, KRXFeedElement)

    const std::optional<std::string>& title() const { return _title; }
    void setTitle(std::optional<std::string> value) { _title = std::move(value); }
    const pf::Ref<PFColor>& titleColor() const { return _titleColor; }
    void setTitleColor(pf::Ref<PFColor> value) { _titleColor = std::move(value); }
    const std::vector<pf::Ref<KRXFeedElement>>& sections() const { return _sections; }
    void setSections(std::vector<pf::Ref<KRXFeedElement>> value) { _sections = std::move(value); }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;
    void appendChildElements(std::vector<pf::Ref<KRXFeedElement>>& children) const override;

private:
    std::optional<std::string> _title;
    pf::Ref<PFColor> _titleColor;
    std::vector<pf::Ref<KRXFeedElement>> _sections;
};
