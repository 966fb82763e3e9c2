#pragma once

#include "channels/pages/KRXFeedElement.h"
#include "channels/pages/KRXFeedImageElement.h"
#include "platform/graphics/PFColor.h"

// A menu row ("oneLineMenuItem", "twoLineMenuItem", "twoLineEnhancedMenuItem", "posterMenuItem").
class KRXFeedMenuItemElement : public KRXFeedElement {
    KRX_FEED_ELEMENT(KRXFeedMenuItemElement, KRXFeedElement)

    const std::optional<std::string>& label() const { return _label; }
    void setLabel(std::optional<std::string> value) { _label = std::move(value); }
    const std::optional<std::string>& label2() const { return _label2; }
    void setLabel2(std::optional<std::string> value) { _label2 = std::move(value); }
    const std::optional<std::string>& rightLabel() const { return _rightLabel; }
    void setRightLabel(std::optional<std::string> value) { _rightLabel = std::move(value); }
    const pf::Ref<KRXFeedImageElement>& image() const { return _image; }
    void setImage(pf::Ref<KRXFeedImageElement> value) { _image = std::move(value); }
    const pf::Ref<KRXFeedImageElement>& defaultImage() const { return _defaultImage; }
    void setDefaultImage(pf::Ref<KRXFeedImageElement> value) { _defaultImage = std::move(value); }
    const pf::Ref<KRXFeedElement>& preview() const { return _preview; }
    void setPreview(pf::Ref<KRXFeedElement> value) { _preview = std::move(value); }
    const std::vector<std::string>& accessories() const { return _accessories; }
    void setAccessories(std::vector<std::string> value) { _accessories = std::move(value); }
    int32_t ordinal() const { return _ordinal; }
    void setOrdinal(int32_t value) { _ordinal = value; }
    int32_t maxOrdinalDigits() const { return _maxOrdinalDigits; }
    void setMaxOrdinalDigits(int32_t value) { _maxOrdinalDigits = value; }
    int32_t progressPercentage() const { return _progressPercentage; }
    void setProgressPercentage(int32_t value) { _progressPercentage = value; }
    bool dimmed() const { return _dimmed; }
    void setDimmed(bool value) { _dimmed = value; }
    const pf::Value& styleKeyValues() const { return _styleKeyValues; }
    void setStyleKeyValues(pf::Value value) { _styleKeyValues = std::move(value); }

    pf::Ref<PFColor> labelColor() const { return KRXFeedStyleColor(_styleKeyValues, "labelColor"); }
    pf::Ref<PFColor> labelColor2() const {
        return KRXFeedStyleColor(_styleKeyValues, "labelColor2");
    }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;
    void appendChildElements(std::vector<pf::Ref<KRXFeedElement>>& children) const override;

private:
    std::optional<std::string> _label;
    std::optional<std::string> _label2;
    std::optional<std::string> _rightLabel;
    pf::Ref<KRXFeedImageElement> _image;
    pf::Ref<KRXFeedImageElement> _defaultImage;
    pf::Ref<KRXFeedElement> _preview;
    std::vector<std::string> _accessories;
    int32_t _ordinal = 0;
    int32_t _maxOrdinalDigits = 0;
    int32_t _progressPercentage = 0;
    bool _dimmed = false;
    pf::Value _styleKeyValues;
};
