/*
 * Runs the screen reader against a fake speech engine and compares what the engine accepted, as
 * words, pauses and pitch, with what the controls on screen describe. The fixture installs a fresh
 * reader as the shared one; the tests switch it on, move the focus or hand it events. Focus
 * changes are taken in on the main thread and a speech thread passes the texts on, so the helpers
 * step the harness clock and wait for both in turn. The engine is one shared object that keeps its
 * utterances until reset, and a reset marks where the stretch a test looks at begins.
 */
#include "ui/reader/GXSaylineReader.h"
#include "ui/reader/GXSaylineSpeechManager.h"

#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/speech/FakeSpeechEngine.h"
#include "platform/speech/SpeechSynthesizer.h"
#include "platform/speech/WAVSpeechSink.h"
#include "tests/platform/speech/SpeechTestSupport.h"
#include "tests/support/TestRoot.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "tests/ui/doubles/SoundRecorder.h"
#include "tests/ui/lists/ProviderTestSupport.h"
#include "ui/core/accessibility/GXAXFocusContext.h"
#include "ui/controllers/GXContentController.h"
#include "ui/core/controls/GXControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/lists/GXGridView.h"
#include "ui/lists/GXListControl.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXTableView.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>


namespace {

using Backend = pf::SpeechEngine::Backend;

// A described control: what the reader asks of a row, a screen or a field.
class Described final : public GXControl {
public:
    // A control is a button unless told otherwise; a screen or a notice passes an empty trait
    // list, since the default would have it described as a button too.
    Described(std::string label, std::string secondary = "", std::string hint = "",
              std::vector<std::string> traits = {"Button"}, std::string content = "")
        : _secondary(std::move(secondary)), _hint(std::move(hint)), _traits(std::move(traits)),
          _content(std::move(content)) {
        setAccessibilityLabel(std::move(label));
    }
    std::string accessibilitySecondaryLabel() const override { return _secondary; }
    std::string accessibilityHint() const override { return _hint; }
    std::vector<std::string> accessibilityTraitsList() const override { return _traits; }
    std::string accessibilityScreenContent() const override { return _content; }
    std::string accessibilityValue() const override { return value; }
    bool accessibilityAnnouncesSecondaryLabelChanges() const override { return announcesSecondary; }
    // Public, because the field test changes it just before it reports the edit to the reader.
    std::string value;
    // Off by default, so rows that share a label count as the same element unless a test asks for
    // their secondary labels to be compared.
    bool announcesSecondary = false;

private:
    std::string _secondary, _hint;
    std::vector<std::string> _traits;
    std::string _content;
};

// A two-column table with a header row.
class Scores final : public pf::Object, public GXTableViewDataSource {
public:
    int32_t numberOfRowsInTableView(GXTableView&) override { return 2; }
    int32_t numberOfColumnsInTableView(GXTableView&) override { return 2; }
    // Equal to the number of columns, so both columns have a heading to be read before the first
    // row.
    int32_t numberOfHeaderColumnsInTableView(GXTableView&) override { return 2; }
    pf::Ref<GXControl> tableViewItemForRowInColumn(GXTableView&, int32_t row, int32_t column) override {
        // The letter is the column and the digit the row: column 1 of row 0 is "b0", which lets a
        // spoken text show which cells it came from and in which order.
        return item(std::string(1, char('a' + column)) + std::to_string(row));
    }
    std::optional<pf::Ref<GXControl>> tableViewHeaderForColumn(GXTableView&, int32_t column) override {
        return item(column == 0 ? "Team" : "Points");
    }
    static pf::Ref<GXControl> item(const std::string& label) {
        auto control = GXControl::control();
        control->setIsAccessibilityElement(true);
        control->setAccessibilityLabel(label);
        return control;
    }
};

// A focusable element whose tables the arrows walk through without moving the focus.
class WithTables final : public GXControl {
public:
    // Handed out afresh at each call, so tables put in after construction are seen by the reader.
    pf::Value accessibilityNonFocusableElements() const override { return tables; }
    std::vector<std::string> accessibilityTraitsList() const override { return {"Button"}; }
    pf::Value tables = pf::Value::array();
};

// What one utterance said: its words with each pause as "[pause N ms]", and its pitch.
struct Said {
    std::string text;
    float pitch;
    // Compares the pitch exactly, which works because the expected values are float literals such
    // as 0.6f and not results of a calculation.
    bool operator==(const Said&) const = default;
};
// Lets gtest print an utterance readably, both in failed comparisons and through PrintToString.
std::ostream& operator<<(std::ostream& out, const Said& said) { return out << said.text << " @" << said.pitch; }

std::string shown(const pf::SpeechText& text) {
    std::string result;
    // A piece's pause follows its text, so a pause that leads an utterance sits in a piece before
    // the words. A pause of 0 means none and leaves no mark.
    for (const auto& piece : text.pieces()) {
        result += piece.text;
        if (piece.pauseMilliseconds) result += "[pause " + std::to_string(piece.pauseMilliseconds) + " ms]";
    }
    return result;
}

class GXSaylineReaderTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        ui();
        // Clears what an earlier test left in the shared engine before the new reader can speak.
        engine()->reset();
        reader = GXSaylineReader::create();
        ASSERT_TRUE(reader);
        // The static calls of GXSayline, such as isEnabled, go to the shared reader, so the one
        // under test has to be it.
        GXSayline::setShared(reader);
    }
    void TearDown() override {
        // The shared reference goes first, then the fixture's own. The clock then runs for 0.1 s
        // so that work already dispatched is carried out while the harness still exists, and the
        // engine is reset after that, so nothing late stays in it for the next test.
        GXSayline::setShared(nullptr);
        reader = nullptr;
        ui().advance(0.1);
        engine()->reset();
        vtest::UIHarnessTest::TearDown();
    }
    static pf::Ref<pf::FakeSpeechEngine> engine() { return pf::FakeSpeechEngine::sharedInstance(); }

    // A titled screen holding a list of three rows; the first has a hint.
    void pushTitledList() {
        // The screen has no traits of its own; its content text is what the reader gives last,
        // after the row.
        screen = pf::make<Described>("Settings", "", "", std::vector<std::string>{}, "Three choices");
        auto list = GXControl::control();
        for (int i = 1; i <= 3; ++i) {
            // Row numbers in the labels start at 1, while indices into rows start at 0: focus(1)
            // moves to "Row 2".
            auto row = pf::make<Described>("Row " + std::to_string(i), "Detail " + std::to_string(i),
                                           i == 1 ? "Opens it" : "");
            row->setIsAccessibilityElement(true);
            row->setAcceptsFocus(true);
            rows.push_back(row);
            list->addSubview(row);
        }
        list->setAcceptsFocus(true);
        screen->addSubview(list);
        screen->setAcceptsFocus(true);
        // Pushed only once the tree is complete, since the push itself puts the focus on the first
        // row.
        ui().pushController(GXController::controllerWithContentControl(screen));
        // Half a second of clock lets the push finish, so tests start with a settled focus.
        ui().advance(0.5);
        this->list = list;
    }
    void focus(int row) { list->setFocusedControl(rows[static_cast<size_t>(row)].get()); }
    void switchOnQuietly() {
        // What the switch sets off in the next 0.05 s is cleared from the engine's record below,
        // so a test's counts start at zero. That time covers the 10 ms and 25 ms a focus change
        // needs to be heard.
        reader->setIsEnabledQuiet(true, true);
        ui().advance(0.05);
        waitForSpeechThread();
        engine()->reset();
    }
    // The speech thread's work for what the main thread dispatched so far, the clock standing.
    void waitForSpeechThread() {
        // One round is not enough: the main loop hands work to the speech thread, which hands
        // completions back to the main loop, which may dispatch again. The manager is looked up in
        // each round because there may be none, as while the reader is not set up.
        for (int round = 0; round < 3; ++round) {
            ui().runUntilIdle();
            if (GXSaylineSpeechManager* manager = reader->speechManager()) manager->synchronize();
        }
    }
    // Lets the clock run until the engine has accepted `count` utterances.
    std::vector<Said> speakUntil(size_t count, double seconds = 20) {
        // First without moving the clock, so that texts dispatched just now are taken up at the
        // present time.
        waitForSpeechThread();
        // The limit counts harness time, not wall time. A count that cannot be reached, such as
        // 1000, makes the loop run for the whole time, which tests use to let pending speech come
        // to its end. The result holds everything since the last reset, so it can be longer than
        // the count.
        for (double passed = 0; engine()->utterances().size() < count && passed < seconds; passed += 0.01) {
            ui().advance(0.01);
            waitForSpeechThread();
        }
        return said();
    }
    std::vector<Said> said() const {
        std::vector<Said> result;
        for (const auto& utterance : engine()->utterances()) result.push_back({shown(utterance.text), utterance.pitch});
        return result;
    }

    // Declared first, so it is in force before SetUp creates the reader and is given up only after
    // the references below are released.
    vtest::ScopedSpeechBackend backend{Backend::Fake};
    pf::Ref<GXSaylineReader> reader;
    pf::Ref<Described> screen;
    pf::Ref<GXControl> list;
    std::vector<pf::Ref<Described>> rows;
};

