/*
 * Drives a search screen by typing, advancing time and answering searches by hand, then checks its
 * text, focus, results and frames. Typed text reaches the controller, which waits out a delay
 * before it asks _search(); the test replies later through answer(), and the results come back
 * through _updateSearchResultsSearchString() into the rows the list reads. Since no answer comes
 * by itself, a test can look at the screen between question and reply. Each test calls show()
 * first, because view() and editor() reach through the screen it creates.
 */
#include "ui/widgets/KRXSearchView.h"

#include "platform/services/KRXImage.h"
#include "tests/ui/widgets/SearchTestSupport.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXImageControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/widgets/KRXSearchViewController.h"
#include "ui/widgets/KRXSearchViewPreview.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;
using searchtest::erase;
using searchtest::fieldText;
using searchtest::FixedSizeControl;
using searchtest::spinning;
using searchtest::type;

namespace {

// The rows of the results shown: one per string of the results array.
class ResultRows final : public pf::Object, public GXListViewDataSource {
public:
    pf::Value results;
    // The section is ignored, so the array stands for a list of one section. An empty array gives
    // 0 rows.
    std::optional<int32_t> listNumberOfRowsInSection(GXListView&, int32_t) override { return int32_t(results.count()); }
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView&, const pf::IndexPath& path) override {
        auto row = GXMenuItem::control();
        row->setText(results[size_t(path.row())].stringValue());
        return pf::Ref<GXControl>(row);
    }
};

// A search screen whose searches the test answers.
class WordSearchViewController final : public KRXSearchViewController {
public:
    explicit WordSearchViewController(bool previewEnabled) : KRXSearchViewController(previewEnabled) {
        // The list gets only a weak reference to its data source, so the strong one in the member
        // must last as long as the list may ask for rows.
        rows = pf::make<ResultRows>();
        searchView()->list()->setDataSource(pf::IWeak<GXListViewDataSource>(rows));
    }

    // Texts handed to _search(), in order. A text answered from the cache is added to shownFor but
    // not here, which is how the cache test tells the two cases apart.
    std::vector<std::string> searched;
    std::vector<std::string> shownFor;
    int cancels = 0;
    // Returned by _search(). False means that no answer is to be expected: the spinner stops,
    // though the text stays the latest one.
    bool starts = true;
    bool searchesEmpty = false;
    pf::Ref<ResultRows> rows;

    // Plays the part of a finished search. The results enter through the base class and not
    // straight into the rows, so that its cache, spinner and focus handling take part.
    void answer(const pf::Value& results, const std::string& text) { _setResultsForSearch(results, text); }

protected:
    bool _search(const std::string& text) override {
        searched.push_back(text);
        return starts;
    }
    void _cancelPreviousSearch() override { ++cancels; }
    void _updateSearchResultsSearchString(const pf::Value& results, const std::string& text) override {
        shownFor.push_back(text);
        // A value that is not an array becomes an empty one, so the row count is 0 and no string
        // is read from it. The rows must be replaced before reload(), which makes the list read
        // them again.
        rows->results = results.isArray() ? results : pf::Value::array();
        searchView()->list()->reload();
    }
    bool _searchesEmptyString() override { return searchesEmpty; }

private:
    // Being private, it rules out an instance on the stack or a direct delete from a test; the
    // screen has to live in a pf::Ref.
    ~WordSearchViewController() override = default;
};

class KRXSearchViewTest : public searchtest::SearchTest {
protected:
    WordSearchViewController& show(bool previewEnabled = false, bool searchesEmpty = false) {
        screen = pf::make<WordSearchViewController>(previewEnabled);
        // Has to be set before the push, because a screen that searches the empty text starts that
        // search when it is pushed.
        screen->searchesEmpty = searchesEmpty;
        ui().pushController(screen);
        ui().settle();
        return *screen;
    }
    KRXSearchView& view() { return *screen->searchView(); }
    GXTextEntryControl& editor() { return *view().editor(); }
    // Expects an empty field: typing appends, but the answer names only the given text. With "ab"
    // already there, typing "c" would search for "abc" while the answer came for "c".
    void searchAndAnswer(const std::string& text, pf::Value results = pf::Value::array({"one", "two"})) {
        type(editor(), text);
        ui().advance(KRXSearchViewController::kDelayedLoadInterval);
        screen->answer(results, text);
        ui().runUntilIdle();
    }
    // Hands the event straight to the search view, without going through the focused control, and
    // returns whether the view took it.
    bool send(int32_t action, int32_t value = kGXEventValueButtonDown) {
        return view().gxEventAction(*GXEvent::eventWithActionValue(action, value));
    }

