/*
 * Checks the functions that give the caption style settings their defaults, their font list and
 * the labels of their values. The label tests share one pattern: a table pairs a stored value with
 * a string key, and the fixture turns the key into the expected text, or into no value where no
 * label is expected. A value that is absent gets the label of its default, while one outside the
 * known set gets none. The font list is one shared object, so the test that asks for it from two
 * threads stands before the others.
 */
#include "apps/settings/SettingsCaptionStyle.h"

#include "apps/settings/SettingsStrings.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/PFColor.h"
#include "tests/apps/settings/SettingsAppTestSupport.h"
#include "ui/core/theme/GXColors.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// The labels are read from the program's own Settings table.
class SettingsCaptionStyleTest : public vtest::SettingsViewTest {
protected:
    // The label the key gives, after checking the table has a text of its own for the key.
    static std::optional<std::string> label(const char* key) {
        // A null key in a table means that the function must give no label at all.
        if (!key) return std::nullopt;
        std::string text = SettingsLocalizedString(key);
        // The lookup gives back the key when the table has no text for it. Without this check the
        // function under test and the expectation could both hold the bare key and still agree.
        EXPECT_NE(text, key) << "no English text for " << key;
        return text;
    }
    // Collects one field of the font entries in list order, so a position in the result is the
    // font's position in the list.
    static std::vector<std::string> names(const char* key) {
        std::vector<std::string> found;
        const pf::Value& list = SettingsCaptionStyleFontList();
        for (size_t i = 0; i < list.count(); ++i) found.push_back(list[i][key].stringValue());
        return found;
    }
};

// First in the file: the list may be built here, by whichever thread comes first.
TEST_F(SettingsCaptionStyleTest, TwoThreadsAskingFirstShareOneFontListOfSix) {
    // Each thread writes its own element and both are read after the joins, so the test itself
    // needs no lock.
    const pf::Value* seen[2] = {nullptr, nullptr};
    std::thread first([&] { seen[0] = &SettingsCaptionStyleFontList(); });
    std::thread second([&] { seen[1] = &SettingsCaptionStyleFontList(); });
    first.join();
    second.join();
    // Compares addresses, not contents: two equal lists built side by side would fail here.
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(seen[0]->count(), 6u);
}

TEST_F(SettingsCaptionStyleTest, DefaultsOfEachElement) {
    EXPECT_EQ(SettingsCaptionStyleDefaultFontName(), "Helvetica");
    // The argument is 0 for text, which is white; 1 and 2 both give black.
    EXPECT_EQ(SettingsCaptionStyleDefaultColor(0), GXColorWhite());
    EXPECT_EQ(SettingsCaptionStyleDefaultColor(1), GXColorBlack());
    EXPECT_EQ(SettingsCaptionStyleDefaultColor(2), GXColorBlack());
    // The last entry, 7, is no known kind and gets the background's 0.5.
    struct Case {
        int32_t kind;
        double opacity;
    } opacities[] = {{kSettingsCaptionKindText, 1.0}, {kSettingsCaptionKindBackground, 0.5},
                     {kSettingsCaptionKindWindow, 0.0}, {7, 0.5}};
    // Exact comparison works here because 0, 0.5 and 1 have exact binary forms.
    for (const Case& c : opacities) EXPECT_EQ(SettingsCaptionStyleDefaultOpacity(c.kind), c.opacity) << c.kind;
    // 5 is the drop shadow and the scale of 1.0 below is the medium size, as the label tests
    // further down show.
    EXPECT_EQ(SettingsCaptionStyleDefaultEdgeStyle(), 5);
    EXPECT_EQ(SettingsCaptionStyleDefaultTextScale(), 1.0);
}

TEST_F(SettingsCaptionStyleTest, TheFontListNamesSixFacesWithTheMonospacedThird) {
    // Display names and face names are read from the same entries, so equal positions belong
    // together: Trebuchet goes with TrebuchetMS.
    std::vector<std::string> shown = names(kSettingsCaptionsFontDisplayNameKey);
    std::vector<std::string> faces = names(kSettingsCaptionsFontPostScriptNameKey);
    // Asserted and not just expected, since the lines below index up to 5.
    ASSERT_EQ(shown.size(), 6u);
    ASSERT_EQ(faces.size(), 6u);
    EXPECT_EQ(shown[0], "Helvetica");
    EXPECT_EQ(shown[1], "Courier");
    EXPECT_EQ(shown[3], "Trebuchet");
    EXPECT_EQ(shown[4], "Avenir");
    EXPECT_EQ(shown[5], "Copperplate");
    EXPECT_EQ(faces[0], "HelveticaNeue");
    EXPECT_EQ(faces[1], "Courier");
    EXPECT_EQ(faces[3], "TrebuchetMS");
    EXPECT_EQ(faces[4], "Avenir-Roman");
    EXPECT_EQ(faces[5], "Copperplate");
    // The third is an installed face: its name makes a font, and the font's name finds the entry.
    EXPECT_FALSE(shown[2].empty());
    // The third face is not fixed by name, as the others are, so it is checked by a round trip:
    // list entry to font, and font back to the entry's display name.
    auto monospaced = pf::Font::fontWithName(faces[2], 20);
    ASSERT_NE(monospaced, nullptr) << faces[2];
    EXPECT_EQ(SettingsCaptionStyleFontDisplayName(*monospaced), shown[2]);
}