// A pause command as shown, with the blanks it carries.
std::string pause(int milliseconds) { return " [pause " + std::to_string(milliseconds) + " ms] "; }
// Texts put behind it bring a blank of their own, so the second label reads " [pause 600 ms]
// Detail 1", with two blanks before the words.
const std::string P600 = pause(600);

TEST_F(GXSaylineReaderTest, DescribesTheFirstRowThenOnlyWhatChanges) {
    switchOnQuietly();
    // The screen comes with its first row focused.
    pushTitledList();
    // Seven parts: the group, the label, the secondary label, the trait, the position, the hint
    // and the screen's content.
    std::vector<Said> first = speakUntil(7);
    ASSERT_GE(first.size(), 7u);
    // No strings table is in place here, so localized texts come out as their keys: the group is
    // heard as "inGroup" without the name "Settings". "AXButton" and "indexAndTotal" below are
    // keys as well.
    EXPECT_EQ(first[0], (Said{"inGroup " + P600, 0.6f}));
    EXPECT_EQ(std::vector<Said>(first.begin() + 1, first.begin() + 6),
              (std::vector<Said>{{"Row 1", 1.0f},
                                 {P600 + " Detail 1", 1.0f},
                                 {"AXButton", 1.0f},
                                 {"indexAndTotal", 1.0f},
                                 {P600 + " Opens it", 1.0f}}));
    EXPECT_EQ(first[6].text, pause(2000) + " Three choices");

    engine()->reset();
    // Group and screen content stay the same and are not repeated. Row 2 has no hint, so four
    // parts remain of the seven.
    focus(1);
    std::vector<Said> next = speakUntil(4, 3);
    EXPECT_EQ(next, (std::vector<Said>{
                        {"Row 2", 1.0f}, {P600 + " Detail 2", 1.0f}, {"AXButton", 1.0f}, {"indexAndTotal", 1.0f}}));
}

