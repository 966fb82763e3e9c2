#include "tests/support/ui/UIHarnessTest.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/KeyEvent.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXLog.h"
#include "app/vimmera/EventScript.h"
#include "ui/controllers/GXContentController.h"
#include "ui/controllers/GXController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXPopUpManager.h"
#include "media/images/GXURLImageProxy.h"
#include "platform/foundation/URL.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXAsyncImageControl.h"
#include "ui/controls/GXScrollingTextControl.h"
#include "ui/core/controls/GXControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/core/window/GXScreen.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

using testing::ElementsAre;
using vimmera::ControllerInfo;

namespace {

pf::Ref<GXControl> label(const std::string& name, const std::string& text, pf::Rect frame) {
    auto control = GXControl::control();
    control->setName(name);
    control->setValueForKey(pf::Value(text), "text");
    control->setFrame(frame);
    return control;
}

// A screen with a title and one line of text, as a list or a detail page would start.
pf::Ref<GXController> screenWithText(const std::string& title, const std::string& text) {
    auto content = GXControl::control();
    content->addSubview(label("Heading", text, {100, 600, 400, 40}));
    auto controller = GXController::controllerWithContentControl(content);
    controller->setTitle(title);
    return controller;
}

// A tile that lights up while it is focused, as buttons of the shell do.
class Tile final : public GXControl {
public:
    Tile() {
        setAcceptsFocus(true);
        setBackgroundColor(PFColor::colorWithRGBA(0.2, 0.2, 0.2, 1));
    }
    void controlWasFocused() override {
        setBackgroundColor(PFColor::colorWithRGBA(1, 1, 1, 1));
        if (whenFocused) whenFocused();
    }
    void controlWasUnfocused() override {
        setBackgroundColor(PFColor::colorWithRGBA(0.2, 0.2, 0.2, 1));
    }

    std::function<void()> whenFocused;

private:
    ~Tile() override = default;
};

// A screen with a row of three tiles, left to right; in `screen` when one is given.
struct RowScreen {
    explicit RowScreen(pf::Ref<GXController> screen = nullptr) : row(GXControl::control()) {
        row->setAcceptsFocus(true);
        row->setFrame({0, 0, 1280, 720});
        for (int i = 0; i < 3; ++i) {
            auto tile = pf::make<Tile>();
            tile->setName("Tile" + std::to_string(i + 1));
            tile->setFrame({140.0 + 400 * i, 300, 200, 120});
            row->addSubview(tile);
            tiles.push_back(tile);
        }
        if (screen) screen->addSubview(row);
        controller = screen ? screen : GXController::controllerWithContentControl(row);
    }
    pf::Ref<GXControl> row;
    std::vector<pf::Ref<Tile>> tiles;
    pf::Ref<GXController> controller;
};

// The screen a service's answer brings up, of a class of its own.
class AnswerScreen final : public GXContentController {
private:
    ~AnswerScreen() override = default;
};

uint32_t pixelAtCenter(pf::Image& image, const pf::Rect& frame) {
    return image.pixelAt(int(frame.origin.x + frame.size.width / 2),
                         int(frame.origin.y + frame.size.height / 2));
}

using UIHarnessScreens = vtest::UIHarnessTest;

TEST_F(UIHarnessScreens, MenuPopsBackToTheFirstScreenWithTheExitSound) {
    struct Way {
        const char* name;
        std::function<void(vimmera::UIHarness&)> sendMenu;
    };
    const Way ways[] = {
        {"the remote's Menu button", [](vimmera::UIHarness& ui) { ui.press(kGXRemoteMenuButton); }},
        {"Escape on the window's keyboard",
         [](vimmera::UIHarness& ui) {
             ui.sendKey({pf::KeyEvent::Type::KeyDown, pf::kKeyUsageEscape, 0, false, {}, 0});
             ui.sendKey({pf::KeyEvent::Type::KeyUp, pf::kKeyUsageEscape, 0, false, {}, 0});
         }},
    };
    ui().pushController(screenWithText("First", "FirstScreenHeading"));
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        ui().pushController(screenWithText("Second", "SecondScreenHeading"));
        ASSERT_EQ(ui().controllerStack().front(), (ControllerInfo{"GXContentController", "Second"}));
        ui().clearRecords();

        way.sendMenu(ui());

        auto stack = ui().controllerStack();
        ASSERT_EQ(stack.size(), 1u);
        EXPECT_EQ(stack.front(), (ControllerInfo{"GXContentController", "First"}));
        EXPECT_THAT(ui().soundsPlayed(), ElementsAre(2));
        // What the user sees is the first screen's heading, and only that.
        EXPECT_THAT(ui().topScreen().visibleTexts(), ElementsAre("FirstScreenHeading"));
        std::string dump = ui().dump();
        EXPECT_NE(dump.find("GXControl \"Heading\" (100, 600, 400 x 40) text=\"FirstScreenHeading\""),
                  std::string::npos)
            << dump;
        EXPECT_EQ(dump.find("SecondScreenHeading"), std::string::npos) << dump;
    }
}

