#include "channels/script/KRXJSPopUpMenuControl.h"

#include "tests/channels/script/ScriptViewTestSupport.h"
#include "ui/controllers/GXDialog.h"
#include "ui/controls/GXContextMenuControl.h"
#include "ui/core/events/GXEventTypes.h"

using namespace vtest;

namespace {

constexpr const char* kMenuScript =
    "var cancels = 0;"
    "function page(body) { return krx.parseXML('<krx><body>' + body + '</body></krx>'); }"
    "var popUp = page('<popUpMenu id=\"p\"><sections><menuSection><items>"
    "<oneLineMenuItem id=\"a\"><label>Alpha</label></oneLineMenuItem>"
    "<oneLineMenuItem id=\"b\"><label>Beta</label></oneLineMenuItem>"
    "</items></menuSection></sections></popUpMenu>');"
    "var m = new krx.PopupMenu(); m.onCancel = function() { cancels++; };";

class KRXJSPopUpMenuTest : public ScriptScreenTest {
protected:
    void SetUp() override {
        ScriptScreenTest::SetUp();
        ASSERT_TRUE(run(kMenuScript));
    }
    bool menuUp() const { return GXDialog::isDialogPostedWithIdentifier(kGXContextMenuControlIdentifier); }
    pf::Ref<KRXJSPopUpMenuControl> native() {
        auto menu = std::make_shared<pf::Ref<KRXJSPopUpMenuControl>>();
        EXPECT_TRUE(context->evaluateSynchronously([menu, this](JSContextRef js) {
            JSValueRef value = KRXJSEvaluateScript(js, "m", "", nullptr);
            *menu = pf::Ref<KRXJSPopUpMenuControl>(
                KRXJSObjectGetPrivate<KRXJSPopUpMenuControl>(js, value, context->classForName("PopupMenu")));
        }));
        return *menu;
    }
    // Loads the page (a script expression) into the menu and waits for the load's outcome: the
    // page is built off the main thread, and what it shows comes after the script has returned.
    // Settled, the menu has come up; unsettled, it is still growing on the standing clock.
    bool load(const std::string& page, bool settled = true) {
        if (!run("var loaded = false; m.load(" + page + ", function() { loaded = true; });")) return false;
        if (!until([&] { return json("loaded") == "true"; })) return false;
        if (settled) ui().settle();
        return true;
    }
};

TEST_F(KRXJSPopUpMenuTest, MenuClosesAShownMenuAndCallsOnCancelOnce) {
    // Pressed on a menu that has come up, and on one still appearing: the same outcome.
    for (bool settled : {true, false}) {
        ASSERT_TRUE(run("cancels = 0;"));
        ASSERT_TRUE(load("popUp", settled));
        ASSERT_TRUE(menuUp()) << settled;
        ui().press(kGXRemoteMenuButton);
        ui().settle();
        EXPECT_FALSE(menuUp()) << settled;
        ASSERT_TRUE(until([&] { return json("cancels") == "1"; })) << settled;
        // The menu is gone for good: a later press reaches the page, not the script.
        ui().press(kGXRemoteMenuButton);
        ui().settle();
        EXPECT_EQ(json("cancels"), "1") << settled;
    }
}

TEST_F(KRXJSPopUpMenuTest, LoadWhileShownDoesNothingAndCancelClosesIt) {
    ASSERT_TRUE(load("popUp"));
    ASSERT_TRUE(menuUp());
    pf::Ref<KRXJSPopUpMenuControl> menu = native();
    ASSERT_TRUE(menu);
    GXContextMenuControl* shown = menu->popUpMenu();
    ASSERT_TRUE(shown);
    // The menu's entries are the page's items, made by the page's control factory.
    EXPECT_EQ(menu->dataCount(), 2);
    EXPECT_EQ(menu->hashForDataAtIndex(1), std::optional<std::string>("b"));
    EXPECT_TRUE(menu->controlForData(menu->dataAtIndex(0), nullptr, nullptr));
    ASSERT_TRUE(load("popUp"));
    EXPECT_EQ(menu->popUpMenu(), shown);
    ASSERT_TRUE(run("m.cancel();"));
    ui().settle();
    EXPECT_FALSE(menuUp());
    ASSERT_TRUE(until([&] { return json("cancels") == "1"; }));
}

TEST_F(KRXJSPopUpMenuTest, APageOfAnotherTypeIsOnlyLogged) {
    ASSERT_TRUE(load("page('<dialog id=\"d\"><title>Hi</title><description>There</description></dialog>')"));
    EXPECT_TRUE(logged(3, "Expecting document of type popUpMenu to load context menu, got dialog instead"));
    EXPECT_FALSE(menuUp());
    EXPECT_EQ(json("cancels"), "0");
}

// A page that comes once the channel's script has gone brings up no menu that nobody would hear.
TEST_F(KRXJSPopUpMenuTest, APageThatComesAfterTheScriptHasGoneShowsNothing) {
    pf::Ref<KRXJSPopUpMenuControl> menu = native();
    ASSERT_TRUE(menu);
    // The script object's hold and the test's; the load holds the menu too until it has its page.
    const uint32_t held = menu->refCount();
    // Asked for while the main loop stands, the page can only come after the context has gone.
    ASSERT_TRUE(context->evaluateSynchronously([](JSContextRef js) { KRXJSEvaluateScript(js, "m.load(popUp);", "", nullptr); }));
    bool destroyed = false;
    context->destroy([&] { destroyed = true; });
    ASSERT_TRUE(until([&] { return destroyed && (menuUp() || menu->refCount() < held); }));
    ui().settle();
    EXPECT_FALSE(menuUp());
}

TEST_F(KRXJSPopUpMenuTest, ConstructionTakesNoArguments) {
    EXPECT_EQ(raised("new krx.PopupMenu(1, 2)"), "PopupMenu constructor expected 0 arguments but got 2.");
}

}  // namespace