TEST_F(GXSaylineReaderTest, CoalescesABurstOfFocusChangesIntoOneDescription) {
    pushTitledList();
    switchOnQuietly();
    // Counted from here the changes come at 0, 4 and 8 ms, each before the 10 ms of the one before
    // have passed. The pass runs at 18 ms and its speech comes at 43 ms, so the engine is still
    // empty at 42 ms and has an utterance at 44 ms.
    double uptime = pf::Clock::currentUptime();
    focus(2);
    ui().advance(0.004);
    focus(0);
    ui().advance(0.004);
    focus(1);
    // 10 ms after the last change the pass runs; its output follows 0.025 s later.
    ui().advance(0.034);
    waitForSpeechThread();
    EXPECT_TRUE(engine()->utterances().empty());
    ui().advance(0.002);
    waitForSpeechThread();
    ASSERT_FALSE(engine()->utterances().empty());
    // 10 ms and then 25 ms after the last change, give or take the harness's one-millisecond tick.
    EXPECT_NEAR(engine()->utterances().front().acceptedUptime - uptime, 0.0435, 0.0006);
    std::vector<Said> spoken = speakUntil(5, 3);
    size_t labels = 0;
    // Matches only at the start of the text, so each description counts once, by its label. Had
    // the first two changes been described as well, there would be three.
    for (const Said& s : spoken) labels += s.text.rfind("Row ", 0) == 0;
    EXPECT_EQ(labels, 1u);
    EXPECT_NE(std::find(spoken.begin(), spoken.end(), Said{"Row 2", 1.0f}), spoken.end());
}

TEST_F(GXSaylineReaderTest, SwitchingOnSpeaksOnAndThenTheFocusedRow) {
    pushTitledList();
    ui().advance(0.05);
    reader->setEnabled(true);
    EXPECT_TRUE(sharedDorvanePreferences()->boolForKeyDefaultValue("SaylineEnabled", false));
    EXPECT_TRUE(GXSayline::isEnabled());
    // Three are awaited because one utterance stands between the announcement and the row; it is
    // not checked here.
    std::vector<Said> spoken = speakUntil(3);
    ASSERT_GE(spoken.size(), 3u);
    EXPECT_EQ(spoken[0].text, "SaylineOn");
    EXPECT_EQ(spoken[2].text, "Row 1");

    // Off, and on again within the 2.0 s: the reader stays set up.
    reader->setEnabled(false);
    // Half of the 2.0 s, so the tear-down is still pending when the reader is switched on again.
    ui().advance(1.0);
    reader->setEnabled(true);
    // Runs to 2.5 s after the switch-off, past the moment the tear-down was due. Had switching on
    // not cancelled it, the move to row 2 below would stay silent.
    speakUntil(1000, 1.5);
    engine()->reset();
    focus(1);
    EXPECT_FALSE(speakUntil(1, 2).empty());

    // Off for good: taken down 2.0 s later, so the focus is no longer followed.
    reader->setEnabled(false);
    // "off" and whatever was queued behind it are heard; the tear-down comes at 2.0 s.
    speakUntil(1000, 5);
    engine()->reset();
    focus(2);
    // Half a second is far more than the 35 ms a followed focus change takes, so silence here
    // means that the change was not followed.
    EXPECT_TRUE(speakUntil(1, 0.5).empty());
    EXPECT_FALSE(GXSayline::isEnabled());
}

TEST_F(GXSaylineReaderTest, RateIndicesGiveTheSynthesizerRates) {
    switchOnQuietly();
    // The indices are not in order of speed: 1 to 4 get faster, 5 is the slowest, and 0 stands for
    // the default, index 2.
    struct Case {
        int32_t index;
        float rate;
    } cases[] = {{1, 1.1795f}, {2, 1.559f}, {3, 2.1915f}, {4, 2.6975f}, {5, 0.9265f}, {0, 1.559f}};
    for (const Case& c : cases) {
        reader->setSpeechRate(c.index);
        engine()->reset();
        reader->speakString("rate");
        auto spoken = speakUntil(1, 1);
        ASSERT_EQ(engine()->utterances().size(), 1u) << c.index;
        EXPECT_NEAR(engine()->utterances()[0].rate, c.rate, 1e-4) << c.index;
        // The default is stored as the index it stands for, so 0 reads back as 2.
        EXPECT_EQ(reader->speechRate(), c.index == 0 ? 2 : c.index);
        // Lets the word end before the next index is tried, so each rate is seen on an utterance
        // that starts from silence. At 0.06 s a character, four letters at the slowest rate last
        // about 0.26 s.
        speakUntil(1000, 1.0);
    }
}

