#include "tests/channels/markupapps/KRXAppTestSupport.h"

#include "channels/markupapps/KRXAppEventDelegate.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"

namespace {

const char* kScript =
    "function log(x) { kit.localStorage.setItem('log', (kit.localStorage.getItem('log') || '') + x + ';'); }"
    "kit.onStart = function () {"
    "  var doc = kit.parse('<document><stackTemplate id=\"ev\"><collectionList><shelf id=\"shelf\"><section>"
    "<lockup id=\"handled\"><title>A</title></lockup><lockup id=\"quiet\"><title>B</title></lockup>"
    "<lockup id=\"prevent\"><title>C</title></lockup></section></shelf></collectionList></stackTemplate></document>');"
    "  var lockups = doc.getElementsByTagName('lockup');"
    "  lockups[0].addEventListener('select', function (e) { log('select'); });"
    "  lockups[0].addEventListener('play', function (e) { log('play'); });"
    "  lockups[0].addEventListener('hold', function (e) { log('hold'); });"
    "  lockups[2].addEventListener('select', function (e) { e.preventDefault(); log('prevented'); });"
    "  kit.navigation.push(doc);"
    "};";

// A template screen that performs the default action of what its items leave to it.
class DefaultActionScreen final : public KRXAppEventDelegate {
public:
    std::vector<std::pair<int64_t, GXControl*>> asked;
    bool _handleDefaultActionForAppEventWithControl(int64_t type, GXControl& control) override {
        asked.emplace_back(type, &control);
        return true;
    }
};

class KRXAppEventDelegateTest : public vtest::KRXAppTest {
protected:
    void SetUp() override {
        KRXAppTest::SetUp();
        app = channelApp(kScript);
        ui().pushController(app);
        ASSERT_TRUE(spinUntil([&] { return app->documents().size() == 1; }));
        auto root = app->documents()[0]->templateElement();
        shelf = pf::make<GXControl>();
        shelf->setObject(pf::Value(find(root, "shelf")));
        for (const char* id : {"handled", "quiet", "prevent"}) {
            auto control = pf::make<GXControl>();
            control->setObject(pf::Value(find(root, id)));
            control->setEventDelegate(pf::IWeak<GXEventDelegate>(KRXAppEventDelegate::sharedInstance()));
            shelf->addSubview(control);
            lockups[id] = control;
        }
    }
    static pf::Ref<LKViewElement> find(const pf::Ref<LKViewElement>& element, const std::string& id) {
        if (!element) return nullptr;
        if (element->attributeValueForName("id") == id) return element;
        for (const auto& child : element->children()) {
            if (auto found = find(child, id)) return found;
        }
        return nullptr;
    }
    bool send(const std::string& id, int32_t action, int32_t value) {
        auto event = GXEvent::eventWithActionValue(action, value);
        return KRXAppEventDelegate::sharedInstance()->gxEventActionWithControl(*event, *lockups[id]);
    }
    std::string scriptLog() { return app->appInfo()->localStorage()->getItem("log").value_or(""); }
    // Lets the script and the main thread finish what they were handed.
    void drain() {
        for (int i = 0; i < 20; ++i) {
            ui().runUntilIdle();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    pf::Ref<KRXAppController> app;
    pf::Ref<GXControl> shelf;
    std::map<std::string, pf::Ref<GXControl>> lockups;
};

TEST_F(KRXAppEventDelegateTest, ScriptsGetSelectPlayAndHoldAndTheSoundFitsTheOutcome) {
    ASSERT_TRUE(lockups["handled"]->object().objectValue());
    struct Case {
        const char* what;
        const char* lockup;
        int32_t action;
        int32_t value;
        bool taken;
        std::string logged;  // what the script heard, to wait for
        std::vector<int32_t> sounds;
    };
    const Case cases[] = {
        {"select handled", "handled", kGXRemotePlayPauseSelectButton, 1, true, "select;", {4}},
        {"its release stays with the control", "handled", kGXRemotePlayPauseSelectButton, 0, false, "", {}},
        {"select held stays with the control", "handled", kGXRemotePlayPauseSelectButton, 4, false, "", {}},
        {"select nobody handles", "quiet", kGXRemotePlayPauseSelectButton, 1, true, "", {18}},
        {"hold plays nothing", "handled", kGXRemoteContextMenu, 1, true, "hold;", {}},
        {"hold nobody handles still plays nothing", "quiet", kGXRemoteContextMenu, 1, true, "", {}},
        {"a repeated play is sent again", "handled", kGXRemotePlayPauseButton, 2, true, "play;", {1}},
        {"prevented, handled", "prevent", kGXRemotePlayPauseSelectButton, 1, true, "prevented;", {4}},
    };
    for (const Case& c : cases) {
        app->appInfo()->localStorage()->removeItem("log");
        ui().clearRecords();
        EXPECT_EQ(send(c.lockup, c.action, c.value), c.taken) << c.what;
        if (!c.logged.empty()) {
            EXPECT_TRUE(spinUntil([&] { return scriptLog() == c.logged; })) << c.what << ": " << scriptLog();
        }
        if (!c.sounds.empty()) {
            EXPECT_TRUE(spinUntil([&] { return !ui().soundsPlayed().empty(); })) << c.what;
        }
        drain();
        EXPECT_EQ(ui().soundsPlayed(), c.sounds) << c.what;
    }
}

TEST_F(KRXAppEventDelegateTest, OnlyElementsTakeAndOnlySelectPlayAndHoldAreTaken) {
    for (int32_t action : {kGXRemoteUpButton, kGXRemoteDownButton, kGXRemoteLeftButton, kGXRemoteRightButton,
                           kGXRemoteMenuButton}) {
        EXPECT_FALSE(send("handled", action, 1)) << action;
    }
    auto plain = pf::make<GXControl>();
    plain->setObject(pf::Value("not an element"));
    auto event = GXEvent::eventWithActionValue(kGXRemotePlayPauseSelectButton, 1);
    EXPECT_FALSE(KRXAppEventDelegate::sharedInstance()->gxEventActionWithControl(*event, *plain));
    EXPECT_FALSE(KRXAppEventDelegate::sharedInstance()->gxKeyEventWithControl(*event, *lockups["handled"]));
    drain();
    EXPECT_TRUE(ui().soundsPlayed().empty());
}

TEST_F(KRXAppEventDelegateTest, TheEnclosingScreenPerformsTheDefaultActionThroughAWeakWrapper) {
    auto screen = pf::make<DefaultActionScreen>();
    auto wrapper = pf::make<KRXWeakEventDelegate>(pf::IRef<GXEventDelegate>(screen));
    shelf->setEventDelegate(pf::IWeak<GXEventDelegate>(wrapper));
    EXPECT_EQ(KRXAppEventDelegate::appEventDelegateWithEventDelegate(pf::IRef<GXEventDelegate>(wrapper)), screen);

    ui().clearRecords();
    EXPECT_TRUE(send("quiet", kGXRemotePlayPauseSelectButton, 1));
    ASSERT_TRUE(spinUntil([&] { return !screen->asked.empty(); }));
    EXPECT_EQ(screen->asked[0], (std::pair<int64_t, GXControl*>(kKRXAppEventSelect, shelf.get())))
        << "asked with the control it delegates for";
    drain();
    EXPECT_TRUE(ui().soundsPlayed().empty()) << "the screen took it: no sound";

    // A listener that prevents the default keeps the screen out of it.
    screen->asked.clear();
    EXPECT_TRUE(send("prevent", kGXRemotePlayPauseSelectButton, 1));
    ASSERT_TRUE(spinUntil([&] { return !ui().soundsPlayed().empty(); }));
    EXPECT_EQ(ui().soundsPlayed(), std::vector<int32_t>{4});
    EXPECT_TRUE(screen->asked.empty());

    // A highlight from the screen reaches the script and is never a sound.
    ui().clearRecords();
    EXPECT_TRUE(KRXAppEventDelegate::sharedInstance()->dispatchAppEventWithControl(kKRXAppEventHighlight, *lockups["quiet"]));
    ASSERT_TRUE(spinUntil([&] { return !screen->asked.empty(); }));
    EXPECT_EQ(screen->asked[0].first, kKRXAppEventHighlight);

    screen = nullptr;
    auto event = GXEvent::eventWithActionValue(kGXRemotePlayPauseSelectButton, 1);
    EXPECT_FALSE(wrapper->gxEventActionWithControl(*event, *shelf));
    EXPECT_FALSE(wrapper->gxKeyEventWithControl(*event, *shelf));
    EXPECT_FALSE(KRXAppEventDelegate::appEventDelegateWithEventDelegate(pf::IRef<GXEventDelegate>(wrapper)));
}

}  // namespace
