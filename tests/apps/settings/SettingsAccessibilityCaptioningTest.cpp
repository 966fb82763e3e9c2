/*
 * Drives the caption-style settings screens with simulated remote presses and checks the row
 * texts, check marks, stored profile values, spoken lines and preview. A shared fixture opens one
 * screen at a time and reads its rows through helpers, while the media accessibility calls create
 * profiles, change them behind the screen's back and read back what a press stored. Preferences,
 * the shared reader, the editor maker and the screen registry outlive a single screen, so the
 * fixture sets or clears the ones it touches around each test. Table-driven cases use a fresh
 * profile per pass wherever an earlier pass could leave a value behind.
 */
#include "media/images/KRXCaptionRenderer.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXMediaAccessibility.h"
#include "apps/settings/SettingsAccessibilityCaptioningColorController.h"
#include "apps/settings/SettingsAccessibilityCaptioningCustomStylesController.h"
#include "apps/settings/SettingsAccessibilityCaptioningEditStyleController.h"
#include "apps/settings/SettingsAccessibilityCaptioningFontController.h"
#include "apps/settings/SettingsAccessibilityCaptioningOpacityController.h"
#include "apps/settings/SettingsAccessibilityCaptioningSizeController.h"
#include "apps/settings/SettingsAccessibilityCaptioningStylesController.h"
#include "apps/settings/SettingsAccessibilityCaptioningTextEdgeController.h"
#include "apps/settings/SettingsAccessibilityCaptioningTextHighlightController.h"
#include "apps/settings/SettingsCaptionStyle.h"
#include "apps/settings/SettingsCaptionStyleEditorMaker.h"
#include "apps/settings/SettingsCaptionSubtitlePreviewView.h"
#include "apps/settings/SettingsScreens.h"
#include "tests/apps/settings/SettingsScreenTestSupport.h"
#include "platform/services/KRXPreferences.h"
#include "tests/ui/doubles/RecordingSayline.h"
#include "ui/controls/GXAsyncImageControl.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXScaling.h"
#include "platform/base/Format.h"
#include "platform/graphics/Image.h"
#include "settings/store/KRXSettingsFacade.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"
#include "ui/textentry/GXTextEntryController.h"
#include "ui/textentry/GXTextFieldControl.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

namespace MA = KRXMediaAccessibility;

// The caption-style screens on the harness, in the test's own box root, over a recording reader.
class SettingsAccessibilityCaptioningScreenTest : public settingstest::SettingsScreenTest {
protected:
    // The base set-up comes first, then the recording reader is enabled and made the shared one,
    // so that it is in place before a test opens its first screen.
    void SetUp() override {
        settingstest::SettingsScreenTest::SetUp();
        reader = pf::make<RecordingSayline>();
        reader->setEnabled(true);
        GXSayline::setShared(reader);
    }
    // Clears process-wide hooks that some tests install: the shared reader, the editor maker and
    // the registered custom styles screen. The edit-row test begins by expecting nothing to be
    // registered, so a leftover registration would make its result depend on test order. The
    // screen and the rows made for it are released before the base tears the harness down.
    void TearDown() override {
        GXSayline::setShared(nullptr);
        SettingsCaptionStyleEditorMaker::setShared(nullptr);
        SettingsScreens::registerScreen(SettingsAccessibilityCaptioningCustomStylesController::kClassName, nullptr);
        screen = nullptr;
        _madeRows.clear();
        settingstest::SettingsScreenTest::TearDown();
    }
    // Creates a stored profile with a name but no style values, and returns its identifier. A
    // missing order leaves the profile unnumbered, which is not the same as order 0.
    static std::string style(const std::string& name, std::optional<double> order) {
        const std::string profile = MA::createCaptionProfile();
        MA::setCaptionProfileName(profile, name);
        if (order) MA::setCaptionProfileOrder(profile, *order);
        return profile;
    }
    // Keeps the screen as the one the helpers question. A controller opened later by a press does
    // not replace it, so tests reach such a controller through top().
    void show(pf::Ref<SettingsAccessibilityCaptioningStyleBaseController> shown) {
        screen = shown;
        open(shown);
    }
    // The row as the list shows it, or, for a row scrolled out of sight, as the screen makes it.
    GXMenuItem* item(int32_t section, int32_t row) {
        // Pending work runs first, so that a notice just posted by a stored change has reached the
        // rows before one is read.
        ui().runUntilIdle();
        auto path = pf::IndexPath::make(section, row);
        if (auto* shown = dynamic_cast<GXMenuItem*>(screen->list()->visibleRowAtIndexPath(*path))) return shown;
        auto made = screen->listMenuItemForRowAtIndexPath(*screen->list(), *path);
        // The result is pushed even when no row was made, so back() is valid and the cast then
        // yields null. The list does not hold these rows, so the vector keeps the returned raw
        // pointer alive.
        _madeRows.push_back(made ? *made : nullptr);
        return dynamic_cast<GXMenuItem*>(_madeRows.back().get());
    }
    // Asks the screen's own data method instead of counting the rows on display, so rows scrolled
    // out of sight are included.
    int32_t rows(int32_t section) { return *screen->listNumberOfRowsInSection(*screen->list(), section); }
    int32_t sections() { return *screen->numberOfSectionsInList(*screen->list()); }
    // Returns "(none)" when the section has no header or its header is not a divider. That keeps a
    // missing header apart from a divider with an empty label.
    std::string header(int32_t section) {
        auto control = screen->listSectionHeaderForSection(*screen->list(), section);
        auto* divider = control && *control ? dynamic_cast<GXHorizontalDividerControl*>(control->get()) : nullptr;
        return divider ? divider->label() : std::string("(none)");
    }
    // The rows of a section that carry the check mark.
    std::vector<int32_t> checked(int32_t section) {
        // Goes through item(), so a mark on a row out of sight counts too. The result is in
        // ascending row order, and an empty vector means that no row is marked.
        std::vector<int32_t> marked;
        for (int32_t row = 0; row < rows(section); ++row)
            if (GXMenuItem* shown = item(section, row); shown && shown->hasAccessoryOfType(kGXMenuItemAccessoryCheckMark))
                marked.push_back(row);
        return marked;
    }
    // Moves the focus, then presses Select. The first settle lets the focus arrive so that the
    // press lands on this row; the second lets a pushed screen or a posted notice finish before
    // the test looks.
    void select(int32_t section, int32_t row) {
        screen->list()->selectRowAtIndexPath(*pf::IndexPath::make(section, row));
        ui().settle();
        ui().press(kGXRemoteSelectButton);
        ui().settle();
    }
    pf::Ref<RecordingSayline> reader;
    pf::Ref<SettingsAccessibilityCaptioningStyleBaseController> screen;

private:
    // Holds rows made outside the list until TearDown, because item() hands out plain pointers to
    // them.
    std::vector<pf::Ref<GXControl>> _madeRows;
};