TEST_F(UIHarnessScreens, RightMovesTheFocusAlongARowWithOneClickPerMove) {
    RowScreen screen;
    ui().pushController(screen.controller);
    ASSERT_EQ(ui().focusedControl(), screen.tiles[0].get());
    ui().settle();
    pf::Rect third = ui().pixelFrame(*screen.tiles[2]);
    uint32_t unfocused = pixelAtCenter(*ui().screenshot(), third);
    ui().clearRecords();

    ui().press(kGXRemoteRightButton);
    EXPECT_EQ(ui().focusedControl(), screen.tiles[1].get());
    ui().press(kGXRemoteRightButton);

    EXPECT_EQ(ui().focusedControl(), screen.tiles[2].get());
    EXPECT_THAT(ui().soundsPlayed(), ElementsAre(15, 15));
    auto chain = ui().focusChain();
    ASSERT_GE(chain.size(), 2u);
    EXPECT_EQ(chain.back(), screen.tiles[2].get());
    EXPECT_EQ(chain[chain.size() - 2], screen.row.get());
    ui().settle();
    EXPECT_NE(pixelAtCenter(*ui().screenshot(), third), unfocused);
    // The tree says the same as the pixels.
    EXPECT_TRUE(ui().topScreen().findName("Tile3")->focused);
    EXPECT_FALSE(ui().topScreen().findName("Tile1")->focused);

    // The focus tree a developer dumps shows the same chain, line by line.
    ui().captureLog({kKRXSystemLog}, 4);
    ui().focusedControl()->_dumpFocusTree();
    auto lines = ui().logLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().message, "--------- Focus Tree ---------");
    EXPECT_EQ(lines.size(), chain.size() + 2);

    // At the end of the row the focus stays where it is, silently.
    ui().clearRecords();
    ui().press(kGXRemoteRightButton);
    EXPECT_EQ(ui().focusedControl(), screen.tiles[2].get());
    EXPECT_THAT(ui().soundsPlayed(), testing::Not(testing::Contains(15)));
}

TEST_F(UIHarnessScreens, APopUpGoesAwayWhenTheClockPassesItsTimeOut) {
    ui().pushController(screenWithText("Home", "HomeHeading"));
    GXControl* focusedBefore = ui().focusedControl();
    constexpr double kTimeOut = 8;
    GXPopUpManager::sharedInstance()->postPopUpWithControlIdentifierPositionSizeOptions(
        label("Badge", "VolumeBadge", {0, 0, 10, 10}), "volume", 10, {0.1, 0.1},
        pf::Value::dictionary({{kGXPopUpTimeoutValueKey, pf::Value(kTimeOut)},
                               {kGXPopUpPostImmediately, pf::Value(true)}}));
    ui().runUntilIdle();
    ASSERT_NE(ui().screen().findText("VolumeBadge"), nullptr) << ui().dump();
    // A pop-up that does not take focus leaves the focus on the screen below.
    EXPECT_EQ(ui().focusedControl(), focusedBefore);

    ui().advance(kTimeOut - 0.1);
    EXPECT_NE(ui().screen().findText("VolumeBadge"), nullptr);
    ui().advance(1);
    EXPECT_EQ(ui().screen().findText("VolumeBadge"), nullptr) << ui().dump();
    EXPECT_NE(ui().screen().findText("HomeHeading"), nullptr);
}

