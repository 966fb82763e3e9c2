#pragma once

#include "channels/pages/KRXFeedElement.h"
#include "platform/graphics/PFColor.h"

// One column of a table: its title, alignment, width and page colours.
class KRXFeedTableColumnDefinitionElement : public KRXFeedElement {
    KRX_FEED_ELEMENT(KRXFeedTableColumnDefinitionElement, KRXFeedElement)

    const std::optional<std::string>& title() const { return _title; }
    void setTitle(std::optional<std::string> value) { _title = std::move(value); }
    const std::optional<std::string>& alignment() const { return _alignment; }
    void setAlignment(std::optional<std::string> value) { _alignment = std::move(value); }
    int32_t width() const { return _width; }
    void setWidth(int32_t value) { _width = value; }
    const pf::Value& styleKeyValues() const { return _styleKeyValues; }
    void setStyleKeyValues(pf::Value value) { _styleKeyValues = std::move(value); }

    pf::Ref<PFColor> titleColor() const { return KRXFeedStyleColor(_styleKeyValues, "titleColor"); }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;

private:
    std::optional<std::string> _title;
    std::optional<std::string> _alignment;
    int32_t _width = 0;
    pf::Value _styleKeyValues;
};
