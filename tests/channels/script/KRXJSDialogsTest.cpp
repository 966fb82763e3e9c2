/*
 * Drives the text entry, rating and PIN dialogs from both sides: a script creates and shows the
 * dialog, the test presses keys on the native screen, and the script's handlers write down the
 * answer. The handlers push into one global array, and a test waits until that array equals the
 * whole expected list, so order and number of answers count. Keys for a text entry are handed to
 * duringModal before the script shows it, while the rating and PIN tests press keys after show has
 * returned. Argument checks are tested apart from this, by the message show raises.
 */
#include "channels/script/KRXJSPINEntryScreenInterface.h"
#include "channels/script/KRXJSRatingControl.h"
#include "channels/script/KRXJSTextEntryControl.h"

#include "app/vimmera/ScriptPINEntryScreen.h"
#include "apps/settings/KRXPINController.h"
#include "platform/store/QVAccount.h"
#include "platform/store/QVAccountStore.h"
#include "tests/channels/script/ScriptViewTestSupport.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXDialog.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/textentry/GXTextEntryDialog.h"
#include "ui/textentry/GXTextEntryHistory.h"
#include "ui/widgets/KRXRateControl.h"

using namespace vtest;

namespace {

// The handlers look up the global `answers` when they are called, so a script that assigns a new
// array clears the record for dialogs that already exist.
constexpr const char* kAnswers =
    "var answers = [];"
    "function answering(o) {"
    " o.onSubmit = function(text) { answers.push('submit ' + text); };"
    " o.onRate = function(rating) { answers.push('rate ' + rating); };"
    " o.onCancel = function() { answers.push('cancel'); };"
    " return o; }";

class KRXJSDialogsTest : public ScriptScreenTest {
protected:
    // The base class comes first because run needs the context it sets up.
    void SetUp() override {
        ScriptScreenTest::SetUp();
        ASSERT_TRUE(run(kAnswers));
    }
    // Compares the complete array and not its last entry, so a second answer to the same dialog,
    // such as a cancel after a submit, keeps the wait from succeeding.
    bool answered(const std::string& expected) {
        return until([&] { return json("answers") == expected; });
    }
};

// Every check of the three dialogs' `show` raises its own text, and nothing is shown.
TEST_F(KRXJSDialogsTest, ArgumentErrorsRaiseTheirTexts) {
    // A script gives usable values to the fields checked before the one it is about. For example,
    // rating 1.5 is refused for its range, while rating 1 passes and the missing hasUserSetRating
    // is reported instead. The message names the type of the value found, and a getter that throws
    // has its own error passed on.
    const struct {
        const char* script;
        const char* message;
    } cases[] = {
        {"new krx.TextEntry(1)", "TextEntry constructor expected 0 arguments but got 1."},
        {"var t = new krx.TextEntry(); t.show()", "show expected type to be a string but got a null"},
        {"var t = new krx.TextEntry(); t.type = 'text'; t.show()", "show expected type to be one of { emailAddress, password } but got a text"},
        {"var t = new krx.TextEntry(); t.type = 'password'; t.title = 3; t.show()", "show expected title to be a string but got a integer"},
        {"var t = new krx.TextEntry(); t.type = 'password'; t.image = {}; t.show()", "show expected image to be a string but got a dictionary"},
        {"var t = new krx.TextEntry(); t.type = 'emailAddress'; t.defaultToZeltoID = 'yes'; t.show()",
         "show expected defaultToZeltoID to be a boolean but got a string"},
        {"var t = new krx.TextEntry(); Object.defineProperty(t, 'label', {get: function() { throw new Error('no label'); }});"
         " t.type = 'password'; t.show()",
         "no label"},
        {"var r = new krx.RatingControl(); r.show()", "show expected title to be a string but got a null"},
        {"var r = new krx.RatingControl(); r.title = 'T'; r.rating = '1'; r.show()", "show expected rating to be a number but got a string"},
        {"var r = new krx.RatingControl(); r.title = 'T'; r.rating = 1.5; r.show()", "show expected rating between [0,1] inclusive but got 1.500000"},
        {"var r = new krx.RatingControl(); r.title = 'T'; r.rating = -0.1; r.show()", "show expected rating between [0,1] inclusive but got -0.100000"},
        {"var r = new krx.RatingControl(); r.title = 'T'; r.rating = 1; r.show()", "show expected hasUserSetRating to be a number but got a null"},
        {"var r = new krx.RatingControl(); r.title = 'T'; r.rating = 0; r.hasUserSetRating = 0; r.rateText = 1; r.show()",
         "show expected rateText to be a string but got a integer"},
        {"var r = new krx.RatingControl(); r.title = 'T'; r.rating = 0; r.hasUserSetRating = 0; r.saveText = []; r.show()",
         "show expected saveText to be a string but got a array"},
        {"var p = new krx.PINEntry(); p.prompt = 5; p.show()", "show expected prompt to be a string but got a integer"},
        {"var p = new krx.PINEntry(); p.initialPINCode = 1234; p.show()", "show expected initialPINCode to be a string but got a integer"},
        {"var p = new krx.PINEntry(); p.numDigits = '4'; p.show()", "show expected numDigits to be a number but got a string"},
        {"var p = new krx.PINEntry(); p.userEditable = 'yes'; p.show()", "show expected userEditable to be a boolean but got a string"},
        {"var p = new krx.PINEntry(); p.hideDigits = {}; p.show()", "show expected hideDigits to be a boolean but got a dictionary"},
    };
    const size_t screens = ui().stack().controllers().size();
    for (const auto& c : cases) EXPECT_EQ(raised(c.script), c.message) << c.script;
    // The interface is left to settle before counting, so a screen that came up late would still
    // be noticed. The rating dialog is also looked up by its identifier.
    ui().settle();
    EXPECT_EQ(ui().stack().controllers().size(), screens);
    EXPECT_FALSE(GXDialog::isDialogPostedWithIdentifier(kKRXJSRatingControlDialogID));
}

class KRXJSTextEntryTest : public KRXJSDialogsTest {
protected:
    // Moves to the dialog's Done key, which ends the entry with the text as it stands.
    void focusDone() {
        // Searches the focus chain for the entry dialog, keeping the last match. The assertion
        // returns from this helper alone, and the test that called it goes on.
        GXTextEntryDialog* dialog = nullptr;
        for (GXControl* control : ui().focusChain())
            if (auto* entry = dynamic_cast<GXTextEntryDialog*>(control)) dialog = entry;
        ASSERT_TRUE(dialog);
        dialog->setFocusToGlyphNamed("Done");
    }
    void show(const std::string& setup) {
        // `t` is a global of the script, so a later evaluation can call show on the same object
        // again. The setup text runs between creation and show, because show is what checks the
        // fields.
        ASSERT_TRUE(run("var t = answering(new krx.TextEntry());" + setup + " t.show();"));
    }
};

TEST_F(KRXJSTextEntryTest, AnEmailEntrySubmitsAndRecordsOnlyTheChannelsOwnHistory) {
    duringModal([&] {
        ui().typeText("me@example.test");
        // Nothing moves the focus to Done here, unlike in the tests that type nothing: Select
        // straight after the typing submits the text.
        ui().press(kGXRemoteSelectButton);
    });
    show("t.type = 'emailAddress'; t.title = 'Sign In'; t.label = 'E-mail';");
    ASSERT_TRUE(answered(R"(["submit me@example.test"])"));
    ui().settle();
    EXPECT_EQ(ui().stack().controllers().size(), 1u);
    // The history is asked for by the channel's name and the control's own behavior key, and the
    // newest entry is at the front.
    auto own = GXTextEntryHistory::sharedInstance()->historyForClients({"m"}, {KRXJSTextEntryControl::kHistoryBehavior});
    ASSERT_TRUE(own);
    EXPECT_EQ(own->front(), "me@example.test");
    // The shared history outlives the test's box root.
    GXTextEntryHistory::sharedInstance()->deleteAllHistoryItemsForClients({"m"});
}

TEST_F(KRXJSTextEntryTest, AnEmptySubmitAndMenuBothCancel) {
    for (int32_t leave : {kGXRemoteSelectButton, kGXRemoteMenuButton}) {
        // The record is cleared on both turns, so the cancel of the second turn cannot be mistaken
        // for the one left by the first. Select needs the focus on Done to end the empty entry,
        // while Menu leaves from anywhere.
        ASSERT_TRUE(run("answers = [];"));
        duringModal([&, leave] {
            if (leave == kGXRemoteSelectButton) focusDone();
            ui().press(leave);
        });
        show("t.type = 'emailAddress';");
        ASSERT_TRUE(answered(R"(["cancel"])")) << leave;
    }
}

TEST_F(KRXJSTextEntryTest, APasswordIsNeverPrefilled) {
    duringModal([&] {
        focusDone();
        ui().press(kGXRemoteSelectButton);
    });
    // A prefilled entry would answer "submit secret" when Done is pressed, so the cancel shows
    // that the field was empty.
    show("t.type = 'password'; t.defaultValue = 'secret'; t.defaultToZeltoID = true;");
    // Nothing typed and nothing given: the empty answer is a cancel, never the script's default.
    ASSERT_TRUE(answered(R"(["cancel"])"));
}

TEST_F(KRXJSTextEntryTest, ASecondShowWhileOneIsUpDoesNothing) {
    duringModal([&] {
        // The 'again' entry is pushed after the second show has returned, which shows that the
        // call neither raises nor blocks, and that scripts still run while the first entry is up.
        context->evaluateScriptSourceURL("t.show(); answers.push('again');", "");
        ASSERT_TRUE(answered(R"(["again"])"));
        ui().settle();
        ui().press(kGXRemoteMenuButton);
    });
    show("t.type = 'emailAddress'; t.defaultValue = 'a@b.test';");
    ASSERT_TRUE(answered(R"(["again","cancel"])"));
    ui().settle();
    // Read once more after settling, because a cancel reported separately for the ignored show
    // would arrive late and make a third entry.
    EXPECT_EQ(json("answers"), R"(["again","cancel"])");
}

TEST_F(KRXJSTextEntryTest, OnlyTheStoresOwnChannelIsGivenTheStoreAccountsName) {
    QVAccountStore::defaultStore()->setActiveAccount(pf::make<QVAccount>("alice", 4242));
    pf::Ref<KRXJSContext> plain = context;
    // The two contexts differ in the lumora-client-enabled key of the merchant. With the same
    // account active and the same script, the plain one gets an empty field and cancels, and the
    // store one gets "alice".
    pf::Ref<KRXJSContext> store = KRXJSContext::contextWithConfigurationMerchant(
        KRXJSContext::kKRXJSContextConfigurationApplication,
        makeScriptMerchant("store", pf::Value::dictionary({{"lumora-client-enabled", true}})));
    ASSERT_TRUE(store);
    const struct {
        pf::Ref<KRXJSContext> context;
        const char* answer;
    } cases[] = {{plain, R"(["cancel"])"}, {store, R"(["submit alice"])"}};
    for (const auto& c : cases) {
        // run, json and show all work on the fixture's context, so it is swapped on each turn. The
        // handlers have to be defined again because SetUp ran them in the plain context only.
        context = c.context;
        ASSERT_TRUE(run(kAnswers));
        duringModal([&] {
            focusDone();
            ui().press(kGXRemoteSelectButton);
        });
        show("t.type = 'emailAddress'; t.defaultToZeltoID = true;");
        EXPECT_TRUE(answered(c.answer)) << c.answer;
    }
    // The account store is shared, so the account is taken out again. By now `context` holds the
    // store's context, so the plain one is destroyed here by hand and the end of that is waited
    // for.
    QVAccountStore::defaultStore()->setActiveAccount(nullptr);
    bool destroyed = false;
    plain->destroy([&] { destroyed = true; });
    EXPECT_TRUE(until([&] { return destroyed; }));
}

class KRXJSRatingControlTest : public KRXJSDialogsTest {
protected:
    KRXRateControl* rateControl() {
        for (GXControl* control : ui().focusChain())
            if (auto* rate = dynamic_cast<KRXRateControl*>(control)) return rate;
        return nullptr;
    }
};

TEST_F(KRXJSRatingControlTest, StarsMoveByHalvesAndSelectRates) {
    // A rating runs from 0 to 1 over five stars: 0.4 fills 2.0 stars, one press to the right adds
    // half a star, and 2.5 of 5 is submitted as 0.5. The caption changes from rateText to saveText
    // once the stars have moved.
    ASSERT_TRUE(run("var r = answering(new krx.RatingControl()); r.title = 'Rate This'; r.rating = 0.4;"
                    " r.hasUserSetRating = false; r.rateText = 'Rate'; r.saveText = 'Save'; r.show();"));
    ASSERT_TRUE(GXDialog::isDialogPostedWithIdentifier(kKRXJSRatingControlDialogID));
    KRXRateControl* rate = rateControl();
    ASSERT_TRUE(rate);
    EXPECT_EQ(rate->title(), "Rate This");
    EXPECT_EQ(rate->starFills(), (std::vector<float>{1, 1, 0, 0, 0}));
    EXPECT_EQ(rate->captionText(), "Rate");
    ui().press(kGXRemoteRightButton);
    ui().settle();
    EXPECT_EQ(rate->starFills(), (std::vector<float>{1, 1, 0.5f, 0, 0}));
    EXPECT_EQ(rate->captionText(), "Save");
    ui().press(kGXRemoteSelectButton);
    ASSERT_TRUE(answered(R"(["rate 0.5"])"));
    ui().settle();
    EXPECT_FALSE(GXDialog::isDialogPostedWithIdentifier(kKRXJSRatingControlDialogID));
}

TEST_F(KRXJSRatingControlTest, TheEndsOfTheRangeAreRatingsAndASecondDialogIsCancelled) {
    // Both shows run in one evaluation, so the second dialog meets the first still up. It has a
    // handler of its own with another text, which tells its cancel from that of the first.
    ASSERT_TRUE(run("var a = answering(new krx.RatingControl()); a.title = 'A'; a.rating = 1; a.hasUserSetRating = 1; a.show();"
                    "var b = new krx.RatingControl(); b.title = 'B'; b.rating = 0; b.hasUserSetRating = 0;"
                    "b.onCancel = function() { answers.push('second cancelled'); }; b.show();"));
    ASSERT_TRUE(answered(R"(["second cancelled"])"));
    KRXRateControl* rate = rateControl();
    ASSERT_TRUE(rate);
    EXPECT_EQ(rate->title(), "A");
    ui().press(kGXRemoteRightButton);  // already full
    ui().press(kGXRemoteMenuButton);
    ASSERT_TRUE(answered(R"(["second cancelled","cancel"])"));
}

class KRXJSPINEntryTest : public KRXJSDialogsTest {
protected:
    // The PIN screen is installed before the base class sets up, and taken away after the base
    // class has torn down, so it is there for as long as a script could ask for it.
    void SetUp() override {
        installScriptPINEntryScreen();
        KRXJSDialogsTest::SetUp();
    }
    void TearDown() override {
        KRXJSDialogsTest::TearDown();
        KRXJSPINEntryScreenInterface::setShared(nullptr);
    }
    // Gives the top screen if it is the PIN screen and null otherwise, so the same call serves to
    // see it come and go.
    KRXPINController* pinScreen() { return dynamic_cast<KRXPINController*>(ui().stack().peekController()); }
};

TEST_F(KRXJSPINEntryTest, AnEnteredCodeIsSubmittedAndTheScreenGoes) {
    ASSERT_TRUE(run("var p = answering(new krx.PINEntry()); p.title = 'Parental Code'; p.userEditable = true; p.show();"));
    ASSERT_TRUE(pinScreen());
    for (char digit : std::string("1234")) ui().typeText(std::string(1, digit));
    ui().press(kGXRemoteSelectButton);
    ASSERT_TRUE(answered(R"(["submit 1234"])"));
    ui().settle();
    EXPECT_FALSE(pinScreen());
    // The screen's departure must not add a cancel to the submit, so the record is read again once
    // the screen has gone.
    EXPECT_EQ(json("answers"), R"(["submit 1234"])");
}

TEST_F(KRXJSPINEntryTest, MenuCancelsAndFourDigitsAreTheDefault) {
    // numDigits is left out, so the code is four digits long. userEditable takes the number 1
    // here, although the string 'yes' is refused in the table of argument errors.
    ASSERT_TRUE(run("var p = answering(new krx.PINEntry()); p.userEditable = 1; p.show();"));
    ASSERT_TRUE(pinScreen());
    for (char digit : std::string("987")) ui().typeText(std::string(1, digit));
    ui().settle();
    EXPECT_EQ(json("answers"), "[]") << "three digits are not yet a code";
    ui().typeText("6");
    ui().press(kGXRemoteSelectButton);
    ASSERT_TRUE(answered(R"(["submit 9876"])"));
    // The object that has already submitted is shown a second time, and it must bring up the
    // screen and report again.
    ASSERT_TRUE(run("answers = []; p.show();"));
    ASSERT_TRUE(pinScreen());
    ui().press(kGXRemoteMenuButton);
    ASSERT_TRUE(answered(R"(["cancel"])"));
}

TEST_F(KRXJSPINEntryTest, WithoutAPINScreenTheEntryIsCancelled) {
    // SetUp has installed a screen, so it is removed before the show. The script still gets an
    // answer, and does not wait for a screen that cannot come.
    KRXJSPINEntryScreenInterface::setShared(nullptr);
    ASSERT_TRUE(run("var p = answering(new krx.PINEntry()); p.show();"));
    ASSERT_TRUE(answered(R"(["cancel"])"));
    EXPECT_TRUE(logged(4, "PINEntry show: no PIN screen to show"));
}

}  // namespace
