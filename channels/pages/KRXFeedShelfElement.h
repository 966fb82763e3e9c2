#pragma once

#include "channels/pages/KRXFeedElement.h"
#include "platform/graphics/PFColor.h"

// A shelf of sections of posters.
class KRXFeedShelfElement : public KRXFeedElement {
    KRX_FEED_ELEMENT(KRXFeedShelfElement, KRXFeedElement)

    int32_t columnCount() const { return _columnCount; }
    void setColumnCount(int32_t value) { _columnCount = value; }
    bool center() const { return _center; }
    void setCenter(bool value) { _center = value; }
    const std::vector<pf::Ref<KRXFeedElement>>& sections() const { return _sections; }
    void setSections(std::vector<pf::Ref<KRXFeedElement>> value) { _sections = std::move(value); }
    const std::optional<std::string>& onItemFocused() const { return _onItemFocused; }
    void setOnItemFocused(std::optional<std::string> value) { _onItemFocused = std::move(value); }
    const pf::Ref<PFColor>& selectionColor() const { return _selectionColor; }
    void setSelectionColor(pf::Ref<PFColor> value) { _selectionColor = std::move(value); }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;
    void appendChildElements(std::vector<pf::Ref<KRXFeedElement>>& children) const override;

private:
    int32_t _columnCount = 0;
    bool _center = false;
    std::vector<pf::Ref<KRXFeedElement>> _sections;
    std::optional<std::string> _onItemFocused;
    pf::Ref<PFColor> _selectionColor;
};