TEST_F(GXSaylineReaderTest, OutsideTextCarriesNoCommandsOfItsOwn) {
    pushTitledList();
    switchOnQuietly();
    // An embedded pause command starts with the escape character. Only that character is dropped;
    // the rest is kept and read as ordinary words.
    reader->speakString("a\x1B\\pause=9000\\b");
    auto spoken = speakUntil(1, 1);
    ASSERT_EQ(spoken.size(), 1u);
    EXPECT_EQ(spoken[0].text, "a\\pause=9000\\b");
    // Checks the engine's parsed text too: had the command survived, this would be 9000.
    EXPECT_EQ(engine()->utterances()[0].text.totalPauseMilliseconds(), 0);
}

TEST_F(GXSaylineReaderTest, ReadsEditsOfTheFieldTheyBelongTo) {
    pushTitledList();
    switchOnQuietly();
    // The fields are added to the screen but never focused, so what is heard comes from
    // textChanged alone.
    auto field = [&](const std::string& label) {
        auto made = pf::make<Described>(label, "", "", std::vector<std::string>{"TextField"});
        screen->addSubview(made);
        return made;
    };
    auto first = field("");  // no label: an empty field reads as empty
    auto second = field("City");
    // Takes the place of a keystroke: the new value is set first, because the reader is given only
    // the control and not the text. The 0.05 s are enough for the first utterance; a deletion's
    // second one is awaited by the caller, and still counts because nothing is reset in between.
    auto edit = [&](const pf::Ref<Described>& control, const std::string& value) {
        engine()->reset();
        control->value = value;
        reader->textChanged(control.get());
        return speakUntil(1, 0.05);
    };
    // Gives the reader the text to compare the first change with. Without a difference from "abc"
    // there is nothing to read.
    reader->setInitialTextForControl("abc", first.get());
    first->value = "abc";
    EXPECT_TRUE(edit(first, "abc").empty());  // only showing its first text
    // An addition is read as the whole new text, "abcd" and not just "d", at high pitch.
    EXPECT_EQ(edit(first, "abcd"), (std::vector<Said>{{"abcd", 1.5f}}));
    // Adds one letter, so that the deletion that follows takes away exactly "e".
    edit(first, "abcde");
    // A deletion: what went at low pitch, then the word for it.
    edit(first, "abcd");
    EXPECT_EQ(speakUntil(2, 3), (std::vector<Said>{{"e", 0.6f}, {"deletedText", 1.0f}}));
    edit(first, "");
    // Clearing the field removes four letters at once, and they are read as one piece.
    EXPECT_EQ(speakUntil(2, 3), (std::vector<Said>{{"abcd", 0.6f}, {"deletedText", 1.0f}}));
    // The first keystroke in another field is typing, not a deletion of the other's text.
    EXPECT_EQ(edit(second, "x"), (std::vector<Said>{{"x", 1.5f}}));
}

TEST_F(GXSaylineReaderTest, FocusingTheSameElementAgainIsSilentUnlessItMorphs) {
    switchOnQuietly();
    pushTitledList();
    speakUntil(7);
    for (bool morphic : {false, true}) {
        // Has the label of the first row but is another object, and it lacks the secondary label
        // and the hint.
        auto again = pf::make<Described>("Row 1", "", "", morphic ? std::vector<std::string>{"Morphic"}
                                                                   : std::vector<std::string>{"Button"});
        again->setIsAccessibilityElement(true);
        again->setAcceptsFocus(true);
        list->addSubview(again);
        focus(1);
        list->setFocusedControl(again.get());
        // The pass of the second change finds the row the first one named.
        speakUntil(1000, 5);
        waitForSpeechThread();
        engine()->reset();
        // Away and back within one pass: the pass finds the element it described last, so there is
        // nothing new to say. The Morphic trait makes the reader describe it all the same.
        list->setFocusedControl(rows[1].get());
        list->setFocusedControl(again.get());
        ui().advance(0.1);
        waitForSpeechThread();
        // Silence is expected exactly when the element is not morphic, so a single comparison
        // serves both rounds.
        EXPECT_EQ(engine()->utterances().empty(), !morphic) << morphic;
        speakUntil(1000, 5);
    }
}

