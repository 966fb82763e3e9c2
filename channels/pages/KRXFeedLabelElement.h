#pragma once

#include "channels/pages/KRXFeedElement.h"
#include "platform/graphics/PFColor.h"

// A text label; its colour comes from the page styles.
class KRXFeedLabelElement : public KRXFeedElement {
    KRX_FEED_ELEMENT(KRXFeedLabelElement, KRXFeedElement)

    const std::optional<std::string>& label() const { return _label; }
    void setLabel(std::optional<std::string> value) { _label = std::move(value); }
    const pf::Value& styleKeyValues() const { return _styleKeyValues; }
    void setStyleKeyValues(pf::Value value) { _styleKeyValues = std::move(value); }

    pf::Ref<PFColor> labelColor() const;

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;

private:
    std::optional<std::string> _label;
    pf::Value _styleKeyValues;
};