    pf::Ref<WordSearchViewController> screen;
};

class KRXSearchView1080Test : public KRXSearchViewTest {
protected:
    int lines() const override { return 1080; }
};

}  // namespace

// MARK: Searching

TEST_F(KRXSearchViewTest, ASearchStartsATenthOfASecondAfterTheLastChange) {
    show();
    type(editor(), "ab");
    EXPECT_TRUE(screen->hasDelayedLoad());
    // 0.09 s is just short of the delay and the next 0.01 s completes the 0.1 s, so the two checks
    // pin the start from both sides.
    ui().advance(0.09);
    EXPECT_TRUE(screen->searched.empty());
    ui().advance(0.01);
    EXPECT_THAT(screen->searched, ElementsAre("ab"));
    EXPECT_TRUE(spinning(editor()));
    screen->answer(pf::Value::array({"abc"}), "ab");
    EXPECT_FALSE(spinning(editor()));
    EXPECT_EQ(screen->latestSearchStringWithResults(), "ab");
    EXPECT_EQ(view().list()->dataCount(), 1);
}

TEST_F(KRXSearchViewTest, DeletingBackToTheAnsweredTextCancelsTheSearchAndSearchesNoMore) {
    show();
    searchAndAnswer("ab");
    // The field now holds "abc" and a search for it is waiting. Erasing the "c" gives "ab", whose
    // results are already shown, so the waiting search is dropped and none takes its place.
    type(editor(), "c");
    EXPECT_TRUE(screen->hasDelayedLoad());
    erase(editor());
    EXPECT_FALSE(screen->hasDelayedLoad());
    ui().advance(1);
    EXPECT_THAT(screen->searched, ElementsAre("ab"));
    EXPECT_EQ(fieldText(editor()), "ab");
    EXPECT_FALSE(screen->latestSearchString());
}

TEST_F(KRXSearchViewTest, CachedTextsAreAnsweredWithoutSearchingAndTheSeventhTextPushesTheFirstOut) {
    show();
    const std::vector<std::string> texts{"t1", "t2", "t3", "t4", "t5", "t6", "t7"};
    // Goes to the controller directly, without the editor. Each text is searched and answered in
    // turn, so after "t7" the cache holds the six from "t2" to "t7" and "t1" has been pushed out.
    for (const auto& text : texts) {
        screen->searchWithString(text);
        ui().advance(KRXSearchViewController::kDelayedLoadInterval);
        screen->answer(pf::Value::array({text}), text);
    }
    ASSERT_EQ(screen->searched.size(), 7u);

    screen->searchWithString("t2");
    // A cached text waits out the same delay as a new one: at 0.09 s the results of "t7" are still
    // the last shown.
    ui().advance(0.09);
    EXPECT_EQ(screen->shownFor.back(), "t7");
    ui().advance(0.01);
    EXPECT_EQ(screen->shownFor.back(), "t2");
    // Still 7, so "t2" was shown without a call to _search(). "t1" below makes it 8.
    EXPECT_EQ(screen->searched.size(), 7u);

    screen->searchWithString("t1");
    ui().advance(KRXSearchViewController::kDelayedLoadInterval);
    EXPECT_EQ(screen->searched.back(), "t1");
    EXPECT_EQ(screen->searched.size(), 8u);
}

TEST_F(KRXSearchViewTest, FinishingTypingMovesTheFocusToTheResultsWhenTheyArriveOrAtOnce) {
    show();
    type(editor(), "ch");
    ui().advance(KRXSearchViewController::kDelayedLoadInterval);
    // Typing ends before the answer is there, so the focus has to wait in the editor. The answer
    // then moves it to the list, with no further input.
    editor().completeTextEntry();
    ui().runUntilIdle();
    EXPECT_EQ(view().focusedSearchViewControl(), KRXSearchView::kEditorControl);
    screen->answer(pf::Value::array({"cherry"}), "ch");
    EXPECT_EQ(view().focusedSearchViewControl(), KRXSearchView::kListControl);
    EXPECT_TRUE(view()._listIsFocused());

    // The second round starts with results already shown for "ch", so finishing moves the focus
    // without waiting for an answer.
    view().setFocusedSearchViewControl(KRXSearchView::kEditorControl);
    editor().completeTextEntry();
    ui().runUntilIdle();
    EXPECT_EQ(view().focusedSearchViewControl(), KRXSearchView::kListControl);
}

