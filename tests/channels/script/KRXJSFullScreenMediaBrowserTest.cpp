/*
 * Drives krx.FullScreenMediaBrowser from script and checks the errors it raises, the selection it
 * accepts and how often onHide runs. Argument errors are tested in a plain context; the later
 * fixtures add the application's screens, first with no browser to make and then with a double put
 * in through setMaker. The tests share their state with the script through its globals: b is the
 * browser, photo() builds an item and hides counts the ends. SetUp has to define these before a
 * test body uses them.
 */
#include "channels/script/KRXJSFullScreenMediaBrowser.h"

#include "channels/screens/KRXSelectionCoupling.h"
#include "tests/channels/script/ScriptViewTestSupport.h"

#include <future>

using namespace vtest;

namespace {

// Each photo() carries one complete asset, so it gets past the item checks and a test fails only
// on what it changes. The asset is a single object shared by the photos.
constexpr const char* kItems =
    "var asset = {width: 10, height: 20, src: 'http://127.0.0.1/a.jpg'};"
    "function photo(id) { return {type: 'photo', id: id, assets: [asset]}; }"
    "var b = new krx.FullScreenMediaBrowser();";

class KRXJSFullScreenMediaBrowserTest : public ScriptViewTest {
protected:
    // A fatal failure here keeps the test body from running without its globals.
    void SetUp() override { ASSERT_TRUE(run(context, kItems)); }
    // Initialised with the fixture object, so it already exists when SetUp runs the script.
    pf::Ref<KRXJSContext> context = make(KRXJSContext::kKRXJSContextConfigurationApplication);
};

// Every argument error of the browser raises its own text; nothing is shown.
TEST_F(KRXJSFullScreenMediaBrowserTest, ArgumentErrorsRaiseTheirTexts) {
    // Texts are compared whole, so spelling, spacing and the type name at the end all count. In
    // the row with a song at index 0 and a photo without assets at index 1, both items are bad and
    // the text names index 1: an earlier bad item doesn't end the check.
    const struct {
        const char* script;
        const char* message;
    } cases[] = {
        {"new krx.FullScreenMediaBrowser(1)", "FullScreenMediaBrowser constructor expected 0 arguments but got 1 number of arguments."},
        {"b.show()", "show expects 2 arguments - items:array (required), initialSelection:number (optional)"},
        {"b.show([], 0, 1)", "show expects 2 arguments - items:array (required), initialSelection:number (optional)"},
        {"b.show([], '2')", "show expected initialiSelection to be a number but got a string"},
        {"b.show(null)", "show expects items at argument 0"},
        {"b.show({})", "show expected items to be an array but got a dictionary"},
        {"b.show([3])", "show expected item[0] to be an object but got a integer"},
        {"b.show([photo('a'), {type: 'song', id: 's'}])", "show expected an item to be one of photo, video but got a song"},
        {"b.show([{type: 'song'}, {type: 'photo', id: 'p', assets: []}])",
         "show expects a valid photo at index 1: photo.assets requires at least one asset"},
        {"b.show([{type: 'video', id: 'v'}])",
         "show expects a valid video at index 0: video.previewImages expected to be an array is missing"},
        {"b.type = 'big'; b.show([])", "show expected type to be one of fullScreenOnly, commentsScreenOnly, defaultbut got a big"},
        {"b.type = 4; b.show([])", "show expected type to be a string but got a integer"},
        {"b.updateMetadata('a')", "updateMetadata expects 2 arguments - photoID:string (required), metadata:object (required)"},
        {"b.updateMetadata(null, {})", "updateMetadata expects photoID"},
        {"b.updateMetadata(1, {})", "updateMetadata expected photoID to be a string but got a integer"},
        {"b.updateMetadata('a', null)", "updateMetadata expects metadata"},
        {"b.updateMetadataLiked('a')",
         "updateMetadataLiked expects 2 arguments - photoID:string (required), metadata-liked:object (required)"},
        {"b.updateMetadataLiked(null, {})", "updateMetadataLiked expects photoID"},
        {"b.updateMetadataLiked([], {})", "updateMetadataLiked expected photoID to be a string but got a array"},
        {"b.updateMetadataLiked('a', undefined)", "updateMetadataLiked expects metadata-liked"},
        {"b.hide(1)", "hide expects 0 arguments"},
        {"b.selectedItemID = 'zz'", "selectedItemID property set with invalid ID"},
    };
    for (const auto& c : cases) {
        // A new browser for each row, because some rows set b.type and a bad type left behind
        // would reach the rows after them.
        ASSERT_TRUE(run(context, "b = new krx.FullScreenMediaBrowser();"));
        // The script is printed on failure, as the row has no other name.
        EXPECT_EQ(raised(context, c.script), c.message) << c.script;
    }
}

// A context without the application's screens could never show the browser, nor tell the
// script it went.
TEST_F(KRXJSFullScreenMediaBrowserTest, WithoutTheApplicationsScreensShowRaises) {
    // The photo shown next is a valid one, so the lost stack is the only thing left for show to
    // complain about.
    context->forgetApplicationStackForTesting();
    EXPECT_EQ(raised(context, "b.show([photo('a')])"), "show has no screen stack to show on");
}

TEST_F(KRXJSFullScreenMediaBrowserTest, MetadataIsCheckedByTheItemValidators) {
    // rfind with position 0 can match only at the start, which makes this a prefix test. What
    // follows the prefix is the validator's own text, pinned in the validation tests.
    EXPECT_EQ(raised(context, "b.updateMetadata('a', {liked: 'yes'})").rfind("updateMetadata has invalid metdata: ", 0), 0u)
        << raised(context, "b.updateMetadata('a', {liked: 'yes'})");
    EXPECT_EQ(raised(context, "b.updateMetadataLiked('a', {liked: 'yes'})").rfind("updateMetadataLiked has invalid metdata-liked: ", 0), 0u)
        << raised(context, "b.updateMetadataLiked('a', {liked: 'yes'})");
    // A number is taken for liked, whereas the string 'yes' above is refused.
    EXPECT_EQ(raised(context, "b.updateMetadataLiked('a', {liked: 1})"), "");
}

// Over the application's screens, with no browser to show (the photo feature makes it): the
// script's calls are checked all the same, and the script hears at once that it has gone.
class KRXJSFullScreenMediaBrowserOnScreenTest : public ScriptScreenTest {
protected:
    void SetUp() override {
        ScriptScreenTest::SetUp();
        // Counting in a script global lets a test read the ends back as text with json("hides").
        // kItems is made a std::string first, since two character pointers can't be joined with +.
        ASSERT_TRUE(run(std::string(kItems) + "var hides = 0; b.onHide = function() { hides++; };"));
    }
};

TEST_F(KRXJSFullScreenMediaBrowserOnScreenTest, SelectedIDsAreTheShownItems) {
    ASSERT_TRUE(run("b.show([photo('a'), photo('b')], 1);"));
    // Accepted because 'b' is among the items of the last show; 'zz' is not, and null gets the
    // same text as an unknown ID.
    EXPECT_EQ(raised("b.selectedItemID = 'b'"), "");
    EXPECT_EQ(raised("b.selectedItemID = 'zz'"), "selectedItemID property set with invalid ID");
    EXPECT_EQ(raised("b.selectedItemID = null"), "selectedItemID property set with invalid ID");
    // The same value again is no change at all.
    EXPECT_EQ(raised("b.selectedItemID = 'b'"), "");
    // json gives JSON text, so the string comes back with its quotes.
    EXPECT_EQ(json("b.selectedItemID"), R"("b")");
    EXPECT_EQ(json("'FullScreenMediaBrowser' in krx"), "true");
}

TEST_F(KRXJSFullScreenMediaBrowserOnScreenTest, ABrowserThatCannotBeMadeEndsAtOnceAndOnce) {
    // Two shows in one script, yet a single end is expected for both.
    ASSERT_TRUE(run("b.show([photo('a')]); b.show([photo('a'), photo('b')]);"));
    // Waits for anything but 0 instead of for 1, so a count that jumps to 2 ends the wait and
    // fails the exact comparison below.
    ASSERT_TRUE(until([&] { return json("hides") != "0"; }));
    // Gives a surplus onHide the time to arrive before the count is read.
    ui().settle();
    EXPECT_EQ(json("hides"), "1");
    // The earlier end doesn't use up the browser: a later show gets an end of its own, which takes
    // the count from 1 to 2.
    ASSERT_TRUE(run("b.show([photo('c')]);"));
    ASSERT_TRUE(until([&] { return json("hides") == "2"; }));
}

// A browser as the photo feature's behaves: it goes up unless it is up already, and ends when the
// test says so.
class BrowserDouble final : public pf::Object, public KRXJSFullScreenMediaBrowserControlInterface {
public:
    // Returns a reference to the holder itself, so make can replace the double and TearDown can
    // drop it. The holder keeps the last double alive for the test to reach.
    static pf::Ref<BrowserDouble>& made() {
        static pf::Ref<BrowserDouble> last;
        return last;
    }
    static pf::IRef<KRXJSFullScreenMediaBrowserControlInterface> make(KRXJSContext&) {
        made() = pf::make<BrowserDouble>();
        return made();
    }
    void setJsInfo(const pf::Value&) override {}
    void showWithTypeCouplingObjectCallbackPropertyCallbackCompletionCallback(int32_t, pf::IWeak<KRXSelectionCoupling>, Callback,
                                                                            PropertyCallback, Completion completion) override {
        // A show while up is ignored and its completion dropped, so ups counts the shows that took
        // effect, not the calls.
        if (_completion) return;
        ++ups;
        _completion = std::move(completion);
    }
    void updateItemsInitialSelection(const pf::Value&, int32_t) override {}
    void updateItemMetadataForPhotoWithID(const pf::Value&, const std::string&) override {}
    void updateItemMetadataLikedForPhotoWithID(const pf::Value&, const std::string&) override {}
    void selectItemAtIndex(int32_t) override {}
    void hide() override {}