TEST_F(GXSaylineReaderTest, AShortContextChangeCannotBeCutOffAndIsReadAgainOnAHeldPlayPause) {
    pushTitledList();
    switchOnQuietly();
    // The two sides of the limit: a label of 49 characters still counts as short, one of 50 no
    // longer does.
    for (size_t length : {49u, 50u}) {
        engine()->reset();
        auto notice = pf::make<Described>(std::string(length, 'x'), "", "", std::vector<std::string>{}, "Notice text");
        notice->setAccessibilityOutputsRange(false);  // the text is its label alone
        screen->addSubview(notice);
        GXAXPostFocusContextChange(notice.get());
        ui().runUntilIdle();
        waitForSpeechThread();
        // Taken before the clock moves again, so the wait measured below starts with the notice.
        double posted = pf::Clock::currentUptime();
        reader->speakString("next");
        auto spoken = speakUntil(2, 5);
        ASSERT_EQ(spoken.size(), 2u) << length;
        // For 49 characters this is at least 2.94 / 1.559, about 1.89 s. The longer notice would
        // last about 1.92 s, but "next" gets in within 0.05 s.
        double waited = engine()->utterances()[1].acceptedUptime - posted;
        // 49 characters last 2.94 s / 1.559 (the default rate) and are heard to the end (the
        // clock may step past the end before the finish is handed on); 50 are cut off at once.
        if (length == 49) EXPECT_GE(waited, 49 * 0.06 / 1.559 - 1e-6);
        else EXPECT_LT(waited, 0.05);
        speakUntil(1000, 5);
    }
    // The context change forgot the focused row: a reread gives the cached screen content.
    engine()->reset();
    // Action 11 is the held play/pause. The second argument is 1 for a press; the table test
    // passes 0 for a release and 2 for a repeat.
    auto held = pf::make<GXEvent>(11, 1);
    EXPECT_TRUE(reader->handleEventAction(*held));
    auto reread = speakUntil(1, 1);
    ASSERT_EQ(reread.size(), 1u);
    // Looks for the words anywhere in the text, as the screen content can come with a pause in
    // front.
    EXPECT_NE(reread[0].text.find("Notice text"), std::string::npos) << reread[0].text;
}

TEST_F(GXSaylineReaderTest, TheArrowsWalkThroughATableWithoutMovingTheFocus) {
    switchOnQuietly();
    pushTitledList();
    // The table gets its data source as a weak reference, so this local has to live until the walk
    // is over.
    auto scores = pf::make<Scores>();
    auto table = pf::make<GXTableView>();
    table->setDataSource(pf::IWeak<GXTableViewDataSource>(scores));
    auto element = pf::make<WithTables>();
    element->setAccessibilityLabel("Standings");
    element->setIsAccessibilityElement(true);
    element->setAcceptsFocus(true);
    // The reader finds the table only through this array, since the table is not a subview and
    // cannot take the focus.
    element->tables = pf::Value::array({pf::Value(pf::Ref<pf::Object>(table))});
    list->addSubview(element);
    list->setFocusedControl(element.get());
    // Runs the clock for 5 s so that the description of the new focus is over and the walk starts
    // from there.
    speakUntil(100, 5);
    // The steps depend on their order: each one goes on from where the one before left the walk,
    // and the first finds it at the start.
    struct Step {
        int32_t action;
        bool handled;
        // Empty where nothing may be spoken. In those steps the press is not handled either, which
        // leaves it to others to act on.
        std::optional<std::string> spoken;  // labels joined, each comma followed by its pause
    } steps[] = {
        {4, true, "Team, " + pause(450) + "  Points"},  // Down after the focus change: the headers
        {4, true, "a0, " + pause(450) + "  b0"},        // then the first row
        {4, true, "a1, " + pause(450) + "  b1"},
        {4, false, std::nullopt},  // past the last row: speech stops
        {6, false, std::nullopt},  // Left from the first table
        {7, false, std::nullopt},  // Right past the last one
    };
    for (const Step& step : steps) {
        engine()->reset();
        auto event = pf::make<GXEvent>(step.action, 1);
        EXPECT_EQ(reader->handleEventAction(*event), step.handled) << step.action;
        // Short on purpose: a row's text has to come at once, as no focus change and no pass are
        // involved.
        auto spoken = speakUntil(1, 0.05);
        if (step.spoken) {
            ASSERT_EQ(spoken.size(), 1u) << *step.spoken << " got " << ::testing::PrintToString(spoken);
            EXPECT_EQ(spoken[0].text, *step.spoken);
        } else {
            EXPECT_TRUE(spoken.empty()) << step.action;
        }
        // Releases are swallowed while a walk is possible; repeats are not.
        auto release = pf::make<GXEvent>(step.action, 0);
        EXPECT_TRUE(reader->handleEventAction(*release));
    }
    // The 2 marks a repeat, which is let through even though a press of the same key would be
    // taken.
    EXPECT_FALSE(reader->handleEventAction(*pf::make<GXEvent>(4, 2)));
}

TEST_F(GXSaylineReaderTest, RowsOfOneLabelAreAnnouncedWhenTheirSecondaryLabelsDiffer) {
    switchOnQuietly();
    pushTitledList();
    speakUntil(100, 5);
    // The first row always says "HD". "SD" differs and is announced, "HD" is the same and is not,
    // and a difference that comes while the voice is busy is not announced either.
    struct Case {
        const char* secondary;
        bool speaking;  // the voice busy, the last remote event long ago
        bool announced;
    } cases[] = {{"SD", false, true}, {"HD", false, false}, {"SD", true, false}};
    for (const Case& c : cases) {
        auto row = [&](const char* secondary) {
            auto made = pf::make<Described>("Movie", secondary);
            made->announcesSecondary = true;
            made->setIsAccessibilityElement(true);
            made->setAcceptsFocus(true);
            list->addSubview(made);
            return made;
        };
        auto first = row("HD");
        auto second = row(c.secondary);
        list->setFocusedControl(first.get());
        speakUntil(100, 5);
        // At 0.06 s a character and the default rate this lasts about 7.7 s, so the voice is still
        // busy when the focus moves.
        if (c.speaking) reader->speakString(std::string(200, 'z'));
        ui().advance(0.01);
        waitForSpeechThread();
        // From here on the record holds only what the second row causes, not the first row's own
        // "Movie".
        engine()->reset();
        list->setFocusedControl(second.get());
        ui().advance(0.05);
        waitForSpeechThread();
        bool spokeLabel = false;
        // The range is evaluated before the loop variable comes into scope, so said() is still the
        // fixture's method here.
        for (const Said& said : said()) spokeLabel |= said.text == "Movie";
        EXPECT_EQ(spokeLabel, c.announced) << c.secondary << " " << c.speaking;
        speakUntil(100, 20);
    }
}