TEST_F(UIHarnessScreens, HeldAndTypedInputArrivesAsTheRemoteAndKeyboardSendIt) {
    auto received = std::make_shared<std::vector<std::string>>();
    auto content = GXControl::control();
    content->setAcceptsFocus(true);
    content->setEventHandlerBlock([received](GXEvent& event) {
        std::string entry = std::to_string(event.remoteAction()) + "/" + std::to_string(event.value());
        pf::Value characters = event.eventDictionary()[kGXKeyEventCharactersKey];
        if (characters.isString()) entry += " " + characters.stringValue();
        received->push_back(entry);
        return true;
    });
    ui().pushController(GXController::controllerWithContentControl(content));

    ui().hold(kGXRemoteRightButton, 1.0);
    ui().typeText("a");
    ui().press(kGXRemoteMenuButton);

    ASSERT_GE(received->size(), 4u);
    EXPECT_EQ(received->front(), "7/1");
    EXPECT_EQ((*received)[1], "7/2");  // the held button repeats before it is let go
    auto released = std::find(received->begin(), received->end(), "7/0");
    ASSERT_NE(released, received->end());
    EXPECT_THAT(std::vector<std::string>(released + 1, received->end()), ElementsAre("49/1 a", "1/1"));
    EXPECT_GE(ui().notificationCount("GXUserActionNotification"), received->size());
}

TEST_F(UIHarnessScreens, RunsAtEitherInterfaceSize) {
    useSize(1920, 1080);
    RowScreen screen;
    ui().pushController(screen.controller);
    ui().settle();
    auto shot = ui().screenshot();
    EXPECT_EQ(shot->width(), 1920);
    EXPECT_EQ(shot->height(), 1080);
    EXPECT_EQ(ui().screen().frame, pf::Rect(0, 0, 1920, 1080));
    // The focused tile is drawn where the tree puts it, y counted from the top in pixels.
    pf::Rect tile = ui().pixelFrame(*screen.tiles[0]);
    EXPECT_EQ(tile, pf::Rect(140, 1080 - 420, 200, 120));
    EXPECT_EQ(shot->pixelAt(int(tile.origin.x) + 5, int(tile.origin.y) + 5) & 0xffffff, 0xffffffu);
    EXPECT_NE(shot->pixelAt(int(tile.origin.x) + 5, int(tile.origin.y) - 5) & 0xffffff, 0xffffffu);
}

// What a test leaves in the process-wide window state must not reach the next test: a layer
// something keeps past the test keeps no animation (it would keep the next harness drawing frame
// by frame), and a test at 1920 x 1080 leaves the shared theme at 1280 x 720 even when a fixture
// then sets only the drawing bounds back.
TEST_F(UIHarnessScreens, ATestLeavesNoAnimationsAndTheUsualSizeBehind) {
    useSize(1920, 1080);
    RowScreen screen;
    ui().pushController(screen.controller);
    ui().settle();
    pf::Ref<PFLayer> kept(screen.tiles[0]->layer());
    auto pulse = PFBasicAnimation::animationWithKeyPath("opacity");
    pulse->setFromValue(0.0);
    pulse->setToValue(1.0);
    pulse->setDuration(1);
    pulse->setRepeatCount(1e9);
    kept->addAnimationForKey(pulse, "pulse");
    const size_t running = PFLayer::runningAnimationCount();
    ASSERT_GT(running, 0u);
    ASSERT_EQ(GXThemeInfo::sharedTheme()->dividerRowHeight(), std::floor(1080 / 22.5f));

    TearDown();
    EXPECT_TRUE(kept->animationKeys().empty());
    EXPECT_LT(PFLayer::runningAnimationCount(), running);
    GXScreen::setDrawingBounds({0, 0, 1280, 720});
    EXPECT_EQ(GXThemeInfo::sharedTheme()->dividerRowHeight(), std::floor(720 / 22.5f));
}

TEST_F(UIHarnessScreens, StringLookupsAnswerTheirKeys) {
    ui();
    // The harness's bundle holds no string table, so the default table's lookups answer keys...
    std::string bundle = root().path() + "/Applications/Vimmera.app";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(bundle))
        EXPECT_NE(entry.path().extension(), ".strings") << entry.path();
    const std::string key = "LanshareFailedToConnectTitle";
    EXPECT_EQ(GXLocalizedStringManager::gexloLocalizedStringForKeyInFile(key, std::nullopt), key);
    // ...because the lookups read that bundle: a table put there answers its text.
    std::ofstream(bundle + "/Localizable.strings") << "\"" << key << "\" = \"Cannot connect\";\n";
    GXLocalizedStringManager::sharedInstance()->resouceBundleHasChangedAtPath(bundle);
    EXPECT_EQ(GXLocalizedStringManager::gexloLocalizedStringForKeyInFile(key, std::nullopt),
              "Cannot connect");
    std::filesystem::remove(bundle + "/Localizable.strings");
    GXLocalizedStringManager::sharedInstance()->resouceBundleHasChangedAtPath(bundle);
}