TEST_F(SettingsCaptionStyleTest, FontDisplayNames) {
    // This overload takes a font object; the table below goes through the one that takes a face
    // name.
    auto helvetica = pf::Font::fontWithName("HelveticaNeue", 24);
    ASSERT_NE(helvetica, nullptr);
    EXPECT_EQ(SettingsCaptionStyleFontDisplayName(*helvetica), "Helvetica");
    // Face names have to match exactly, including case: "helveticaneue" finds nothing. An absent
    // name counts as the default font, while an unknown one gives no name.
    struct Case {
        std::optional<std::string> face;
        std::optional<std::string> shown;
    } cases[] = {{"HelveticaNeue", "Helvetica"}, {"Avenir-Roman", "Avenir"}, {"Nope", std::nullopt},
                 {"helveticaneue", std::nullopt}, {"", std::nullopt}, {std::nullopt, "Helvetica"}};
    for (const Case& c : cases)
        EXPECT_EQ(SettingsCaptionStyleFontDisplayName(c.face), c.shown) << c.face.value_or("(no font)");
}

TEST_F(SettingsCaptionStyleTest, TextSizeLabels) {
    // Scales are matched exactly, with no rounding to the nearest size: 1.25 lies between two
    // sizes and 1.0000001 just beside one, and neither gets a label. An absent scale reads as 1.0,
    // the medium size.
    struct Case {
        std::optional<double> scale;
        const char* key;
    } cases[] = {{0.5, "WQUSettingAccessibilityCaptionStyleTextSizeSmall"},
                 {1.0, "WQUSettingAccessibilityCaptionStyleTextSizeMedium"},
                 {1.5, "WQUSettingAccessibilityCaptionStyleTextSizeLarge"},
                 {2.0, "WQUSettingAccessibilityCaptionStyleTextSizeExtraLarge"},
                 {std::nullopt, "WQUSettingAccessibilityCaptionStyleTextSizeMedium"},
                 {1.25, nullptr},
                 {0.0, nullptr},
                 {1.0000001, nullptr}};
    for (const Case& c : cases)
        EXPECT_EQ(SettingsCaptionStyleTextSizeLabel(c.scale), label(c.key)) << c.scale.value_or(-1);
}

TEST_F(SettingsCaptionStyleTest, ColorLabels) {
    // These three own their colours; the table holds plain pointers to them, so they have to live
    // until the loop ends.
    auto grey = PFColor::colorWithRGBA(0.5, 0.5, 0.5, 1);
    // Differs from white only in its alpha and still gets no label, so alpha is part of the
    // comparison.
    auto translucentWhite = PFColor::colorWithRGBA(1, 1, 1, 0.5);
    auto madeWhite = PFColor::colorWithRGBA(1, 1, 1, 1);
    struct Case {
        const PFColor* color;
        // Matters only when there is no colour: 0 then gives white, and 1 or 2 gives black. A
        // known colour has the same label either way, as white does here with both 0 and 1.
        int32_t isBackground;
        const char* key;
    } cases[] = {{GXColorWhite(), 0, "WQUSettingAccessibilityCaptionStyleColorWhite"},
                 {GXColorCyan(), 1, "WQUSettingAccessibilityCaptionStyleColorCyan"},
                 {GXColorBlue(), 0, "WQUSettingAccessibilityCaptionStyleColorBlue"},
                 {GXColorGreen(), 0, "WQUSettingAccessibilityCaptionStyleColorGreen"},
                 {GXColorYellow(), 0, "WQUSettingAccessibilityCaptionStyleColorYellow"},
                 {GXColorMagenta(), 0, "WQUSettingAccessibilityCaptionStyleColorMagenta"},
                 {GXColorRed(), 0, "WQUSettingAccessibilityCaptionStyleColorRed"},
                 {GXColorBlack(), 0, "WQUSettingAccessibilityCaptionStyleColorBlack"},
                 // An equal colour made elsewhere is the same colour.
                 {madeWhite.get(), 1, "WQUSettingAccessibilityCaptionStyleColorWhite"},
                 {nullptr, 0, "WQUSettingAccessibilityCaptionStyleColorWhite"},
                 {nullptr, 1, "WQUSettingAccessibilityCaptionStyleColorBlack"},
                 {nullptr, 2, "WQUSettingAccessibilityCaptionStyleColorBlack"},
                 {grey.get(), 0, nullptr},
                 {translucentWhite.get(), 0, nullptr}};
    for (const Case& c : cases)
        EXPECT_EQ(SettingsCaptionStyleColorLabel(c.color, c.isBackground), label(c.key))
            << (c.color ? c.color->description() : "(none)") << " background " << c.isBackground;
}