// MARK: The styles list

using SettingsAccessibilityCaptioningStylesTest = SettingsAccessibilityCaptioningScreenTest;

// Profiles under identifiers of the test's choosing: (identifier, name, order).
void layProfiles(const std::vector<std::tuple<std::string, std::string, std::optional<double>>>& profiles) {
    // The dictionary is written straight to the preferences because style() cannot choose an
    // identifier, and the sort and the row names depend on it. Storing it replaces the whole set
    // of profiles, so a later case does not see those of an earlier one.
    pf::Value stored = pf::Value::dictionary();
    for (const auto& [id, name, order] : profiles) {
        pf::Value entry = pf::Value::dictionary({{"Name", pf::Value(name)}});
        // Without an order the key is left out altogether; writing 0 would turn the profile into a
        // numbered one.
        if (order) entry.setObjectForKey(pf::Value(*order), "Order");
        stored.setObjectForKey(entry, id);
    }
    auto preferences = KRXPreferences::preferencesForDomain(MA::kKRXMediaAccessibilityDomain);
    preferences->setObjectForKey(stored, MA::kKRXCaptionProfilesKey);
    (void)preferences->synchronize();
}

// The built-in profile takes part in the numbered group: in these cases it comes after order -3
// and before order 0.5. Equal orders fall back to the identifier, so y precedes z when both have
// 1, and unnumbered profiles follow in identifier order.
TEST_F(SettingsAccessibilityCaptioningStylesTest, NumberedProfilesComeFirstByNumberThenTheRestByIdentifier) {
    struct Case {
        const char* name;
        std::vector<std::tuple<std::string, std::string, std::optional<double>>> profiles;
        std::vector<std::string> expected;
    } cases[] = {
        {"orders 2, 1, none, none", {{"p2", "Two", 2}, {"p1", "One", 1}, {"b", "", std::nullopt}, {"a", "", std::nullopt}},
         {"default", "p1", "p2", "a", "b"}},
        {"equal orders by identifier", {{"z", "Z", 1}, {"y", "Y", 1}, {"x", "X", 0.5}}, {"default", "x", "y", "z"}},
        {"an unnumbered profile after every numbered one", {{"m", "M", std::nullopt}, {"n", "N", -3}}, {"n", "default", "m"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        layProfiles(c.profiles);
        std::vector<std::string> ids = MA::captionProfileIdentifiers();
        EXPECT_EQ(SettingsAccessibilityCaptioningStylesController::sortedProfiles(ids), c.expected);
        // Sorting the reversed list must give the same answer, which shows that ties are settled
        // by identifier and not by the order in which the store returned them.
        std::reverse(ids.begin(), ids.end());
        EXPECT_EQ(SettingsAccessibilityCaptioningStylesController::sortedProfiles(ids), c.expected) << "whatever the input order";
    }
}

// Four rows are the built-in profile plus the three laid ones, sorted as default, p1, p2,
// nameless. Row 2 is therefore "Two" and row 3 the profile shown by its identifier.
TEST_F(SettingsAccessibilityCaptioningStylesTest, RowsNameTheProfilesAndSelectingOneMakesItActiveAndSpeaksIt) {
    layProfiles({{"p2", "Two", 2}, {"p1", "One", 1}, {"nameless", "", std::nullopt}});
    show(pf::make<SettingsAccessibilityCaptioningStylesController>(text("WQUSettingAccessibilityCaptioningStyles"), ""));
    ASSERT_EQ(rows(0), 4);
    EXPECT_EQ(item(0, 0)->text(), MA::kKRXDefaultCaptionProfile) << "the built-in profile has no stored name";
    EXPECT_EQ(item(0, 1)->text(), "One");
    EXPECT_EQ(item(0, 3)->text(), "nameless") << "a profile without a name is listed by its identifier";
    EXPECT_EQ(checked(0), std::vector<int32_t>{0});
    EXPECT_EQ(item(1, 0)->text(), text("WQUSettingAccessibilityCaptionStyleEditStylesMenuItem"));
    EXPECT_TRUE(item(1, 0)->hasAccessoryOfType(kGXMenuItemAccessoryMenuArrow));

    // Drops what was spoken while the screen opened, since the later check compares the whole
    // record with a single line.
    reader->spoken.clear();
    select(0, 2);
    EXPECT_EQ(MA::activeCaptionProfile(), "p2");
    EXPECT_EQ(reader->spoken, std::vector<std::string>{"Two," + GXLocalizedStringManager::accessibilityLocalizedStringForKey("AXSelected")});
    EXPECT_EQ(checked(0), std::vector<int32_t>{2}) << "the change notice moves the mark";
    EXPECT_EQ(screen->profileID(), "p2");

    // A change made elsewhere moves it too.
    MA::setActiveCaptionProfile("nameless");
    EXPECT_EQ(checked(0), std::vector<int32_t>{3});
}

// The same press is made twice, before and after the custom styles screen is registered. The first
// must leave the styles list on top, the second must open the registered screen with the active
// profile's identifier.
TEST_F(SettingsAccessibilityCaptioningStylesTest, TheEditRowOpensTheRegisteredCustomStylesWithTheActiveProfile) {
    layProfiles({{"p1", "One", 1}});
    MA::setActiveCaptionProfile("p1");
    show(pf::make<SettingsAccessibilityCaptioningStylesController>("Styles", ""));
    select(1, 0);
    EXPECT_EQ(top(), screen.get()) << "nothing registered: the row does nothing";

    // The registration lasts beyond this test's screens; TearDown replaces it with null.
    SettingsAccessibilityCaptioningCustomStylesController::registerScreen();
    select(1, 0);
    auto* styles = dynamic_cast<SettingsAccessibilityCaptioningCustomStylesController*>(top());
    ASSERT_TRUE(styles);
    EXPECT_EQ(styles->title(), text("WQUSettingAccessibilityCaptionStyleEditStylesHeader"));
    EXPECT_EQ(styles->profileID(), "p1");
}

// MARK: The edit screen

class SettingsAccessibilityCaptioningEditStyleTest : public SettingsAccessibilityCaptioningScreenTest {
protected:
    // Opens the editor on a new profile that has a name and an order but no style values, so each
    // value row has to fall back to its default.
    void showEditor() {
        profile = style("Mine", 5);
        show(pf::make<SettingsAccessibilityCaptioningEditStyleController>("Mine", profile));
    }
    // The marker for a missing row differs from an empty string, because the highlight row is
    // expected to exist and show no value.
    std::string value(int32_t section, int32_t row) {
        GXMenuItem* shown = item(section, row);
        return shown ? shown->rightJustifiedText() : std::string("(no row)");
    }
    std::string profile;
};

// Covers all nine rows of the four sections, 1 + 3 + 2 + 3. Each must carry the menu arrow,
// including the highlight row, whose value text is empty because its chooser holds both a colour
// and an opacity.
TEST_F(SettingsAccessibilityCaptioningEditStyleTest, AProfileWithoutValuesShowsTheDefaults) {
    showEditor();
    ASSERT_EQ(sections(), 4);
    EXPECT_EQ((std::vector<int32_t>{rows(0), rows(1), rows(2), rows(3)}), (std::vector<int32_t>{1, 3, 2, 3}));
    EXPECT_EQ(header(0), "(none)");
    EXPECT_EQ(header(1), text("WQUSettingAccessibilityCaptionStyleTextDividerLabel"));
    EXPECT_EQ(header(3), text("WQUSettingAccessibilityCaptionStyleAdvancedDividerLabel"));
    const struct {
        int32_t section, row;
        std::string expected;
    } cases[] = {
        {0, 0, "Mine"},
        {1, 0, "Helvetica"},
        {1, 1, text("WQUSettingAccessibilityCaptionStyleTextSizeMedium")},
        {1, 2, text("WQUSettingAccessibilityCaptionStyleColorWhite")},
        {2, 0, text("WQUSettingAccessibilityCaptionStyleColorBlack")},
        {2, 1, text("WQUSettingAccessibilityCaptionStyleOpacity50")},
        {3, 0, text("WQUSettingAccessibilityCaptionStyleOpacityOpaqueLabel")},
        {3, 1, text("WQUSettingAccessibilityCaptionStyleTextEdgeStyleDropShadow")},
        {3, 2, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.section << "." << c.row);
        EXPECT_EQ(value(c.section, c.row), c.expected);
        EXPECT_TRUE(item(c.section, c.row)->hasAccessoryOfType(kGXMenuItemAccessoryMenuArrow));
    }
}

// Opens the same kind of empty profile at two capture levels. At 3 none of the four lines may
// appear; at 4 each of them must.
TEST_F(SettingsAccessibilityCaptioningEditStyleTest, MissingValuesAreLoggedOnlyFromLevelFour) {
    const std::vector<std::string> lines = {"We couldn't find a font for the %@ profile.",
                                            "We couldn't find a relative size for the %@ profile.",
                                            "We couldn't find a color for the %@ profile.",
                                            "We couldn't find a background color for the %@ profile."};
    for (int level : {3, 4}) {
        SCOPED_TRACE(level);
        // Capturing is set up and old records are cleared before the editor opens, since the lines
        // are logged while it looks up the values. Doing this later would miss them.
        ui().captureLog({"CaptionStyle"}, level);
        ui().clearRecords();
        // The first pass's editor has to go from both the fixture and the stack, so that the
        // second pass starts with a new editor and a new profile.
        screen = nullptr;
        ui().stack()._removeAllControllersForTesting();
        showEditor();
        ui().runUntilIdle();
        for (const auto& format : lines) {
            // The placeholder is filled with the profile's identifier, not with its name "Mine".
            const std::string line = pf::format(format, profile);
            bool found = false;
            // Message, level and component must all match in one record. Only presence is tested,
            // so a line logged more than once still passes.
            for (const auto& record : ui().logLines())
                if (record.message == line && record.level == 4 && record.component == "CaptionStyle") found = true;
            EXPECT_EQ(found, level >= 4) << line;
        }
    }
}

// The cases build on each other. Empty text leaves "Mine" in place and posts nothing; "Big" then
// renames the same profile and posts one notice. In both cases the text entry screen closes and
// the editor is on top again.
TEST_F(SettingsAccessibilityCaptioningEditStyleTest, TheNameEntryRenamesOnlyWithANameAndAlwaysGoes) {
    showEditor();
    struct Case {
        const char* typed;
        std::string name;
        size_t notices;
    } cases[] = {{"", "Mine", 0}, {"Big", "Big", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        select(0, 0);
        auto* entry = dynamic_cast<GXTextEntryController*>(top());
        ASSERT_TRUE(entry);
        // Counted once the entry screen is open, so that the difference covers just the end of
        // editing. The count keeps growing across the cases, which is why its absolute value is
        // not compared.
        const size_t before = ui().notificationCount(KRXSettingsFacadeSubtitleSettingsChangedNotification);
        auto field = pf::make<GXTextFieldControl>();
        field->setString(c.typed);
        // Ends the editing by calling the editor directly with a separate field that holds the
        // typed text, so no keyboard input has to be simulated.
        dynamic_cast<SettingsAccessibilityCaptioningEditStyleController*>(screen.get())->textDidEndEditing(*field);
        ui().settle();
        EXPECT_EQ(top(), screen.get());
        EXPECT_EQ(MA::captionProfileName(profile), c.name);
        EXPECT_EQ(screen->mediaMenuView()->title(), c.name);
        EXPECT_EQ(ui().notificationCount(KRXSettingsFacadeSubtitleSettingsChangedNotification) - before, c.notices);
    }
}

// The name row is left out because it opens a text entry and not a chooser. The colour and opacity
// controllers each appear twice in the table, so the title is what tells the text variant from the
// background one.
TEST_F(SettingsAccessibilityCaptioningEditStyleTest, EveryRowOpensItsChooserForTheSameProfile) {
    showEditor();
    const struct {
        int32_t section, row;
        const char* title;
        // Checks the concrete class of the opened screen; the pointer returned by the cast becomes
        // true when the class matches and false when it is null.
        std::function<bool(GXController*)> is;
    } cases[] = {
        {1, 0, "WQUSettingAccessibilityCaptionStyleTextFontTitle", [](GXController* c) { return dynamic_cast<SettingsAccessibilityCaptioningFontController*>(c); }},
        {1, 1, "WQUSettingAccessibilityCaptionStyleTextSizeTitle", [](GXController* c) { return dynamic_cast<SettingsAccessibilityCaptioningSizeController*>(c); }},
        {1, 2, "WQUSettingAccessibilityCaptionStyleTextColorTitle", [](GXController* c) { return dynamic_cast<SettingsAccessibilityCaptioningColorController*>(c); }},
        {2, 0, "WQUSettingAccessibilityCaptionStyleBackgroundColorTitle", [](GXController* c) { return dynamic_cast<SettingsAccessibilityCaptioningColorController*>(c); }},
        {2, 1, "WQUSettingAccessibilityCaptionStyleBackgroundOpacityTitle", [](GXController* c) { return dynamic_cast<SettingsAccessibilityCaptioningOpacityController*>(c); }},
        {3, 0, "WQUSettingAccessibilityCaptionStyleTextOpacityTitle", [](GXController* c) { return dynamic_cast<SettingsAccessibilityCaptioningOpacityController*>(c); }},
        {3, 1, "WQUSettingAccessibilityCaptionStyleTextEdgeTitle", [](GXController* c) { return dynamic_cast<SettingsAccessibilityCaptioningTextEdgeController*>(c); }},
        {3, 2, "WQUSettingAccessibilityCaptionStyleTextHighlightTitle", [](GXController* c) { return dynamic_cast<SettingsAccessibilityCaptioningTextHighlightController*>(c); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        select(c.section, c.row);
        auto* chooser = dynamic_cast<SettingsAccessibilityCaptioningStyleBaseController*>(top());
        // The null test comes first, so the class check is not run on a missing chooser.
        ASSERT_TRUE(chooser && c.is(chooser));
        EXPECT_EQ(chooser->title(), text(c.title));
        EXPECT_EQ(chooser->profileID(), profile);
        // Goes back to the editor, which must be on top again for the next case's press to reach
        // its rows.
        ui().stack().popController();
        ui().settle();
    }
}

TEST_F(SettingsAccessibilityCaptioningEditStyleTest, TheCustomStylesListOpensThisEditor) {
    // The custom styles list gets its editor from the installed maker, so this has to happen
    // before a row is selected. TearDown takes the maker away again.
    SettingsAccessibilityCaptioningEditStyleController::installEditorMaker();
    profile = style("Mine", 5);
    auto styles = pf::make<SettingsAccessibilityCaptioningCustomStylesController>("Styles", "");
    show(styles);
    // The first row is the stored profile "Mine"; the built-in profile does not come ahead of it
    // here as it does in the styles list.
    select(0, 0);
    auto* editor = dynamic_cast<SettingsAccessibilityCaptioningEditStyleController*>(top());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->profileID(), profile);
    EXPECT_EQ(editor->title(), "Mine");
}

// MARK: The choosers

class SettingsAccessibilityCaptioningChooserTest : public SettingsAccessibilityCaptioningScreenTest {
protected:
    // Each chooser test starts with a profile without style values, so whatever is marked at first
    // is a default.
    void SetUp() override {
        SettingsAccessibilityCaptioningScreenTest::SetUp();
        profile = style("Mine", 5);
    }
    std::vector<std::string> texts(int32_t section) {
        std::vector<std::string> shown;
        for (int32_t row = 0; row < rows(section); ++row) shown.push_back(item(section, row)->text());
        return shown;
    }
    std::string profile;
};

// Turns string keys into the shown texts, so the expected rows follow the string table and are not
// tied to one language.
std::vector<std::string> keys(std::initializer_list<const char*> list) {
    std::vector<std::string> shown;
    for (const char* key : list) shown.push_back(SettingsLocalizedString(key));
    return shown;
}

// Takes six choosers through the same steps: default mark, pick, pick again, then a stored value
// that fits no row. The last argument of the colour and opacity controllers selects the target: 0
// reads and writes the foreground values, 1 the window values.
TEST_F(SettingsAccessibilityCaptioningChooserTest, ValueRowsCheckTheStoredValueOrTheDefaultAndWriteAtOnce) {
    struct Case {
        const char* name;
        std::function<pf::Ref<SettingsAccessibilityCaptioningStyleBaseController>(const std::string&)> make;
        std::vector<std::string> rows;
        int32_t defaultRow;
        // Stores the value of a row that is not the default, and one that matches no row.
        int32_t picked;
        // Reads the value back through the media accessibility calls and not from the screen. Row
        // and value are different things: row 0 of the text edge chooser stores 1, and row 4 of
        // the background opacity chooser stores 0.0, which must count as a stored value and not as
        // a missing one that would mark row 0.
        std::function<bool(const std::string&)> storedPicked;
        // The stray value must not be rounded to the nearest row: 0.3 does not mark 25 percent.
        // For the background colour it is black with alpha 0.5, which leaves the Black row
        // unmarked, so alpha counts in the comparison.
        std::function<void(const std::string&)> storeStray;
    } cases[] = {
        {"text colour",
         [](const std::string& p) { return pf::make<SettingsAccessibilityCaptioningColorController>("T", p, 0); },
         keys({"WQUSettingAccessibilityCaptionStyleColorWhite", "WQUSettingAccessibilityCaptionStyleColorCyan",
               "WQUSettingAccessibilityCaptionStyleColorBlue", "WQUSettingAccessibilityCaptionStyleColorGreen",
               "WQUSettingAccessibilityCaptionStyleColorYellow", "WQUSettingAccessibilityCaptionStyleColorMagenta",
               "WQUSettingAccessibilityCaptionStyleColorRed", "WQUSettingAccessibilityCaptionStyleColorBlack"}),
         0, 4, [](const std::string& p) { return MA::captionProfileForegroundColor(p)->isEqual(*GXColorYellow()); },
         [](const std::string& p) { MA::setCaptionProfileForegroundColor(p, *PFColor::colorWithRGBA(0.5, 0.5, 0.5, 1)); }},
        {"background colour",
         [](const std::string& p) { return pf::make<SettingsAccessibilityCaptioningColorController>("T", p, 1); },
         keys({"WQUSettingAccessibilityCaptionStyleColorWhite", "WQUSettingAccessibilityCaptionStyleColorCyan",
               "WQUSettingAccessibilityCaptionStyleColorBlue", "WQUSettingAccessibilityCaptionStyleColorGreen",
               "WQUSettingAccessibilityCaptionStyleColorYellow", "WQUSettingAccessibilityCaptionStyleColorMagenta",
               "WQUSettingAccessibilityCaptionStyleColorRed", "WQUSettingAccessibilityCaptionStyleColorBlack"}),
         7, 2, [](const std::string& p) { return MA::captionProfileWindowColor(p)->isEqual(*GXColorBlue()); },
         [](const std::string& p) { MA::setCaptionProfileWindowColor(p, *PFColor::colorWithRGBA(0, 0, 0, 0.5)); }},
        {"background opacity",
         [](const std::string& p) { return pf::make<SettingsAccessibilityCaptioningOpacityController>("T", p, 1); },
         keys({"WQUSettingAccessibilityCaptionStyleOpacity50DefaultLabel", "WQUSettingAccessibilityCaptionStyleOpacity100",
               "WQUSettingAccessibilityCaptionStyleOpacity75", "WQUSettingAccessibilityCaptionStyleOpacity25",
               "WQUSettingAccessibilityCaptionStyleOpacity0"}),
         0, 4, [](const std::string& p) { return MA::captionProfileWindowOpacity(p) == 0.0; },
         [](const std::string& p) { MA::setCaptionProfileWindowOpacity(p, 0.3); }},
        {"text opacity",
         [](const std::string& p) { return pf::make<SettingsAccessibilityCaptioningOpacityController>("T", p, 0); },
         keys({"WQUSettingAccessibilityCaptionStyleOpacityOpaqueDefaultLabel",
               "WQUSettingAccessibilityCaptionStyleOpacitySemiTransparentLabel",
               "WQUSettingAccessibilityCaptionStyleOpacityTransparentLabel"}),
         0, 2, [](const std::string& p) { return MA::captionProfileForegroundOpacity(p) == 0.25; },
         [](const std::string& p) { MA::setCaptionProfileForegroundOpacity(p, 0.75); }},
        {"size",
         [](const std::string& p) { return pf::make<SettingsAccessibilityCaptioningSizeController>("T", p); },
         keys({"WQUSettingAccessibilityCaptionStyleTextSizeSmall", "WQUSettingAccessibilityCaptionStyleTextSizeMedium",
               "WQUSettingAccessibilityCaptionStyleTextSizeLarge", "WQUSettingAccessibilityCaptionStyleTextSizeExtraLarge"}),
         1, 3, [](const std::string& p) { return MA::captionProfileRelativeCharacterSize(p) == 2.0; },
         [](const std::string& p) { MA::setCaptionProfileRelativeCharacterSize(p, 1.25); }},
        {"text edge",
         [](const std::string& p) { return pf::make<SettingsAccessibilityCaptioningTextEdgeController>("T", p); },
         keys({"WQUSettingAccessibilityCaptionStyleTextEdgeStyleNone",
               "WQUSettingAccessibilityCaptionStyleTextEdgeStyleDropShadowDefaultLabel",
               "WQUSettingAccessibilityCaptionStyleTextEdgeStyleRaised",
               "WQUSettingAccessibilityCaptionStyleTextEdgeStyleDepressed",
               "WQUSettingAccessibilityCaptionStyleTextEdgeStyleUniform"}),
         1, 0, [](const std::string& p) { return MA::captionProfileTextEdgeStyle(p) == 1; },
         [](const std::string& p) { MA::setCaptionProfileTextEdgeStyle(p, 6); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new profile for each chooser, so that the default check is not disturbed by values
        // stored in an earlier case.
        const std::string fresh = style("Fresh", 9);
        show(c.make(fresh));
        EXPECT_EQ(texts(0), c.rows);
        EXPECT_EQ(checked(0), std::vector<int32_t>{c.defaultRow}) << "nothing stored: the default";
        select(0, c.picked);
        EXPECT_TRUE(c.storedPicked(fresh)) << "written at once";
        EXPECT_EQ(checked(0), std::vector<int32_t>{c.picked}) << "the notice moved the mark";
        // Picking the marked row again must keep the mark; these rows choose a value and do not
        // toggle it.
        select(0, c.picked);
        EXPECT_EQ(checked(0), std::vector<int32_t>{c.picked}) << "the same value again";
        c.storeStray(fresh);
        EXPECT_EQ(checked(0), std::vector<int32_t>{}) << "a value of no row checks none";
        ui().stack().popController();
        ui().settle();
    }
}

// Runs over eight choosers, with the font chooser opened both for style 0 and for style 5. In each
// of them section 1 is the override section and its single tested row shows Off or On at the
// right.
TEST_F(SettingsAccessibilityCaptioningChooserTest, TheVideoOverrideRowIsOffUntilSelectedThenFlips) {
    using Make = std::function<pf::Ref<SettingsAccessibilityCaptioningStyleBaseController>(const std::string&)>;
    const std::pair<const char*, Make> cases[] = {
        {"text colour", [](const std::string& p) { return pf::make<SettingsAccessibilityCaptioningColorController>("T", p, 0); }},
        {"background colour", [](const std::string& p) { return pf::make<SettingsAccessibilityCaptioningColorController>("T", p, 1); }},
        {"text opacity", [](const std::string& p) { return pf::make<SettingsAccessibilityCaptioningOpacityController>("T", p, 0); }},
        {"background opacity", [](const std::string& p) { return pf::make<SettingsAccessibilityCaptioningOpacityController>("T", p, 1); }},
        {"size", [](const std::string& p) { return pf::make<SettingsAccessibilityCaptioningSizeController>("T", p); }},
        {"text edge", [](const std::string& p) { return pf::make<SettingsAccessibilityCaptioningTextEdgeController>("T", p); }},
        {"font", [](const std::string& p) { return pf::make<SettingsAccessibilityCaptioningFontController>("T", p, 0); }},
        {"casual font", [](const std::string& p) { return pf::make<SettingsAccessibilityCaptioningFontController>("T", p, 5); }},
    };
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        const std::string fresh = style("Fresh", 9);
        show(make(fresh));
        EXPECT_EQ(header(1), text("WQUSettingAccessibilityCaptionStyleVideoOverrideDividerLabel"));
        EXPECT_EQ(item(1, 0)->text(), text("WQUSettingAccessibilityCaptionStyleVideoOverridesStyleLabel"));
        // The text is read before each press, so Off, On, Off covers the initial state and two
        // flips. The third press leaves the row On, which does not matter because the next chooser
        // gets its own profile.
        for (const char* expected : {"Off", "On", "Off"}) {
            EXPECT_EQ(item(1, 0)->rightJustifiedText(), GXLocalizedString(expected));
            select(1, 0);
        }
        ui().stack().popController();
        ui().settle();
    }
}

// The highlight is stored in the profile's background colour and background opacity, while the
// screens titled as background choosers use the window values. Mixing up the two pairs would
// change the wrong part of the caption.
TEST_F(SettingsAccessibilityCaptioningChooserTest, TheHighlightChooserOffersSevenColoursAndFiveOpacities) {
    show(pf::make<SettingsAccessibilityCaptioningTextHighlightController>("T", profile));
    ASSERT_EQ(sections(), 2);
    EXPECT_EQ(header(0), text("WQUSettingAccessibilityCaptionStyleTextHighlightColorDividerLabel"));
    EXPECT_EQ(header(1), text("WQUSettingAccessibilityCaptionStyleTextHighlightOpacityDividerLabel"));
    EXPECT_EQ(texts(0), keys({"WQUSettingAccessibilityCaptionStyleColorBlackDefaultLabel", "WQUSettingAccessibilityCaptionStyleColorWhite",
                              "WQUSettingAccessibilityCaptionStyleColorBlue", "WQUSettingAccessibilityCaptionStyleColorRed",
                              "WQUSettingAccessibilityCaptionStyleColorGreen", "WQUSettingAccessibilityCaptionStyleColorCyan",
                              "WQUSettingAccessibilityCaptionStyleColorMagenta"}));
    EXPECT_EQ(texts(1), keys({"WQUSettingAccessibilityCaptionStyleOpacity0DefaultLabel", "WQUSettingAccessibilityCaptionStyleOpacity25",
                              "WQUSettingAccessibilityCaptionStyleOpacity50", "WQUSettingAccessibilityCaptionStyleOpacity75",
                              "WQUSettingAccessibilityCaptionStyleOpacity100"}));
    EXPECT_EQ(checked(0), std::vector<int32_t>{0});
    EXPECT_EQ(checked(1), std::vector<int32_t>{0});
    // One pick in each section: row 3 is red and row 2 is 50 percent, stored as 0.5. Both marks
    // must hold at the end, so a choice in one section leaves the other section's choice alone.
    select(0, 3);
    select(1, 2);
    EXPECT_TRUE(MA::captionProfileBackgroundColor(profile)->isEqual(*GXColorRed()));
    EXPECT_EQ(MA::captionProfileBackgroundOpacity(profile), 0.5);
    EXPECT_EQ(checked(0), std::vector<int32_t>{3});
    EXPECT_EQ(checked(1), std::vector<int32_t>{2});
}

// Style 0 has three sections: the fonts, the override row and the Advanced styles. A chooser
// opened from an Advanced row is for one style and has just the first two.
TEST_F(SettingsAccessibilityCaptioningChooserTest, TheDefaultStyleFontChooserHasTheAdvancedStylesOthersNot) {
    show(pf::make<SettingsAccessibilityCaptioningFontController>("T", profile, 0));
    ASSERT_EQ(sections(), 3);
    EXPECT_EQ(rows(0), 6);
    EXPECT_EQ(header(2), text("WQUSettingAccessibilityCaptionStyleAdvancedDividerLabel"));
    EXPECT_EQ(texts(2), keys({"WQUSettingAccessibilityCaptionStyleAdvancedMonospacedSerifLabel",
                              "WQUSettingAccessibilityCaptionStyleAdvancedSerifLabel",
                              "WQUSettingAccessibilityCaptionStyleAdvancedMonospacedSansSerifLabel",
                              "WQUSettingAccessibilityCaptionStyleAdvancedSansSerifLabel",
                              "WQUSettingAccessibilityCaptionStyleAdvancedCasualLabel",
                              "WQUSettingAccessibilityCaptionStyleAdvancedScriptLabel",
                              "WQUSettingAccessibilityCaptionStyleAdvancedSmallCapsLabel"}));
    EXPECT_EQ(item(0, 0)->text(), "Helvetica (" + text("WQUSettingAccessibilityCaptioningStyleDefaultLabel") + ")");
    EXPECT_EQ(checked(0), std::vector<int32_t>{0});

    // The third entry is the box's own monospaced face, which it can always make.
    select(0, 2);
    // Compares with entry 2 of the shared font list, because row and list entry have the same
    // index. What gets stored is the PostScript name, not the text on the row.
    EXPECT_EQ(MA::captionProfileFontForStyle(profile, MA::CaptionFontStyle::Default),
              SettingsCaptionStyleFontList()[2][kSettingsCaptionsFontPostScriptNameKey].stringValue());
    EXPECT_EQ(checked(0), std::vector<int32_t>{2});

    // Focus on the Advanced styles explains them; elsewhere the text goes.
    screen->list()->selectRowAtIndexPath(*pf::IndexPath::make(2, 0));
    ui().settle();
    EXPECT_EQ(screen->previewView()->instructionsLabel()->text(),
              text("WQUSettingAccessibilityCaptionStyleAdvancedFontOptionsInstructionLabel"));
    screen->list()->selectRowAtIndexPath(*pf::IndexPath::make(0, 0));
    ui().settle();
    EXPECT_EQ(screen->previewView()->instructionsLabel()->text(), "");

    // Row 4 of the Advanced section is Casual, so the new chooser must carry that title and the
    // same profile.
    select(2, 4);
    auto* casual = dynamic_cast<SettingsAccessibilityCaptioningFontController*>(top());
    ASSERT_TRUE(casual);
    EXPECT_EQ(casual->title(), text("WQUSettingAccessibilityCaptionStyleAdvancedCasualLabel"));
    EXPECT_EQ(casual->profileID(), profile);
    // Asks the casual chooser with its own list, because sections() would still question the first
    // chooser held in the fixture.
    EXPECT_EQ(*casual->numberOfSectionsInList(*casual->list()), 2) << "no Advanced section for another style";
}

// MARK: The preview

TEST_F(SettingsAccessibilityCaptioningChooserTest, ABurstOfRendererNoticesGivesOneRefreshAndCoveredScreensCatchUp) {
    // Checks two rules for the preview refresh: a burst of notices ends in one refresh after it
    // goes quiet, and a screen covered by others puts its refresh off until it is uncovered.
    auto size = pf::make<SettingsAccessibilityCaptioningSizeController>("T", profile);
    show(size);
    // Opening the screen may already have refreshed the preview, so the checks count from this
    // value and not from zero.
    const int before = size->previewRefreshCount();
    // Notices closer together than the delay keep putting the refresh off.
    for (int i = 0; i < 5; ++i) {
        // Each notice comes half a delay after the one before. The five steps add up to two and a
        // half delays, so a timer that was not restarted by every notice would have fired inside
        // the loop.
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(KRXCaptionRenderer::kNeedsLayoutNotification,
                                                                          size->previewView()->subtitleRenderer());
        ui().advance(SettingsAccessibilityCaptioningStyleBaseController::kPreviewRefreshDelay / 2);
    }
    EXPECT_EQ(size->previewRefreshCount(), before) << "not while the burst lasts";
    // Half a delay has passed since the last notice, so a further whole one takes the clock beyond
    // the point where the refresh is due.
    ui().advance(SettingsAccessibilityCaptioningStyleBaseController::kPreviewRefreshDelay);
    EXPECT_EQ(size->previewRefreshCount(), before + 1);
    ui().advance(1);
    EXPECT_EQ(size->previewRefreshCount(), before + 1) << "one refresh for the burst";

    // Two levels up, a change reaches the chooser underneath when it is uncovered.
    auto edge = pf::make<SettingsAccessibilityCaptioningTextEdgeController>("E", profile);
    open(edge);
    open(pf::make<SettingsAccessibilityCaptioningColorController>("C", profile, 0));
    // Written while the size chooser lies under two other screens. Its refresh count must stay put
    // even after a full second.
    MA::setCaptionProfileRelativeCharacterSize(profile, 2.0);
    ui().advance(1);
    EXPECT_EQ(size->previewRefreshCount(), before + 1) << "covered screens wait";
    ui().stack().popController();
    ui().stack().popController();
    ui().settle();
    // Asks for more than the old count and not for an exact number, as uncovering the screen may
    // refresh the preview more than once.
    EXPECT_GT(size->previewRefreshCount(), before + 1);
    screen = size;
    // Size 2.0 belongs to row 3, so the list of the uncovered chooser has caught up as well as its
    // preview.
    EXPECT_EQ(checked(0), std::vector<int32_t>{3});
}

// Draws the sample once with the style active at the start and once with the given profile, then
// compares the pictures. It stands apart from the tests so that two screen sizes can run it; a
// failed ASSERT leaves just this function, which has to return void for that.
void expectSampleWithTheActiveStyle(const std::string& profile) {
    auto preview = pf::make<SettingsCaptionSubtitlePreviewView>();
    preview->updateCaptionPreview();
    EXPECT_EQ(preview->text(), SettingsLocalizedString("WQUSettingAccessibilityCaptionPreviewSampleSubtitleText"));
    ASSERT_TRUE(preview->image()->image());
    // Keeps the first picture alive, as the preview is updated again before the two are compared.
    const pf::Ref<pf::Image> plain = preview->image()->image()->image();
    EXPECT_EQ(plain->width(), int(GXScaleWidthToScreen(900)));
    EXPECT_EQ(plain->height(), int(GXScaleHeightToScreen(600)));

    // The preview is not told which profile to use and draws the active one, so the profile has to
    // be made active before the next update. Full window opacity keeps the red from blending with
    // what lies behind it.
    MA::setCaptionProfileForegroundColor(profile, *GXColorYellow());
    MA::setCaptionProfileWindowOpacity(profile, 1.0);
    MA::setCaptionProfileWindowColor(profile, *GXColorRed());
    MA::setActiveCaptionProfile(profile);
    preview->updateCaptionPreview();
    const pf::Ref<pf::Image> styled = preview->image()->image()->image();
    // The bottom centre holds the caption: under a red window now.
    const uint32_t pixel = styled->pixelAt(styled->width() / 2, styled->height() - 14);
    EXPECT_NE(pixel, plain->pixelAt(plain->width() / 2, plain->height() - 14));
    // Bits 16 to 23 hold red: 0xffff0000 shifted by 16 and masked gives 0xff. Yellow text has full
    // red too, so the check holds whether the point falls on a letter or on the window around it.
    EXPECT_EQ((pixel >> 16) & 0xff, 0xffu) << std::hex << pixel;
}

TEST_F(SettingsAccessibilityCaptioningChooserTest, ThePreviewDrawsTheSampleWithTheActiveStyle) {
    expectSampleWithTheActiveStyle(profile);
}

// The same on a 1080-line screen, where the sample is drawn larger.
class SettingsAccessibilityCaptioningAt1080Test : public SettingsAccessibilityCaptioningChooserTest {
protected:
    // Set in the constructor because GoogleTest runs that before SetUp, so the size is known by
    // the time the harness is set up.
    SettingsAccessibilityCaptioningAt1080Test() { screenSize = {1920, 1080}; }
};

TEST_F(SettingsAccessibilityCaptioningAt1080Test, ThePreviewDrawsTheSampleWithTheActiveStyle) {
    // Makes sure that scaling really enlarges the sample on this screen; otherwise the test would
    // merely repeat the smaller case.
    ASSERT_GT(GXScaleWidthToScreen(900), 900);
    expectSampleWithTheActiveStyle(profile);
}

// The row counts and the default font must be the same as on the smaller screen. The profile from
// SetUp has no style values, so Helvetica is the fallback here.
TEST_F(SettingsAccessibilityCaptioningAt1080Test, TheEditScreenShowsItsFourSections) {
    show(pf::make<SettingsAccessibilityCaptioningEditStyleController>("Mine", profile));
    EXPECT_EQ((std::vector<int32_t>{rows(0), rows(1), rows(2), rows(3)}), (std::vector<int32_t>{1, 3, 2, 3}));
    EXPECT_EQ(item(1, 0)->rightJustifiedText(), "Helvetica");
}

}  // namespace