TEST(EventScript, ReadsButtonsAndTextAtTheirTimes) {
    std::string message;
    auto events = vimmera::parseEventScript("# a walk along the row\n"
                                          "0 Right\n"
                                          "\n"
                                          "0.5   kGXRemoteMenuButton\n"
                                          "1.25 text:Hello world\n"
                                          "2 select\n"
                                          "3 Left\t # back along the row\n"
                                          "4 text:a # b\n"
                                          "5 hid: displayRecovery \n",
                                          &message);
    ASSERT_TRUE(events) << message;
    ASSERT_EQ(events->size(), 7u);
    EXPECT_EQ((*events)[0].action, kGXRemoteRightButton);
    EXPECT_EQ((*events)[1].action, kGXRemoteMenuButton);
    EXPECT_DOUBLE_EQ((*events)[1].time, 0.5);
    EXPECT_EQ((*events)[2].text, "Hello world");
    EXPECT_EQ((*events)[2].line, 5);
    EXPECT_EQ((*events)[3].action, kGXRemotePlayPauseSelectButton);
    // A comment may follow a button; text runs to the end of its line.
    EXPECT_EQ((*events)[4].action, kGXRemoteLeftButton);
    EXPECT_EQ((*events)[5].text, "a # b");
    // A receiver's line, as text is read, without the blanks around it.
    EXPECT_EQ((*events)[6].hid, "displayRecovery");
    EXPECT_EQ((*events)[6].action, 0);
}

TEST(EventScript, NamesTheFirstBadLine) {
    struct Case {
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {"0 Right\n1 Sideways\n", "line 2: unknown button \"Sideways\""},
        {"Right\n", "line 1: expected a time and a button or text:…"},
        {"soon Right\n", "line 1: \"soon\" is not a time in seconds"},
        {"-1 Right\n", "line 1: \"-1\" is not a time in seconds"},
        {"nan Right\n", "line 1: \"nan\" is not a time in seconds"},
        {"2 Right\n1 Left\n", "line 2: the time goes back from the line before"},
        {"0 Right\n\n# ok\n9999 Right\n", "line 4: times past 3600 s are not played"},
        {"1 text:\n", "line 1: text: has no text"},
        {"1 # a comment where the button goes\n", "line 1: unknown button \"\""},
        {"1 pause\n", "line 1: a pause takes real seconds, more than 0 and at most 60"},
        {"1 pause 0\n", "line 1: a pause takes real seconds, more than 0 and at most 60"},
        {"1 pause 61 # too long\n", "line 1: a pause takes real seconds, more than 0 and at most 60"},
        {"1 pause soon\n", "line 1: a pause takes real seconds, more than 0 and at most 60"},
        {"1 pauses\n", "line 1: unknown button \"pauses\""},
        {"1 hid:\n", "line 1: hid: has no line"},
        {"1 hid:  \n", "line 1: hid: has no line"},
        {"1 until\n", "line 1: until takes a notification's name and a count of its postings from 1 to 1000"},
        {"1 until # no name\n", "line 1: until takes a notification's name and a count of its postings from 1 to 1000"},
        {"1 until Name 0\n", "line 1: until takes a notification's name and a count of its postings from 1 to 1000"},
        {"1 until Name 1001\n", "line 1: until takes a notification's name and a count of its postings from 1 to 1000"},
        {"1 until Name two\n", "line 1: until takes a notification's name and a count of its postings from 1 to 1000"},
        {"1 until Name 2 3\n", "line 1: until takes a notification's name and a count of its postings from 1 to 1000"},
        {"1 untilName\n", "line 1: unknown button \"untilName\""},
        {"1 until screen\n", "line 1: until screen takes the class name of a screen"},
        {"1 until screen # no class\n", "line 1: until screen takes the class name of a screen"},
        {"1 until screen AScreen 2\n", "line 1: until screen takes the class name of a screen"},
    };
    for (const auto& c : cases) {
        std::string message;
        EXPECT_FALSE(vimmera::parseEventScript(c.script, &message)) << c.script;
        EXPECT_EQ(message, c.message) << c.script;
    }
}