TEST_F(KRXSearchViewTest, TheDescriptionPreviewShowsOnlyWhileNothingIsTyped) {
    show();
    auto description = KRXSearchViewPreview::initWithTitleSubTitle(std::string("Find stations"), std::string("By artist or song"));
    view().setSearchDescriptionPreview(description);
    EXPECT_EQ(description->superview(), &view());
    // The preview is hidden by its alpha and comes back when the field is empty again; only
    // setting a null preview takes it out of the view.
    type(editor(), "a");
    EXPECT_DOUBLE_EQ(description->alpha(), 0);
    erase(editor());
    EXPECT_DOUBLE_EQ(description->alpha(), 1);
    view().setSearchDescriptionPreview(nullptr);
    EXPECT_EQ(description->superview(), nullptr);
}

TEST_F(KRXSearchViewTest, AScreenThatSearchesTheEmptyTextDoesSoWhenPushed) {
    show(false, true);
    ui().advance(KRXSearchViewController::kDelayedLoadInterval);
    EXPECT_THAT(screen->searched, ElementsAre(""));
}

TEST_F(KRXSearchViewTest, ASearchThatWillNotAnswerStopsTheSpinnerAndKeepsTheText) {
    show();
    screen->starts = false;
    type(editor(), "zz");
    ui().advance(KRXSearchViewController::kDelayedLoadInterval);
    EXPECT_FALSE(spinning(editor()));
    EXPECT_EQ(screen->latestSearchString(), "zz");
    // A late answer is still shown, because the text was kept as the latest search string after
    // _search() returned false.
    screen->answer(pf::Value::array({"zzz"}), "zz");
    EXPECT_EQ(screen->shownFor.back(), "zz");
}

// MARK: Focus

TEST_F(KRXSearchViewTest, MenuInTheListReturnsToTheClearKeyAndAnEmptyListKeepsTheFocus) {
    show();
    ui().clearRecords();
    // With no results the key is still taken, but the focus stays and the sound is 16, where the
    // successful move below plays 12.
    EXPECT_TRUE(send(kGXNextGroupKey));
    EXPECT_THAT(ui().soundsPlayed(), ElementsAre(16));
    EXPECT_EQ(view().focusedSearchViewControl(), KRXSearchView::kEditorControl);

    searchAndAnswer("ap");
    ASSERT_NE(editor().firstControlNamed("play pause"), nullptr);
    EXPECT_TRUE(editor().displayPlayPauseMessage());
    ui().clearRecords();
    EXPECT_TRUE(send(kGXNextGroupKey));
    EXPECT_THAT(ui().soundsPlayed(), ElementsAre(12));
    EXPECT_EQ(view().focusedSearchViewControl(), KRXSearchView::kListControl);
    EXPECT_FALSE(editor().acceptsFocus());
    EXPECT_EQ(fieldText(editor()), "ap");
    // In the results Play/Pause plays: the keyboards' hint goes with the editor's focus.
    EXPECT_FALSE(editor().displayPlayPauseMessage());

    // The records are cleared before each key, so that the list of sounds holds that key's sound
    // alone.
    ui().clearRecords();
    EXPECT_TRUE(send(kGXRemoteMenuButton));
    EXPECT_THAT(ui().soundsPlayed(), ElementsAre(2));
    EXPECT_EQ(view().focusedSearchViewControl(), KRXSearchView::kEditorControl);
    ASSERT_NE(ui().focusedControl(), nullptr);
    EXPECT_EQ(ui().focusedControl()->name(), kGXClearGlyphName);
    EXPECT_TRUE(editor().displayPlayPauseMessage());
}

TEST_F(KRXSearchViewTest, EnteringTheListPutsTheLastAnsweredTextBack) {
    show();
    searchAndAnswer("ap");
    // The field holds "apr", which has not been answered, while the list shows the results of
    // "ap". Entering the list puts "ap" back so that field and results agree, and forgets the
    // pending text.
    type(editor(), "r");
    view().setFocusedSearchViewControl(KRXSearchView::kListControl);
    EXPECT_EQ(fieldText(editor()), "ap");
    EXPECT_FALSE(screen->latestSearchString());
}

TEST_F(KRXSearchViewTest, WithPreviewEnabledTheListTakesTheEditorsPlaceAndOnlyThenAPreview) {
    show(true);
    searchAndAnswer("ap");
    auto preview = GXControl::control();
    // A preview offered while the editor has the focus is ignored, not kept for later: the same
    // control has to be set again once the list has taken over.
    view().setPreview(preview);
    EXPECT_EQ(view().preview(), nullptr);

    view().setFocusedSearchViewControl(KRXSearchView::kListControl);
    EXPECT_EQ(editor().superview(), nullptr);
    ASSERT_NE(view().verticalDividerImage(), nullptr);
    EXPECT_EQ(view().verticalDividerImage()->superview(), nullptr);
    view().setPreview(preview);
    EXPECT_EQ(view().preview(), preview.get());

    // Going back to the editor drops the preview and puts editor and divider back into the view.
    view().setFocusedSearchViewControl(KRXSearchView::kEditorControl);
    EXPECT_EQ(view().preview(), nullptr);
    EXPECT_EQ(editor().superview(), &view());
    EXPECT_EQ(view().verticalDividerImage()->superview(), &view());
    EXPECT_EQ(view().focusedControl(), &editor());
}

