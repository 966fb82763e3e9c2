#include "apps/settings/SettingsMetadataView.h"

#include "apps/settings/MediaMenuWithCopyrightView.h"
#include "tests/apps/settings/SettingsAppTestSupport.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using SettingsMetadataViewTest = vtest::SettingsViewTest;

// Null if the subview is not a text control, as with a picture value.
GXTextControl* textAt(const SettingsMetadataView& view, size_t index) {
    return dynamic_cast<GXTextControl*>(view.subviews().at(index).get());
}

TEST_F(SettingsMetadataViewTest, RowsRunFromTheTopInTheSettingsTablesWords) {
    auto view = pf::make<SettingsMetadataView>();
    show(view, {800, 400});
    view->setValuesForLabels({pf::Value("Den"), pf::Value()}, {"SettingsGeneralCategory", "Plain words"});
    ui().settle();
    ASSERT_EQ(view->subviews().size(), 4u);
    EXPECT_EQ(textAt(*view, 0)->text(), "General");
    EXPECT_EQ(textAt(*view, 2)->text(), "Plain words");
    EXPECT_EQ(textAt(*view, 3)->text(), "");
    EXPECT_EQ(textAt(*view, 0)->frame().origin.y, 318);
    // 318 - 277 = 41 is the distance from one row to the next.
    EXPECT_EQ(textAt(*view, 2)->frame().origin.y, 277);
    // The value's right edge on the content's, the padding in from the view's.
    pf::Rect value = textAt(*view, 1)->frame();
    EXPECT_NEAR(value.origin.x + value.size.width, 800 - view->horizontalPadding(), 1);
    EXPECT_EQ(view->accessibilityLabel(), GXAXJoinLabels({"General", "Den", "Plain words", ""}));

    // Arrays of different lengths leave the rows.
    view->setValuesForLabels({pf::Value("one")}, {"a", "b"});
    ASSERT_EQ(view->subviews().size(), 4u);
    EXPECT_EQ(textAt(*view, 0)->text(), "General");
}

// The label's key decides how the value is spoken: a serial number is spaced out, a hardware
// address is put in capitals with commas, and a version passes through as it is.
TEST_F(SettingsMetadataViewTest, SerialNumbersAreSpelledAndAddressesReadInCapitals) {
    struct Case {
        const char* label;
        const char* value;
        const char* spoken;
    } cases[] = {{"WQUSettingAboutSerialNumber", "C07X", "C 0 7 X"},
                 {"WQUSettingAboutSerialNumber", "", ""},
                 {"WQUSettingEthernetID", "aa:bb:cc:dd:ee:ff", "AA, BB, CC, DD, EE, FF"},
                 {"WQUSettingVersion", "5.0 (720)", "5.0 (720)"}};
    for (const auto& c : cases)
        EXPECT_EQ(SettingsMetadataView::_valueAccessibilityLabelForLabelAndValue(c.label, c.value), c.spoken) << c.value;

    auto view = pf::make<SettingsMetadataView>();
    view->setValuesForLabels({pf::Value("C07X"), pf::Value("10.0.0.2")}, {"WQUSettingAboutSerialNumber", "WQUSettingIP"});
    EXPECT_EQ(textAt(*view, 1)->accessibilityLabel(), "C 0 7 X");
    // Only the spoken form is spaced out; the text on the screen stays as given.
    EXPECT_EQ(textAt(*view, 1)->text(), "C07X");
    EXPECT_EQ(textAt(*view, 3)->accessibilityLabel(), "10.0.0.2");
}

TEST_F(SettingsMetadataViewTest, AWrappedValuePushesTheNextRowDownByItsExtraHeight) {
    auto view = pf::make<SettingsMetadataView>();
    view->setWrapValueText(true);
    show(view, {500, 400});
    std::string longValue = "A value far too long for one line of this narrow view, so that it wraps onto a second";
    view->setValuesForLabels({pf::Value(longValue), pf::Value("short")}, {"Name", "Next"});
    ui().settle();
    pf::Rect label = textAt(*view, 0)->frame();
    pf::Rect value = textAt(*view, 1)->frame();
    // Taller than the 41 of one row, so the text did wrap and the checks below have something to
    // measure.
    ASSERT_GT(value.size.height, 41);
    // The tall value hangs from the label's top.
    EXPECT_NEAR(value.origin.y + value.size.height, label.origin.y + label.size.height, 1);
    double extra = value.size.height - label.size.height;
    // If the value were 30 taller than its label, the next label would stand at 277 - 30 = 247.
    EXPECT_NEAR(textAt(*view, 2)->frame().origin.y, 277 - extra, 1);
}

TEST_F(SettingsMetadataViewTest, APictureValueStandsAtTheRightEdgeCentredInItsRow) {
    auto view = pf::make<SettingsMetadataView>();
    show(view, {800, 400});
    view->setValuesForLabels({pf::Value(pf::Ref<pf::Object>(solidImage(60, 30)))}, {"Signal"});
    ui().settle();
    auto* image = dynamic_cast<GXImageControl*>(view->subviews().at(1).get());
    ASSERT_NE(image, nullptr);
    // 0.96 of the row high, the ratio wide, standing a little past the content's edge.
    const double P = view->horizontalPadding();
    // The width left between the two paddings; cw + P is then the right edge of the content.
    const double cw = 800 - 2 * P;
    pf::Rect frame = image->frame();
    EXPECT_EQ(frame.size.height, 40);
    // The picture is 60 by 30, a ratio of 2, so a height of 40 makes it 80 wide.
    EXPECT_EQ(frame.size.width, 80);
    EXPECT_NEAR(frame.origin.x, std::round(cw + P - 80 + 8), 1);
    // std::round takes halves away from zero, so this adds 1 and expects 319.
    EXPECT_EQ(frame.origin.y, 318 + std::round(0.5));
}

using MediaMenuWithCopyrightViewTest = vtest::SettingsViewTest;

TEST_F(MediaMenuWithCopyrightViewTest, TheCopyrightLineStandsCentredAtTheFoot) {
    auto view = pf::make<MediaMenuWithCopyrightView>();
    show(view, {1280, 720});
    EXPECT_EQ(view->copyright()->text(), SettingsLocalizedString("SETTINGSCopyrightText"));
    // Rules out that both sides of the line above are merely the key of a missing text.
    EXPECT_NE(view->copyright()->text(), "SETTINGSCopyrightText");
    pf::Rect frame = view->copyright()->frame();
    // 0.038 × 720 is 27.36, allowed to be off by 1; the centre is half of 1280.
    EXPECT_NEAR(frame.origin.y, 0.038 * 720, 1);
    EXPECT_NEAR(frame.origin.x + frame.size.width / 2, 640, 1);
}

}  // namespace
