#include "ui/lists/GXMenuItemMediator.h"

#include "tests/support/ui/UIHarnessTest.h"
#include "ui/lists/GXMenuItem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The owner the mediator's messages go to.
class Owner : public pf::Object {
public:
    void showPreview(const pf::Value& object) { calls.push_back("preview " + object.description()); }
    void open() { calls.push_back("open"); }
    std::vector<std::string> calls;
};

class Bystander final : public pf::Object {};

class GXMenuItemMediatorTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override { ui(); }
};

}  // namespace

TEST_F(GXMenuItemMediatorTest, KeepsItsRowAndTheActionsObjectUntilAnotherReplacesIt) {
    pf::Weak<GXMenuItem> row;
    pf::Weak<Bystander> first;
    pf::Ref<GXMenuItemMediator> mediator;
    {
        auto item = GXMenuItem::control();
        row = item;
        mediator = GXMenuItemMediator::mediatorWithMenuItem(item);
        auto object = pf::make<Bystander>();
        first = object;
        mediator->setMenuActionSelectorWithObject(GXMenuItemMediator::selector(&Owner::open),
                                                  pf::Value(pf::Ref<pf::Object>(object)));
    }
    ASSERT_TRUE(row.strongRef());
    EXPECT_EQ(mediator->menuItem().get(), row.strongRef().get());
    EXPECT_TRUE(first.strongRef()) << "the action's object is the mediator's";

    mediator->setMenuActionSelectorWithObject(GXMenuItemMediator::selector(&Owner::showPreview), pf::Value("second"));
    EXPECT_FALSE(first.strongRef()) << "the previous object is let go of";
    EXPECT_EQ(mediator->object(), pf::Value("second"));

    // Setting the message alone leaves the object in place.
    mediator->setMenuActionSelector(GXMenuItemMediator::selector(&Owner::open));
    EXPECT_EQ(mediator->object(), pf::Value("second"));
}

TEST_F(GXMenuItemMediatorTest, ItsMessagesReachOnlyTheClassTheyWereMadeFor) {
    auto mediator = GXMenuItemMediator::mediatorWithMenuItem(GXMenuItem::control());
    EXPECT_FALSE(mediator->mediaPreviewSelector());
    EXPECT_FALSE(mediator->menuActionSelector());
    mediator->setMediaPreviewSelector(GXMenuItemMediator::selector(&Owner::showPreview));
    mediator->setMenuActionSelectorWithObject(GXMenuItemMediator::selector(&Owner::open), pf::Value(7));

    auto owner = pf::make<Owner>();
    auto bystander = pf::make<Bystander>();
    EXPECT_TRUE(mediator->mediaPreviewSelector()(*owner, mediator->object()));
    EXPECT_TRUE(mediator->menuActionSelector()(*owner, mediator->object()));
    EXPECT_FALSE(mediator->menuActionSelector()(*bystander, mediator->object()));
    EXPECT_EQ(owner->calls, (std::vector<std::string>{"preview 7", "open"}));
}
