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
    bool loadAndWait(const std::string& script) {
        if (!run(script)) return false;
        return until([&] { return menuUp(); });
    }
};

TEST_F(KRXJSPopUpMenuTest, MenuClosesAShownMenuAndCallsOnCancelOnce) {
    ASSERT_TRUE(loadAndWait("m.load(popUp);"));
    ui().settle();
    ui().press(kGXRemoteMenuButton);
    ui().settle();
    EXPECT_FALSE(menuUp());
    ASSERT_TRUE(until([&] { return json("cancels") == "1"; }));
    // The menu is gone for good: a later press reaches the page, not the script.
    ui().press(kGXRemoteMenuButton);
    ui().settle();
    EXPECT_EQ(json("cancels"), "1");
}

TEST_F(KRXJSPopUpMenuTest, LoadWhileShownDoesNothingAndCancelClosesIt) {
    ASSERT_TRUE(loadAndWait("m.load(popUp);"));
    pf::Ref<KRXJSPopUpMenuControl> menu = native();
    ASSERT_TRUE(menu);
    GXContextMenuControl* shown = menu->popUpMenu();
    ASSERT_TRUE(shown);
    // The menu's entries are the page's items, made by the page's control factory.
    EXPECT_EQ(menu->dataCount(), 2);
    EXPECT_EQ(menu->hashForDataAtIndex(1), std::optional<std::string>("b"));
    EXPECT_TRUE(menu->controlForData(menu->dataAtIndex(0), nullptr, nullptr));
    ASSERT_TRUE(run("m.load(popUp);"));
    ui().settle();
    EXPECT_EQ(menu->popUpMenu(), shown);
    ASSERT_TRUE(run("m.cancel();"));
    ui().settle();
    EXPECT_FALSE(menuUp());
    ASSERT_TRUE(until([&] { return json("cancels") == "1"; }));
}

TEST_F(KRXJSPopUpMenuTest, APageOfAnotherTypeIsOnlyLogged) {
    ASSERT_TRUE(run("m.load(page('<dialog id=\"d\"><title>Hi</title><description>There</description></dialog>'));"));
    ASSERT_TRUE(until([&] { return logged(3, "Expecting document of type popUpMenu to load context menu, got dialog instead"); }));
    EXPECT_FALSE(menuUp());
    EXPECT_EQ(json("cancels"), "0");
}

TEST_F(KRXJSPopUpMenuTest, ConstructionTakesNoArguments) {
    EXPECT_EQ(raised("new krx.PopupMenu(1, 2)"), "PopupMenu constructor expected 0 arguments but got 2.");
}

}  // namespace
