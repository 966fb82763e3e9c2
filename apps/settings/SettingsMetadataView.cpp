/*
 * Turns pairs of label keys and values into one flat run of subcontrols, label then value, and
 * lays that run out as rows. Building and layout share this order: layout takes a row's two halves
 * from neighbouring positions, so a label must be followed by exactly one value control. The wrap
 * flag is read in both steps, for the text's attributes and again for its measuring, so it has to
 * be set before the values.
 */
#include "apps/settings/SettingsMetadataView.h"

#include "apps/settings/SettingsStrings.h"
#include "platform/base/Strings.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kAlignLeft = 0;
constexpr int kAlignRight = 1;
constexpr int kWordWrap = 1;
constexpr int kTruncateTail = 3;
// Tall enough for any value the information screens show.
constexpr double kWrapMeasureHeight = 1000;

}  // namespace

SettingsMetadataView::SettingsMetadataView()
    : _horizontalPadding(GXThemeInfo::sharedTheme()->textMenuItemLeftInsetFromOuterMenuEdge()) {}

SettingsMetadataView::~SettingsMetadataView() = default;

// The label compared here is the key, before localization, so the match doesn't depend on the
// language. Any other value with a colon is treated as a hardware address: "a4:5e:60" is spoken as
// "A4, 5E, 60".
std::string SettingsMetadataView::_valueAccessibilityLabelForLabelAndValue(const std::string& label,
                                                                            const std::string& value) {
    if (label == "WQUSettingAboutSerialNumber") return SettingsSpelledOut(value);
    if (value.find(':') != std::string::npos) return pf::uppercase(pf::replaceAll(value, ":", ", "));
    return value;
}

void SettingsMetadataView::setValuesForLabels(const std::vector<pf::Value>& values, const std::vector<std::string>& labels) {
    if (values.size() != labels.size()) return;
    std::vector<pf::Ref<GXControl>> controls;
    for (size_t i = 0; i < labels.size(); ++i) {
        auto label = GXTextControl::textControl();
        label->setTextWithAttributes(SettingsLocalizedString(labels[i]),
                                     GXTextAttributesForFontStyle(25, 0, nullptr, kAlignLeft, kTruncateTail));
        controls.push_back(label);
        if (auto picture = values[i].objectValueAs<KRXImage>()) {
            auto image = GXImageControl::imageControl();
            image->setImage(picture);
            controls.push_back(image);
            continue;
        }
        const std::string text = values[i].stringValue();
        auto value = GXTextControl::textControl();
        value->setTextWithAttributes(
            text, GXTextAttributesForFontStyle(21, 1, nullptr, kAlignRight, _wrapValueText ? kWordWrap : kTruncateTail));
        std::string spoken = _valueAccessibilityLabelForLabelAndValue(labels[i], text);
        if (spoken != text) value->setAccessibilityLabel(spoken);
        controls.push_back(value);
    }
    setControls(controls);
    setNeedsLayout();
}

void SettingsMetadataView::layoutSubcontrols() {
    GXControl::layoutSubcontrols();
    const pf::Size size = bounds().size;
    const double P = _horizontalPadding;
    const double cw = size.width - 2 * P;
    const double R = GXThemeInfo::sharedTheme()->settingsAboutRowHeight();
    // The y axis runs upward, so rows go down by subtracting. One row's height stays empty above
    // the first row: with a height of 400 and R of 40 the rows start at 320, 280 and so on.
    double y = size.height - 2 * R;
    const auto& rows = subviews();
    for (size_t i = 0; i + 1 < rows.size(); i += 2) {
        auto* label = dynamic_cast<GXTextControl*>(rows[i].get());
        if (!label) continue;
        label->setBounds({0, 0, cw, R});
        pf::Size labelSize = label->renderedSizeWithMaxSize({cw, R});
        label->setFrame(pf::Rect(P, y, labelSize.width, labelSize.height).integral());
        const double lh = labelSize.height;
        double rowHeight = R;

        GXControl* value = rows[i + 1].get();
        if (auto* image = dynamic_cast<GXImageControl*>(value)) {
            // The picture is a little lower than the row, and its right edge passes the padding by
            // 9.5% of its width. With R 50 and a ratio of 2 the height is 48, the width 96 and the
            // overhang 10.
            const double F = std::ceil(0.96 * R);
            const double ratio = image->aspectRatio();
            pf::Rect box = GXCenteredRectWithAspectRatio(ratio, std::ceil(ratio * F), F);
            const double bw = box.size.width, bh = box.size.height;
            image->setFrame(pf::Rect(std::round(cw + P - bw + std::ceil(0.095 * bw)), y + std::round((R - bh) / 2), bw, bh)
                                .integral());
        } else if (auto* text = dynamic_cast<GXTextControl*>(value)) {
            const double available = cw - labelSize.width;
            double top = 0;
            pf::Size measured;
            bool grown = false;
            if (_wrapValueText) {
                text->setBounds({0, 0, available, kWrapMeasureHeight});
                measured = text->renderedSizeWithMaxSize({available, kWrapMeasureHeight});
                if (measured.height > R) {
                    // A tall value hangs from the label's top and the row grows by what is left.
                    top = y + lh - measured.height;
                    // With R 40, labels 30 high and a value 100 high, the value's bottom is at y -
                    // 70 and the row takes 110. The next label's top is then at y - 80, which
                    // keeps the usual gap of 10.
                    rowHeight = measured.height + (R - lh);
                    grown = true;
                }
            }
            if (!grown) {
                pf::Size box = _wrapValueText ? measured : pf::Size{available, R};
                text->setBounds({0, 0, box.width, box.height});
                measured = text->renderedSizeWithMaxSize({available, R});
                top = y + (lh - measured.height) / 2;
            }
            // At least 5% of the content width stays free between label and value: with a content
            // width of 600 and a label of 200, the value gets at most 370.
            const double width = std::min(measured.width, cw - labelSize.width - 0.05 * cw);
            text->setFrame(pf::Rect(cw + P - width, top, width, measured.height).integral());
        }
        y -= rowHeight;
    }
}

// The view is a single element for the screen reader, so it speaks for its rows in the order they
// were added.
std::string SettingsMetadataView::accessibilityLabel() const {
    std::vector<std::string> labels;
    for (const auto& control : subviews()) labels.push_back(control->accessibilityLabel());
    return GXAXJoinLabels(labels);
}