TEST_F(SettingsCaptionStyleTest, OpacityLabelsAreDescriptiveForTextAndPercentagesOtherwise) {
    // The kind chooses the wording and also which values are known. 0.25 is "transparent" for text
    // but 25 percent for a window; 0.0 and 0.75 have a percentage label but none for text. An
    // absent opacity takes the default of its kind: 1.0 for text, 0.5 for the background, 0.0 for
    // the window.
    struct Case {
        std::optional<double> opacity;
        int32_t kind;
        const char* key;
    } cases[] = {{1.0, kSettingsCaptionKindText, "WQUSettingAccessibilityCaptionStyleOpacityOpaqueLabel"},
                 {0.5, kSettingsCaptionKindText, "WQUSettingAccessibilityCaptionStyleOpacitySemiTransparentLabel"},
                 {0.25, kSettingsCaptionKindText, "WQUSettingAccessibilityCaptionStyleOpacityTransparentLabel"},
                 {0.75, kSettingsCaptionKindText, nullptr},
                 {0.0, kSettingsCaptionKindText, nullptr},
                 {0.0, kSettingsCaptionKindBackground, "WQUSettingAccessibilityCaptionStyleOpacity0"},
                 {0.25, kSettingsCaptionKindWindow, "WQUSettingAccessibilityCaptionStyleOpacity25"},
                 {0.5, kSettingsCaptionKindWindow, "WQUSettingAccessibilityCaptionStyleOpacity50"},
                 {0.75, kSettingsCaptionKindBackground, "WQUSettingAccessibilityCaptionStyleOpacity75"},
                 {1.0, kSettingsCaptionKindBackground, "WQUSettingAccessibilityCaptionStyleOpacity100"},
                 {0.6, kSettingsCaptionKindBackground, nullptr},
                 {std::nullopt, kSettingsCaptionKindText, "WQUSettingAccessibilityCaptionStyleOpacityOpaqueLabel"},
                 {std::nullopt, kSettingsCaptionKindBackground, "WQUSettingAccessibilityCaptionStyleOpacity50"},
                 {std::nullopt, kSettingsCaptionKindWindow, "WQUSettingAccessibilityCaptionStyleOpacity0"}};
    for (const Case& c : cases)
        EXPECT_EQ(SettingsCaptionStyleOpacityLabel(c.opacity, c.kind), label(c.key))
            << c.opacity.value_or(-1) << " kind " << c.kind;
}

TEST_F(SettingsCaptionStyleTest, EdgeStyleLabels) {
    // Known styles run from 1 to 5, and 0 and 6 test just outside both ends. An absent style is
    // not the same as 1, "none": it reads as 5, the drop shadow.
    struct Case {
        std::optional<int64_t> style;
        const char* key;
    } cases[] = {{1, "WQUSettingAccessibilityCaptionStyleTextEdgeStyleNone"},
                 {2, "WQUSettingAccessibilityCaptionStyleTextEdgeStyleRaised"},
                 {3, "WQUSettingAccessibilityCaptionStyleTextEdgeStyleDepressed"},
                 {4, "WQUSettingAccessibilityCaptionStyleTextEdgeStyleUniform"},
                 {5, "WQUSettingAccessibilityCaptionStyleTextEdgeStyleDropShadow"},
                 {std::nullopt, "WQUSettingAccessibilityCaptionStyleTextEdgeStyleDropShadow"},
                 {0, nullptr},
                 {6, nullptr},
                 {-1, nullptr}};
    // The -99 only marks an absent style in a failure message; -1 would look like the table's last
    // case.
    for (const Case& c : cases)
        EXPECT_EQ(SettingsCaptionStyleEdgeStyleLabel(c.style), label(c.key)) << c.style.value_or(-99);
}

}  // namespace