// MARK: Layout

TEST_F(KRXSearchViewTest, TheListIsCutTo566AndAShorterOneIsKept) {
    show();
    ASSERT_NE(view().verticalDividerImage(), nullptr);
    EXPECT_EQ(view().verticalDividerImage()->frame(), pf::Rect(544, 87, 1, 492));
    // Record that the heights tried cover both cases. Without them the comparison with the minimum
    // could pass with no list ever cut, or none ever kept.
    bool cut = false, kept = false;
    for (double height : {720.0, 900.0, 560.0, 480.0}) {
        // A plain menu view of the same size gives the natural list frame. The search view must
        // keep its origin and may only lower its height: a natural 600 becomes 566, a natural 400
        // stays 400.
        auto plain = pf::make<GXMediaMenuView>();
        plain->setFrame({0, 0, 1280, height});
        plain->layoutSubcontrols();
        view().setFrame({0, 0, 1280, height});
        view().layoutSubcontrols();
        const double natural = plain->listFrame().size.height;
        cut = cut || natural > 566;
        kept = kept || natural < 566;
        EXPECT_EQ(view().listFrame().size.height, std::min(natural, 566.0)) << height;
        EXPECT_EQ(view().listFrame().origin, plain->listFrame().origin) << height;
    }
    EXPECT_TRUE(cut);
    EXPECT_TRUE(kept);
}

TEST_F(KRXSearchViewTest, WithoutPreviewTheListHeaderSpansTheScreenWithinItsMargins) {
    show();
    view().setListHeader(pf::make<FixedSizeControl>(pf::Size{300, 40}));
    view().layoutSubcontrols();
    // A margin of 64 on both sides of the 1280 wide screen leaves 1280 - 2 * 64 = 1152, whatever
    // width the header itself asks for.
    EXPECT_EQ(view().listHeader()->frame().origin.x, 64);
    EXPECT_EQ(view().listHeader()->frame().size.width, 1152);
}

TEST_F(KRXSearchView1080Test, TheListHeaderMarginsScale) {
    show();
    view().setListHeader(pf::make<FixedSizeControl>(pf::Size{300, 40}));
    view().layoutSubcontrols();
    // At 1080 lines the margin grows by 1.5 to 96, and 1920 - 2 * 96 = 1728.
    EXPECT_EQ(view().listHeader()->frame().origin.x, 96);
    EXPECT_EQ(view().listHeader()->frame().size.width, 1728);
}

TEST_F(KRXSearchViewTest, ThePreviewStandsTheTitleAndSubtitleUnderTheTower) {
    show();
    auto preview = KRXSearchViewPreview::initWithTitleSubTitle(std::string("Title"), std::string("Subtitle"));
    ASSERT_NE(preview->towerControl()->image(), nullptr);
    EXPECT_EQ(preview->towerControl()->image()->pixelBounds().size, (pf::Size{200, 200}));
    // Controls of fixed size replace the real texts, so the expected frames do not depend on font
    // metrics.
    preview->setTitleControl(pf::make<FixedSizeControl>(pf::Size{300, 30}));
    preview->setSubtitleControl(pf::make<FixedSizeControl>(pf::Size{400, 40}));
    preview->setFrame({0, 0, 600, 500});
    preview->layoutSubcontrols();
    // The tower is centred both ways: (600 - 200) / 2 = 200 and (500 - 200) / 2 = 150. The y axis
    // points up, so the title with its top at 75 + 30 = 105 is 45 below the tower, and the
    // subtitle with its top at 56 is 19 below the title.
    EXPECT_EQ(preview->towerControl()->frame(), pf::Rect(200, 150, 200, 200));
    EXPECT_EQ(preview->titleControl()->frame(), pf::Rect(150, 75, 300, 30));
    EXPECT_EQ(preview->subtitleControl()->frame(), pf::Rect(100, 16, 400, 40));

    auto bare = KRXSearchViewPreview::initWithTitleSubTitle(std::nullopt, std::nullopt);
    EXPECT_EQ(bare->titleControl(), nullptr);
    EXPECT_EQ(bare->subtitleControl(), nullptr);
}
