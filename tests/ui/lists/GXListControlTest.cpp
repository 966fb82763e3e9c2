/*
 * Checks the basic behaviour of a GXListControl that is activated by hand instead of being pushed
 * on a screen. Rows come either from a provider of strings and ready-made controls or from a small
 * data source with one row that cannot be chosen. The tests cover how rows are made and ordered,
 * how single presses move the selection, and how much height the list asks for. Since no screen
 * drives the list, a test calls for layout itself where it needs the row frames.
 */
#include "ui/lists/GXListControl.h"

#include "platform/foundation/NotificationCenter.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/controls/GXProvider.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXControlFactory.h"
#include "ui/lists/GXControlHeightFactory.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuListItemProvider.h"
#include "ui/lists/GXSelectionLozengeLayer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

using testing::ElementsAre;

namespace {

// Makes a menu item per string datum, 30 points tall.
class TextFactory final : public pf::Object, public GXControlFactory, public GXControlHeightFactory {
public:
    // The factory also has to accept data that are controls already, so one provider can mix both
    // kinds.
    pf::Ref<GXControl> controlForData(const pf::Value& datum, GXControl*, GXControl*) override {
        // A datum that is a control is shown as it is.
        if (auto control = datum.objectValueAs<GXControl>()) return control;
        auto item = GXMenuItem::control();
        item->setText(datum.stringValue());
        return item;
    }
    float heightForControlForData(const pf::Value&, GXControl*) override { return 30; }

private:
    ~TextFactory() override = default;
};

class Strings final : public pf::Object, public GXProvider {
public:
    // After changing this vector a test has to call changed(), since the list learns of the edit
    // through that notification.
    std::vector<pf::Value> data;
    pf::Ref<TextFactory> factory = pf::make<TextFactory>();
    int32_t dataCount() const override { return int64_t(data.size()); }
    // The index is not checked, so callers must stay below dataCount().
    pf::Value dataAtIndex(int32_t i) const override { return data[size_t(i)]; }
    // The hash is the position, not the text, so a datum inserted in front would take over its
    // neighbour's hash.
    std::optional<std::string> hashForDataAtIndex(int32_t i) const override { return std::to_string(i); }
    pf::IRef<GXControlFactory> controlFactory() const override { return pf::IRef<GXControlFactory>(factory); }
    void changed() {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXProviderDataSetChangedNotification, this);
    }

private:
    ~Strings() override = default;
};

class Source final : public pf::Object, public GXMenuListItemProvider {
public:
    int64_t itemCount() override { return 3; }
    // A height of 0 means the row has no height of its own, and the list uses the theme's row
    // height for it.
    float heightForRow(int64_t row) override { return row == 1 ? 80 : 0; }
    // The row in the middle cannot be chosen, so moving between rows 0 and 2 has to step over it.
    bool rowSelectable(int64_t row) override { return row != 1; }
    pf::Ref<GXControl> itemForRow(int64_t row) override {
        auto item = GXMenuItem::control();
        item->setText("Row " + std::to_string(row));
        return item;
    }

private:
    ~Source() override = default;
};

class GXListControlTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override { ui(); }
    pf::Ref<GXListControl> liveList() {
        auto list = GXListControl::listControl();
        list->setFrame({0, 0, 500, 400});
        // Activation is called directly because the list has no view controller to do it.
        list->controlWasActivated();
        return list;
    }
};

// Returns whether the control handled the event; false means the press is left for others.
bool press(GXControl& control, int32_t action, int32_t value = kGXEventValueButtonDown) {
    return control.gxEventAction(*GXEvent::eventWithActionValue(action, value));
}

}  // namespace

