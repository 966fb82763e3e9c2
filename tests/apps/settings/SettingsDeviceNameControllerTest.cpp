#include "apps/settings/SettingsDeviceNameController.h"

#include "tests/apps/settings/SettingsScreenTestSupport.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuView.h"
#include "ui/textentry/GXTextEntryControl.h"
#include "ui/textentry/GXTextEntryController.h"
#include "ui/textentry/GXTextFieldControl.h"

#include <gtest/gtest.h>

namespace {

using settingstest::SettingsScreenTest;

class SettingsDeviceNameTest : public SettingsScreenTest {
protected:
    pf::Ref<SettingsDeviceNameController> openNames() {
        auto screen = SettingsDeviceNameController::init();
        open(screen);
        return screen;
    }
    static GXListView& list(SettingsDeviceNameController& screen) { return *screen.menuView()->list(); }
    static int32_t selectedRow(SettingsDeviceNameController& screen) { return list(screen).selectedIndexPath()->row(); }
    static int32_t rowNamed(SettingsDeviceNameController& screen, const std::string& name) {
        for (size_t row = 0; row < screen.names().size(); ++row)
            if (screen.names()[row] == name) return int32_t(row);
        return -1;
    }
    void choose(SettingsDeviceNameController& screen, int32_t row) {
        list(screen).selectRowAtIndexPath(*pf::IndexPath::make(0, row));
        ui().settle();
        ui().press(kGXRemoteSelectButton);
        ui().settle();
    }
};

TEST_F(SettingsDeviceNameTest, AChosenNameGoesIntoTheTemplateAndTheScreenLeaves) {
    ASSERT_EQ(text("SettingDeviceNameVimmera"), "Vimmera");
    ASSERT_EQ(text("SettingDeviceNameTemplate"), "^1 ^2");
    auto screen = openNames();
    EXPECT_EQ(screen->listNumberOfRowsInSection(list(*screen), 0), int32_t(screen->names().size() + 1));
    EXPECT_EQ(screen->names().front(), "Vimmera");
    EXPECT_EQ(selectedRow(*screen), 0) << "the default name is the first row";
    auto custom = pf::dynamicCast<GXMenuItem>(
        *screen->listMenuItemForRowAtIndexPath(list(*screen), *pf::IndexPath::make(0, int32_t(screen->names().size()))));
    EXPECT_EQ(custom->text(), text("SettingDeviceNameCustom"));
    EXPECT_TRUE(custom->accessories().empty());

    int32_t den = rowNamed(*screen, "Den");
    ASSERT_GT(den, 0);
    choose(*screen, den);
    EXPECT_EQ(device.named, std::vector<std::string>{"Den Vimmera"});
    EXPECT_EQ(top(), opener.get()) << "the screen took itself off";
    EXPECT_EQ(ui().soundsPlayed().back(), 1);

    auto again = openNames();
    EXPECT_EQ(selectedRow(*again), den) << "the current name's row is selected";
    choose(*again, 0);
    EXPECT_EQ(device.name, "Vimmera") << "the default name stands alone";
}

TEST_F(SettingsDeviceNameTest, ATypedNameNamesTheBoxAndAnEmptyOneOnlyGoesBack) {
    device.name = "";
    auto screen = openNames();
    choose(*screen, int32_t(screen->names().size()));
    auto* entry = dynamic_cast<GXTextEntryController*>(top());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry, screen->customNameController());
    EXPECT_EQ(entry->editor()->textLengthLimit(), kSettingsDeviceNameLengthLimit);
    ui().typeText(std::string(kSettingsDeviceNameLengthLimit, 'x'));
    ui().typeText("y");
    EXPECT_EQ(entry->textField()->stringValue(), std::string(kSettingsDeviceNameLengthLimit, 'x'));
    entry->textField()->setString("My Box");
    screen->textDidEndEditing(*entry->textField());
    ui().settle();
    EXPECT_EQ(device.named, std::vector<std::string>{"My Box"});
    EXPECT_EQ(top(), opener.get()) << "both the entry and the name screen left";

    auto again = openNames();
    EXPECT_EQ(selectedRow(*again), int32_t(again->names().size())) << "a name of no suggestion is the custom row";
    choose(*again, int32_t(again->names().size()));
    auto* second = dynamic_cast<GXTextEntryController*>(top());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->textField()->stringValue(), "My Box") << "the entry starts from the current name";
    second->textField()->setString("");
    again->textDidEndEditing(*second->textField());
    ui().settle();
    EXPECT_EQ(device.named, std::vector<std::string>{"My Box"}) << "an empty name changes nothing";
    EXPECT_EQ(top(), opener.get());
}

class SettingsDeviceNameWithoutFileTest : public SettingsDeviceNameTest {
protected:
    SettingsDeviceNameWithoutFileTest() { withNamesFile = false; }
};

TEST_F(SettingsDeviceNameWithoutFileTest, OnlyTheCustomRowIsLeft) {
    auto screen = openNames();
    EXPECT_TRUE(screen->names().empty());
    EXPECT_EQ(screen->listNumberOfRowsInSection(list(*screen), 0), 1);
    EXPECT_TRUE(logged("SETTING: Failed to locate device name list."));
    EXPECT_EQ(selectedRow(*screen), 0);
}

}  // namespace