TEST_F(GXSaylineReaderTest, SendsALongTextInPiecesOfAThousand) {
    switchOnQuietly();
    // A letter for each expected piece: a cut in the wrong place would show up as mixed letters.
    // The 2500 characters give two full pieces and a rest of 500.
    reader->dispatchSpeechJob(std::string(1000, 'a') + std::string(1000, 'b') + std::string(500, 'c'), false);
    // A piece of 1000 lasts about 38.5 s at the default rate, so the third starts after some 77 s.
    // The default limit of 20 s would end before the second.
    auto spoken = speakUntil(3, 400);
    ASSERT_EQ(spoken.size(), 3u);
    EXPECT_EQ(spoken[0].text, std::string(1000, 'a'));
    EXPECT_EQ(spoken[1].text, std::string(1000, 'b'));
    EXPECT_EQ(spoken[2].text, std::string(500, 'c'));
}

TEST_F(GXSaylineReaderTest, AGreetingNamesOnlyTheBundlesOwnLocalizations) {
    // Two codes with path parts, one that is only the beginning of a code, and one for which there
    // is no localization. None may lead to a greeting.
    for (const char* code : {"../en", "en/../../x", "e", "zz"}) {
        reader->speakGreetingMessageInLanguage(code);
        ui().advance(0.1);
        waitForSpeechThread();
        EXPECT_TRUE(engine()->utterances().empty()) << code;
    }
}

TEST_F(GXSaylineReaderTest, EnteringKeysNamesTheKeyboardOnceAndLettersGetTheirPhoneticWord) {
    // The shipped phonetics table, in the bundle before the reader is set up.
    std::filesystem::copy_file(std::string(VIMMERA_SOURCE_RESOURCES) + "/SaylinePhonetics_en-US.plist",
                               root().path() + "/Applications/Vimmera.app/SaylinePhonetics_en-US.plist",
                               std::filesystem::copy_options::overwrite_existing);
    pushTitledList();
    switchOnQuietly();
    auto keys = GXControl::control();
    std::vector<pf::Ref<Described>> letters;
    // A small letter, a capital and a digit: both kinds of letter have a phonetic word, the digit
    // has none.
    for (const char* letter : {"a", "B", "7"}) {
        auto key = pf::make<Described>(letter, "", "", std::vector<std::string>{"KeyboardKey"});
        key->setIsAccessibilityElement(true);
        key->setAcceptsFocus(true);
        keys->addSubview(key);
        letters.push_back(key);
    }
    keys->setAcceptsFocus(true);
    screen->addSubview(keys);
    auto countOf = [](const std::vector<Said>& spoken, const std::string& text) {
        return std::count_if(spoken.begin(), spoken.end(), [&](const Said& s) { return s.text == text; });
    };
    // The key is chosen inside the keyboard before the keyboard gets the focus, so the change of
    // the screen's focus leads straight to "a".
    keys->setFocusedControl(letters[0].get());
    screen->setFocusedControl(keys.get());
    std::vector<Said> first = speakUntil(5, 3);
    // Outside a text-entry control the keys are the log-in keyboard's.
    EXPECT_EQ(countOf(first, "loginKeyboard"), 1) << ::testing::PrintToString(first);
    EXPECT_EQ(countOf(first, pause(1500) + " Alpha"), 1) << ::testing::PrintToString(first);
    // The phonetic word comes last, after a pause of 1.5 s and at low pitch, which sets it apart
    // from the key's own label.
    EXPECT_EQ(first.back(), (Said{pause(1500) + " Alpha", 0.6f}));
    struct Case {
        size_t key;
        std::string phonetic;  // "" for none
    } cases[] = {{1, pause(1500) + " Bravo"}, {2, ""}};
    for (const Case& c : cases) {
        // Lets the previous key's phonetic word go by, so it cannot be counted for the next key.
        speakUntil(1000, 1);
        engine()->reset();
        keys->setFocusedControl(letters[c.key].get());
        // Where no phonetic word is expected the full second is used up, so one that came late
        // would still be noticed.
        std::vector<Said> next = speakUntil(c.phonetic.empty() ? 1000 : 3, 1);
        EXPECT_EQ(countOf(next, "loginKeyboard"), 0) << c.key;
        size_t phonetics = 0;
        // Counts by the pause and not by the word, so a phonetic word other than the expected one
        // is found too.
        for (const Said& s : next) phonetics += s.text.find("[pause 1500 ms]") != std::string::npos;
        EXPECT_EQ(phonetics, c.phonetic.empty() ? 0u : 1u) << ::testing::PrintToString(next);
        if (!c.phonetic.empty()) {
            EXPECT_EQ(countOf(next, c.phonetic), 1) << c.key;
        }
    }
}