    // The stored completion is the whole state: up means that one is still waiting to be called.
    bool isUp() const { return bool(_completion); }
    void end() {
        // Taken out and cleared before the call, because the completion may lead to another show.
        // Clearing afterwards would wipe the completion which that show had just stored. The
        // explicit reset is needed since a moved-from callable isn't bound to be empty.
        Completion completion = std::move(_completion);
        _completion = nullptr;
        if (completion) completion();
    }
    int ups = 0;

private:
    Completion _completion;
};

class KRXJSFullScreenMediaBrowserUpTest : public KRXJSFullScreenMediaBrowserOnScreenTest {
protected:
    void SetUp() override {
        // Set before the base SetUp, whose script creates b, so the maker is in place however
        // early it is asked for.
        KRXJSFullScreenMediaBrowserControlInterface::setMaker(&BrowserDouble::make);
        KRXJSFullScreenMediaBrowserOnScreenTest::SetUp();
    }
    void TearDown() override {
        // The base is torn down while the maker still stands. Clearing the maker then matters to
        // the tests that expect no browser, and clearing the holder stops the double from
        // outliving its test.
        KRXJSFullScreenMediaBrowserOnScreenTest::TearDown();
        KRXJSFullScreenMediaBrowserControlInterface::setMaker(nullptr);
        BrowserDouble::made() = nullptr;
    }
};

// The script shows the browser again while word of its end is on the way: the second show puts
// it up again, and the script hears of both ends.
TEST_F(KRXJSFullScreenMediaBrowserUpTest, AShowMeetingTheBrowsersEndShowsItAgainAndHearsOfEachEnd) {
    ASSERT_TRUE(run("b.show([photo('a')]); b.show([photo('a'), photo('b')]);"));
    BrowserDouble& browser = *BrowserDouble::made();
    ASSERT_TRUE(browser.isUp());
    EXPECT_EQ(browser.ups, 1);

    // The gate holds up the script: the first block waits on it, so the show queued behind can't
    // run yet. The browser ends in that gap, and only then is the gate opened.
    std::promise<void> gate;
    // Shared, because the lambda needs a copyable future.
    std::shared_future<void> open = gate.get_future().share();
    context->evaluate([open](JSContextRef) { open.wait(); });
    context->evaluateScriptSourceURL("b.show([photo('c')]);", "");
    // Called with the script still blocked, so onHide can't have run before the show of 'c'.
    browser.end();
    gate.set_value();
    // Both conditions are awaited together, as the script's count and the browser going up needn't
    // change at the same moment. ups is then 2: one for the first script's shows, one for 'c'.
    ASSERT_TRUE(until([&] { return json("hides") == "1" && browser.isUp(); }));
    EXPECT_EQ(browser.ups, 2);

    // Ends the second showing; its completion is a new one, so the count goes to 2 and has to stay
    // there after settling.
    browser.end();
    ASSERT_TRUE(until([&] { return json("hides") == "2"; })) << json("hides");
    ui().settle();
    EXPECT_EQ(json("hides"), "2");
}

}  // namespace