TEST_F(UIHarnessScreens, AScriptPlaysOnTheManualClock) {
    RowScreen screen;
    ui().pushController(screen.controller);
    std::string message;
    auto events = vimmera::parseEventScript("1 Right\n30 Right\n45 wait # idle\n", &message);
    ASSERT_TRUE(events) << message;
    ASSERT_EQ(events->size(), 3u);
    EXPECT_TRUE((*events)[2].wait);
    double start = ui().now();

    vimmera::playEventScript(ui(), *events);

    // A wait only moves the clock.
    EXPECT_EQ(ui().focusedControl(), screen.tiles[2].get());
    EXPECT_GE(ui().now() - start, 45.0);
}

// A service answers from its own thread in real time; a pause line gives it that time and runs
// the answer on the main thread while the clock follows.
TEST_F(UIHarnessScreens, APauseLetsAnswersFromOtherThreadsArrive) {
    std::string message;
    auto events = vimmera::parseEventScript("1 pause 0.25 # the answer\n", &message);
    ASSERT_TRUE(events) << message;
    EXPECT_DOUBLE_EQ((*events)[0].pause, 0.25);
    bool answered = false;
    std::thread service([&] { pf::RunLoop::performOnMainThread([&] { answered = true; }); });
    double start = ui().now();

    vimmera::playEventScript(ui(), *events);
    service.join();

    EXPECT_TRUE(answered);
    EXPECT_NEAR(ui().now() - start, 1.25, 1e-6);
}

// A service's answer comes when it comes: an until line lets real time pass, the clock following,
// until the notification has been posted the times it asks since the last press (one posted
// before that press answers nothing), and the lines after it keep their distance from it.
TEST_F(UIHarnessScreens, AnUntilLineWaitsForPostingsSinceTheLastPressAndTheLinesAfterItKeepTheirDistance) {
    RowScreen screen;
    ui().pushController(screen.controller);
    std::string message;
    auto events = vimmera::parseEventScript("1 Right\n1 until EventScriptAnswer 2 # both answers\n1.5 Right\n", &message);
    ASSERT_TRUE(events) << message;
    EXPECT_EQ((*events)[1].until, "EventScriptAnswer");
    EXPECT_EQ((*events)[1].untilCount, 2);
    vimmera::EventPlayer player(ui(), *events);
    auto center = pf::NotificationCenter::defaultCenter();
    center->postNotificationNameObject("EventScriptAnswer", nullptr);
    // The press has one answer at once and one a third of a second later.
    double answered = 0, pressedAgain = 0;
    pf::Ref<pf::Timer> later;
    screen.tiles[1]->whenFocused = [&] {
        center->postNotificationNameObject("EventScriptAnswer", nullptr);
        later = pf::Timer::scheduledTimerWithTimeIntervalRepeatsBlock(0.3, false, [&](pf::Timer*) {
            answered = ui().now();
            center->postNotificationNameObject("EventScriptAnswer", nullptr);
        });
    };
    screen.tiles[2]->whenFocused = [&] { pressedAgain = ui().now(); };

    while (player.playNext()) {
    }

    EXPECT_EQ(player.failure(), "");
    ASSERT_GT(answered, 0);
    ASSERT_GT(pressedAgain, 0);
    EXPECT_GE(pressedAgain - answered, 0.5 - 1e-9);
}

