#pragma once

#include "platform/base/Value.h"
#include "ui/core/controls/GXControl.h"

#include <string>
#include <vector>

// Label and value rows from the top down, as the information screens show them: the label at
// the left in the Settings table's words, the value (a text or a picture) at the right. A value
// that may wrap grows its row. The screen reader reads serial numbers letter by letter and
// hardware addresses in capitals. Main thread.
class SettingsMetadataView : public GXControl {
public:
    SettingsMetadataView();

    // One row per pair; a value is a text or a KRXImage object (null reads as empty). Arrays of
    // different lengths leave the rows as they are.
    void setValuesForLabels(const std::vector<pf::Value>& values, const std::vector<std::string>& labels);
    bool wrapValueText() const { return _wrapValueText; }
    void setWrapValueText(bool wrap) { _wrapValueText = wrap; }
    float horizontalPadding() const { return _horizontalPadding; }
    void setHorizontalPadding(float padding) { _horizontalPadding = padding; }

    static std::string _valueAccessibilityLabelForLabelAndValue(const std::string& label, const std::string& value);

    void layoutSubcontrols() override;
    bool isAccessibilityElement() const override { return true; }
    std::string accessibilityLabel() const override;

protected:
    ~SettingsMetadataView() override;

private:
    bool _wrapValueText = false;
    float _horizontalPadding;
};