// The command text an utterance came from: its words, each pause as the embedded command.
std::string commandText(const pf::SpeechText& text) {
    // Turns the parsed text back into what a synthesizer takes, text before pause as in shown(),
    // so that parsing it again gives the same pauses.
    std::string result;
    for (const auto& piece : text.pieces()) {
        result += piece.text;
        if (piece.pauseMilliseconds) result += vtest::pauseCommand(piece.pauseMilliseconds);
    }
    return result;
}

TEST_F(GXSaylineReaderTest, TheScreenContentsPauseIsRealSilenceInEspeak) {
    switchOnQuietly();
    pushTitledList();
    std::vector<pf::SpeechUtterance> description;
    speakUntil(7);
    // A copy, taken while the fake engine is still in use; it is spoken again below by another
    // backend.
    description = engine()->utterances();
    ASSERT_GE(description.size(), 7u);
    ASSERT_EQ(description[6].text.pauses(), std::vector<int>{2000});
    // Leaves the screen content as the last entry, index 6, which the loop below relies on.
    description.resize(7);

    // Takes over from the fixture's fake backend for the rest of this test, so it must stand
    // before the synthesizer is created.
    vtest::ScopedSpeechBackend espeak{Backend::Espeak};
    if (!pf::SpeechSynthesizer::isAvailable()) GTEST_SKIP() << "espeak-ng cannot start (is espeak-ng-data installed?)";
    vtest::TestRoot root;
    auto synthesizer = pf::SpeechSynthesizer::create(nullptr);
    ASSERT_TRUE(synthesizer);
    auto recorder = pf::make<vtest::SpeechFinishRecorder>();
    // Held weakly by the synthesizer, so the local recorder has to outlive the speaking.
    synthesizer->setDelegate(pf::IWeak<pf::SpeechSynthesizerDelegate>(recorder));
    // The description spoken into one WAV file, the screen content with or without its pause.
    auto secondsOf = [&](const std::string& name, bool withContentPause) {
        auto sink = pf::make<pf::WAVSpeechSink>(root.pathFor(name + ".wav"));
        synthesizer->setAudioSink(sink);
        for (size_t i = 0; i < description.size(); ++i) {
            // Only the screen content differs between the two runs. The 600 ms pauses of the other
            // parts are in both files and cancel out in the difference.
            std::string text = i == 6 && !withContentPause ? description[i].text.spokenText() : commandText(description[i].text);
            // Read before the start, so a finish that comes before the wait begins is still
            // counted. Waiting for each one keeps the utterances in order in the file.
            size_t before = recorder->count();
            EXPECT_TRUE(synthesizer->startSpeakingString(text, std::nullopt, nullptr)) << text;
            EXPECT_TRUE(recorder->waitFor(before + 1)) << text;
            EXPECT_TRUE(recorder->finishes().back().finished) << text;
        }
        return sink->fileSeconds();
    };
    double with = secondsOf("with", true);
    double without = secondsOf("without", false);
    // The pause is 2.0 s; the bound leaves 0.2 s of room for differences in the rendered speech
    // around it.
    EXPECT_GE(with - without, 1.8) << with << " " << without;
    (void)synthesizer->stopSpeaking(true, nullptr);
}

// Rows of a list, each a menu row with the datum as its text.
class MenuRows final : public pf::Object, public GXControlFactory {
public:
    pf::Ref<GXControl> controlForData(const pf::Value& datum, GXControl*, GXControl*) override {
        auto item = GXMenuItem::control();
        // The text becomes the row's label, and the other two controls handed in are not needed
        // for it.
        item->setText(datum.stringValue());
        return item;
    }
};

class GXSaylineReaderGroupsTest : public GXSaylineReaderTest {
protected:
    void SetUp() override {
        // Comes first, because the bundle's directory lies under the test root and the reader has
        // to exist.
        GXSaylineReaderTest::SetUp();
        // Group names as the shipped table says them, so that the name itself is heard.
        std::string bundle = root().path() + "/Applications/Vimmera.app";
        // The stream is a temporary and is closed at the end of this statement, so the table is
        // complete on disk before the string manager is told to read it.
        std::ofstream(bundle + "/GXAccessibility.strings") << "\"inGroup\" = \"in %@\";\n";
        GXLocalizedStringManager::sharedInstance()->resouceBundleHasChangedAtPath(bundle);
    }
    // The group names spoken since the engine was last reset.
    std::vector<std::string> groupsSaid() {
        // "in Movies  [pause 600 ms] " has the two blanks before the bracket at position 9.
        // Cutting 9 - 3 = 6 characters from position 3 gives "Movies". Texts that do not begin
        // with "in " are passed over.
        std::vector<std::string> names;
        for (const Said& s : said())
            if (s.text.rfind("in ", 0) == 0) names.push_back(s.text.substr(3, s.text.find("  [pause") - 3));
        return names;
    }
    void show(pf::Ref<GXControl> content) {
        ui().pushController(GXController::controllerWithContentControl(std::move(content)));
        ui().settle();
    }
};