// A modal screen that comes up while an until line waits plays the lines after it in its own
// loop (a dialog the answer puts up, whose OK the next line presses): the until still counts the
// postings since the press before it, not since the presses played inside its wait. So too when
// the answer comes, and its dialog plays the lines after, while the clock still moves to the
// until line's own time.
TEST_F(UIHarnessScreens, AnUntilLineWhoseWaitPlaysTheNextPressesStillSeesItsNotification) {
    struct Case {
        const char* script;
        double answerAfter;  // seconds after the first press
    };
    const Case cases[] = {{"1 Right\n1 until EventScriptModalAnswer\n1.5 Right\n", 0.3},
                          {"1 Right\n1.5 until EventScriptModalAnswer\n2 Right\n", 0.2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        RowScreen screen;
        ui().pushController(screen.controller);
        auto events = vimmera::parseEventScript(c.script, nullptr);
        ASSERT_TRUE(events);
        vimmera::EventPlayer player(ui(), *events);
        player.setLongestUntil(2);
        pf::Ref<pf::Timer> later;
        screen.tiles[1]->whenFocused = [&] {
            later = pf::Timer::scheduledTimerWithTimeIntervalRepeatsBlock(c.answerAfter, false, [&](pf::Timer*) {
                pf::NotificationCenter::defaultCenter()->postNotificationNameObject("EventScriptModalAnswer", nullptr);
                while (player.playNext()) {
                }
            });
        };

        while (player.playNext()) {
        }

        EXPECT_EQ(player.failure(), "");
        EXPECT_EQ(player.played(), 3u);
        EXPECT_EQ(ui().focusedControl(), screen.tiles[2].get());
    }
}

// An answer that never comes stops the play at the until line, named, after the bound.
TEST_F(UIHarnessScreens, AnUntilLineWhoseNotificationNeverComesStopsThePlay) {
    RowScreen screen;
    ui().pushController(screen.controller);
    auto events = vimmera::parseEventScript("1 Right\n2 until EventScriptNeverAgain\n3 Right\n", nullptr);
    ASSERT_TRUE(events);
    vimmera::EventPlayer player(ui(), *events);
    player.setLongestUntil(0.2);
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject("EventScriptNeverAgain", nullptr);

    while (player.playNext()) {
    }

    EXPECT_EQ(player.failure(), "line 2: until EventScriptNeverAgain: posted 0 of 1 times in 0.2 s");
    EXPECT_EQ(player.played(), 2u);
    EXPECT_EQ(ui().focusedControl(), screen.tiles[1].get());
}

// An answer that brings up a screen and posts nothing of its own: an until screen line lets real
// time pass, the clock following, until that screen is on top, and the lines after it play on it,
// keeping their distance; one already on top ends the wait at once.
TEST_F(UIHarnessScreens, AnUntilScreenLineWaitsForTheScreenOnTopAndTheLinesAfterItPlayOnIt) {
    struct Case {
        const char* name;
        bool alreadyOnTop;
    };
    const Case cases[] = {{"the answer brings the screen up", false}, {"the screen is up already", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RowScreen first;
        ui().pushController(first.controller);
        RowScreen answer(pf::make<AnswerScreen>());
        if (c.alreadyOnTop) ui().pushController(answer.controller);
        std::string message;
        auto events = vimmera::parseEventScript(
            c.alreadyOnTop ? "1 until screen AnswerScreen\n1.5 Right\n"
                           : "1 Right\n1 until screen AnswerScreen # the answer's screen\n1.5 Right\n",
            &message);
        ASSERT_TRUE(events) << message;
        const vimmera::ScriptedEvent& until = (*events)[c.alreadyOnTop ? 0 : 1];
        EXPECT_EQ(until.untilScreen, "AnswerScreen");
        EXPECT_EQ(until.until, "");
        vimmera::EventPlayer player(ui(), *events);
        player.setLongestUntil(5);
        double answered = 0, pressedAgain = 0;
        pf::Ref<pf::Timer> later;
        first.tiles[1]->whenFocused = [&] {
            later = pf::Timer::scheduledTimerWithTimeIntervalRepeatsBlock(0.3, false, [&](pf::Timer*) {
                answered = ui().now();
                ui().stack().pushController(answer.controller);
            });
        };
        answer.tiles[1]->whenFocused = [&] { pressedAgain = ui().now(); };
        const double start = ui().now();

        while (player.playNext()) {
        }

        EXPECT_EQ(player.failure(), "");
        EXPECT_EQ(ui().focusedControl(), answer.tiles[1].get());
        if (c.alreadyOnTop) {
            EXPECT_NEAR(pressedAgain - start, 1.5, 1e-6);
        } else {
            ASSERT_GT(answered, 0);
            EXPECT_GE(pressedAgain - answered, 0.5 - 1e-9);
        }
    }
}

// A modal screen's loop that plays the lines after an until screen line inside its wait (a dialog
// the answer's screen puts up, whose OK the next line presses and which takes that screen away
// with it): the screen came, though it is gone by the time the wait looks again. So too when it
// comes, and the dialog plays on, while the clock still moves to the line's own time.
TEST_F(UIHarnessScreens, AnUntilScreenLineWhoseWaitPlaysTheLinesThatTakeItAwayStillSeesIt) {
    struct Case {
        const char* script;
        double answerAfter;  // seconds after the first press
    };
    const Case cases[] = {{"1 Right\n1 until screen AnswerScreen\n1.5 Right\n", 0.3},
                          {"1 Right\n1.5 until screen AnswerScreen\n2 Right\n", 0.2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        RowScreen first;
        ui().pushController(first.controller);
        RowScreen answer(pf::make<AnswerScreen>());
        answer.tiles[1]->whenFocused = [&] { ui().stack().removeController(answer.controller); };
        auto events = vimmera::parseEventScript(c.script, nullptr);
        ASSERT_TRUE(events);
        vimmera::EventPlayer player(ui(), *events);
        player.setLongestUntil(2);
        pf::Ref<pf::Timer> later;
        // Once: the first screen is focused again when the answer's screen goes.
        first.tiles[1]->whenFocused = [&] {
            if (later) return;
            later = pf::Timer::scheduledTimerWithTimeIntervalRepeatsBlock(c.answerAfter, false, [&](pf::Timer*) {
                ui().stack().pushController(answer.controller);
                while (player.playNext()) {
                }
            });
        };

        while (player.playNext()) {
        }

        EXPECT_EQ(player.failure(), "");
        EXPECT_EQ(player.played(), 3u);
        EXPECT_EQ(ui().stack().peekController(), first.controller.get());
        EXPECT_EQ(ui().focusedControl(), first.tiles[1].get());
    }
}

// A screen that never comes on top stops the play at the line, naming the screen on top; the
// same class lower in the stack is not shown.
TEST_F(UIHarnessScreens, AnUntilScreenLineWhoseScreenNeverComesOnTopStopsThePlay) {
    RowScreen answer(pf::make<AnswerScreen>());
    ui().pushController(answer.controller);
    RowScreen cover;
    ui().pushController(cover.controller);
    auto events = vimmera::parseEventScript("1 Right\n2 until screen AnswerScreen\n3 Right\n", nullptr);
    ASSERT_TRUE(events);
    vimmera::EventPlayer player(ui(), *events);
    player.setLongestUntil(0.2);

    while (player.playNext()) {
    }

    EXPECT_EQ(player.failure(), "line 2: until screen AnswerScreen: the top screen is GXContentController after 0.2 s");
    EXPECT_EQ(player.played(), 2u);
    EXPECT_EQ(ui().focusedControl(), cover.tiles[1].get());
}

}  // namespace

// What a screen draws without a child control that holds it still reads in its snapshot: each
// line of a scrolling text, and a poster whose item names no artwork draws its title's initials.
TEST_F(UIHarnessScreens, ALinesTextAndAPostersInitialsReadAsShown) {
    auto page = GXControl::control();
    page->setFrame({0, 0, 1280, 720});
    auto text = GXScrollingTextControl::controlWithTitleTextFirstButtonSecondButtonThirdButtonDefaultFocus(
        "Terms", "The first line of the terms.\nThe second line.", std::nullopt, std::nullopt, std::nullopt, 0);
    text->setFrame({0, 200, 1280, 520});
    page->addSubview(text);
    auto poster = GXAsyncImageControl::imageControlWithImageProxy(
        pf::IRef<GXImageProxy>(GXURLImageProxy::proxyWithURL(pf::URL())));
    poster->setAccessibilityLabel("Podcast One");
    poster->setFrame({100, 10, 120, 180});
    page->addSubview(poster);
    ui().pushController(pf::Ref<GXControl>(GXController::controllerWithContentControl(page)));
    ui().settle();
    const vimmera::ControlSnapshot shown = ui().topScreen();
    EXPECT_NE(shown.findText("The first line of the terms."), nullptr) << shown.description();
    EXPECT_NE(shown.findText("The second line."), nullptr);
    const vimmera::ControlSnapshot* cell = shown.findClass("GXAsyncImageControl");
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(cell->picture) << shown.description();
}