TEST_F(GXListControlTest, RowsComeFromControlsOrTheFactoryTopDown) {
    auto list = liveList();
    auto strings = pf::make<Strings>();
    auto own = GXMenuItem::control();
    strings->data = {pf::Value(pf::Ref<pf::Object>(own)), "made"};
    list->setProvider(pf::IRef<GXProvider>(strings));
    // Positions the rows now, so that their frames can be compared below.
    list->layoutSubcontrols();
    ASSERT_EQ(list->dataCount(), 2);
    EXPECT_EQ(list->rowAtIndex(0), own.get());
    EXPECT_EQ(dynamic_cast<GXMenuItem*>(list->rowAtIndex(1))->text(), "made");
    EXPECT_FLOAT_EQ(list->heightForRowAtIndex(0), 30);
    // The y axis points up, so the first row has the larger y.
    EXPECT_GT(list->rowAtIndex(0)->frame().origin.y, list->rowAtIndex(1)->frame().origin.y);

    size_t before = ui().notificationCount(ListControlSelectionChangedNotification);
    strings->data.push_back("third");
    strings->changed();
    EXPECT_EQ(list->dataCount(), 3);
    // Exactly one notification follows the reload, even though the selected index itself has not
    // moved.
    EXPECT_EQ(ui().notificationCount(ListControlSelectionChangedNotification), before + 1);
}

TEST_F(GXListControlTest, UpAndDownMoveOverRowsThatCannotBeChosen) {
    auto list = liveList();
    auto source = pf::make<Source>();
    list->setDatasource(pf::IWeak<GXMenuListItemProvider>(source.get()));
    EXPECT_FLOAT_EQ(list->heightForRowAtIndex(0), GXThemeInfo::sharedTheme()->listRowHeight());
    EXPECT_FLOAT_EQ(list->heightForRowAtIndex(1), 80);
    ui().clearRecords();
    // Row 1 is skipped, so a single press goes from 0 to 2.
    EXPECT_TRUE(press(*list, kGXRemoteDownButton));
    EXPECT_EQ(list->selection(), 2);
    EXPECT_TRUE(press(*list, kGXRemoteDownButton, kGXEventValueButtonUp));
    EXPECT_FALSE(press(*list, kGXRemoteTouchDown));  // the last row: the press goes on
    EXPECT_TRUE(press(*list, kGXRemoteTouchUp));
    EXPECT_EQ(list->selection(), 0);
    ui().runUntilIdle();
    // There is one sound for each of the two moves; the press refused at the last row adds none.
    EXPECT_THAT(ui().soundsPlayed(), ElementsAre(15, 15));
}

TEST_F(GXListControlTest, TheHeightToAMaximumCountsWholeRowsAndTheGlow) {
    auto list = liveList();
    auto strings = pf::make<Strings>();
    strings->data = {"a", "b", "c", "d"};
    list->setProvider(pf::IRef<GXProvider>(strings));
    // The room kept for the glow is the larger of the lozenge's and its backing's, each taken as
    // top plus bottom.
    float glow = list->selectionLozenge()->topGlowHeight() + list->selectionLozenge()->bottomGlowHeight();
    glow = std::max(glow, list->selectionLozengeBacking()->topGlowHeight() +
                              list->selectionLozengeBacking()->bottomGlowHeight());
    ASSERT_GT(glow, 0);
    // A maximum smaller than the glow leaves no space for rows, and the result is 0 rather than a
    // negative height.
    EXPECT_FLOAT_EQ(list->listHeightToMaximum(glow - 1), 0);
    // Of the 75 points left for 30 point rows, two whole rows fit, making 60. With a maximum of
    // 1000 all four rows count, 120, and the rest goes unused.
    EXPECT_FLOAT_EQ(list->listHeightToMaximum(glow + 75), glow + 60);
    EXPECT_FLOAT_EQ(list->listHeightToMaximum(1000), glow + 120);
    list->setSelectionLozengeStyle(kGXListControlNoLozenge);
    EXPECT_EQ(list->selectionLozenge(), nullptr);
    // Without a lozenge nothing is set aside for the glow, so the same 75 points give just the 60
    // of the rows.
    EXPECT_FLOAT_EQ(list->listHeightToMaximum(75), 60);
}