TEST_F(GXSaylineReaderGroupsTest, AListRowIsNamedByTheDividerOfItsProvider) {
    switchOnQuietly();
    auto factory = pf::IRef<GXControlFactory>(pf::make<MenuRows>());
    auto movies = vtest::TestProvider::withData({"Arrival", "Brooklyn"}, factory);
    auto shows = vtest::TestProvider::withData({"Dark", "Fargo"}, factory);
    auto list = GXListControl::listControl();
    // The first provider gets its divider as well; without it there would be nothing to name
    // "Movies" by.
    list->setFirstDividerVisible(true);
    list->setShowsDividers(true);
    list->setProviders({vtest::asProvider(movies), vtest::asProvider(shows)});
    list->setNameForProvider("Movies", movies.get());
    list->setNameForProvider("TV Shows", shows.get());
    // A titled screen: the divider's name stands in for every ancestor's.
    auto page = pf::make<Described>("Library", "", "", std::vector<std::string>{});
    page->addSubview(list);
    page->setAcceptsFocus(true);
    list->setFrame({0, 0, 600, 600});
    show(page);
    speakUntil(3);
    // Exactly one name: "Library", the title of the screen, must not be heard as a group next to
    // it.
    EXPECT_EQ(groupsSaid(), std::vector<std::string>{"Movies"}) << ::testing::PrintToString(said());
    engine()->reset();
    // Selection counts the rows of all providers in one go and leaves out the dividers: 0 and 1
    // are the movies, 2 is "Dark", the first of the shows.
    list->setSelection(2);
    ui().settle();
    speakUntil(2, 3);
    EXPECT_EQ(groupsSaid(), std::vector<std::string>{"TV Shows"}) << ::testing::PrintToString(said());
}

TEST_F(GXSaylineReaderGroupsTest, AGridViewIsNamedByTheLoneDividerJustBeforeIt) {
    switchOnQuietly();
    // Heading, grid view; or a grid view first, with nothing before it to name it.
    struct Case {
        // A name is expected only in the first case. In the second the heading comes after the
        // grid view; in the third it is a Described and not a plain control, so its divider does
        // not count as standing alone.
        bool headingFirst;
        bool plainHeading;
        std::vector<std::string> groups;
    } cases[] = {{true, true, {"Recent"}}, {false, true, {}}, {true, false, {}}};
    for (const Case& c : cases) {
        engine()->reset();
        auto content = GXControl::control();
        content->setAcceptsFocus(true);
        // Both branches need one type, hence the explicit conversion of the second.
        pf::Ref<GXControl> heading = c.plainHeading ? GXControl::control() : pf::Ref<GXControl>(pf::make<Described>(""));
        auto divider = pf::make<GXHorizontalDividerControl>();
        divider->setLabel("Recent");
        heading->addSubview(divider);
        auto grid = pf::make<GXGridView>();
        auto item = pf::make<Described>("Poster");
        item->setIsAccessibilityElement(true);
        item->setAcceptsFocus(true);
        grid->addSubview(item);
        grid->setAcceptsFocus(true);
        // The order of adding is the order of the subviews, and that decides whether the heading
        // stands before the grid view.
        content->addSubview(c.headingFirst ? heading : pf::Ref<GXControl>(grid));
        content->addSubview(c.headingFirst ? pf::Ref<GXControl>(grid) : heading);
        show(content);
        // From the inside out: the grid view already knows its item when the content hands it the
        // focus.
        grid->setFocusedControl(item.get());
        content->setFocusedControl(grid.get());
        speakUntil(2, 3);
        EXPECT_EQ(groupsSaid(), c.groups) << ::testing::PrintToString(said());
    }
}

TEST_F(GXSaylineReaderTest, MovingSidewaysOntoARowAboveOrBelowPlaysTheWrapSound) {
    // Created before the reader is switched on, so that it hears each sound from the start.
    SoundRecorder played;
    switchOnQuietly();
    pushTitledList();
    // Row 1 and row 3 share a line, row 2 lies below them.
    rows[0]->setFrame({0, 400, 200, 50});
    // A smaller y is lower on the screen: 300 lies below the 400 of the other two rows.
    rows[1]->setFrame({0, 300, 200, 50});
    rows[2]->setFrame({300, 400, 200, 50});
    speakUntil(7);
    // Actions 7 and 6 are Right and Left. Landing on the lower row gives sound 22, on a higher one
    // 23. Row 3 is on the same line as row 1, so no sound; action 2 is not a sideways move, so
    // none for it either, although the row lies lower.
    struct Step {
        int32_t action;
        int row;
        int32_t sound;  // -1 for none
    } steps[] = {{7, 1, 22}, {6, 0, 23}, {7, 2, -1}, {2, 1, -1}, {6, 0, 23}};
    std::vector<uint32_t> expected;
    for (const Step& step : steps) {
        engine()->reset();
        // The event goes first, because the reader judges the focus change that follows by the
        // last key.
        reader->handleEventAction(*pf::make<GXEvent>(step.action, 1));
        focus(step.row);
        speakUntil(1, 3);
        // Sounds are heard as they finish: each is waited for before the next move.
        if (step.sound >= 0) {
            expected.push_back(SoundRecorder::idOf(step.sound));
            played.waitFor(expected.size());
        }
    }
    // Compares the whole list, so a sound played in one of the silent steps would show up here as
    // well.
    EXPECT_EQ(played.waitFor(expected.size()), expected);
}

}  // namespace
