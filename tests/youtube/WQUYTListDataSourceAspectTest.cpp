/*
 * Exercises the data source behind a sectioned YouTube list: its rows and headers, page loads,
 * waiting selections and previews. The fixture puts a menu view on a pushed screen and connects
 * the data source to test doubles: section handlers that make rows and record selections, a
 * delegate that records page requests, and a spec with readable texts. The tests hand in the page
 * answers themselves, marked with the section's time stamp, by which current answers are told from
 * old ones. After a change the UI has to settle before drawn rows are read.
 */
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/core/events/GXEventTypes.h"
#include "platform/base/Error.h"
#include "ui/controls/GXAlertController.h"
#include "ui/controls/GXDecorativeControls.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/controls/GXIconPreviewController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "youtube/GXThemeInfoYTAdditions.h"
#include "youtube/WQUYTAssetsInfo.h"
#include "youtube/WQUYTFeedDocumentSpec.h"
#include "youtube/WQUYTListDataSourceAspect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A feed's texts as formats the test can read back (the harness answers every key with itself).
class FormatsSpec final : public pf::Object, public WQUYTFeedDocumentSpec {
public:
    // Without an argument the spec has no title; the divider test uses this to tell titled
    // sections from untitled ones.
    explicit FormatsSpec(std::optional<std::string> title = std::nullopt) : _title(std::move(title)) {}
    std::optional<std::string> identifier() const override { return "formats"; }
    bool requiresAccessToken() const override { return false; }
    double refreshInterval() const override { return 0; }
    std::optional<std::string> title() const override { return _title; }
    std::optional<std::string> moreSingleTitle() const override { return "one more"; }
    // The range takes two integers, while the totals below use %@ and so can take a number already
    // grouped, as in "1,230,000 in all".
    std::optional<std::string> moreNToMTitle() const override { return "videos %d to %d"; }
    std::optional<std::string> moreSingleRemainingSubTitle() const override { return "one left"; }
    std::optional<std::string> moreNTotalSubTitle() const override { return "%@ in all"; }
    std::optional<std::string> moreNRemainingSubTitle() const override { return "%@ left"; }
    std::optional<std::string> noContentErrorMessage() const override { return std::nullopt; }

private:
    std::optional<std::string> _title;
};

// Rows named by their position; a row can be made to wait for data, or to count as playable.
class RowsHandler final : public pf::Object, public WQUYTListSectionHandling {
public:
    pf::Ref<GXControl> itemForIndex(const pf::IndexPath& path) override {
        auto item = GXMenuItem::control();
        item->setText(name(path));
        return item;
    }
    // Records the selection even when it is then deferred, so one that is repeated after its data
    // arrives shows up twice. Setting *deferred and returning false makes the row wait; otherwise
    // *deferred stays untouched and true reports the selection as handled.
    bool itemSelectedAtIndexActionDefer(const pf::IndexPath& path, int32_t action, bool* deferred) override {
        selections.push_back(name(path) + "/" + std::to_string(action));
        if (waitForData) {
            *deferred = true;
            return false;
        }
        return true;
    }
    // The position doubles as the identifier, so looking up "1.2" must lead to row 2 of section 1.
    std::optional<std::string> itemIDForIndex(const pf::IndexPath& path) override { return name(path); }
    bool isItemPlayableAtIndex(const pf::IndexPath&) override { return playable; }
    // The section is recorded whatever the answer is. True means that the handler has told the
    // user, and the data source must then show no alert of its own.
    bool moreAssetsFailedForSection(const pf::Error*, int32_t section) override {
        failures.push_back(section);
        return takesFailures;
    }
    static std::string name(const pf::IndexPath& path) {
        return std::to_string(path.section()) + "." + std::to_string(path.row());
    }

    std::vector<std::string> selections;
    std::vector<int32_t> failures;
    bool waitForData = false;
    bool playable = false;
    bool takesFailures = false;
};

// The screen: remembers which pages were asked for and starts them when told to.
class PagesDelegate final : public pf::Object, public WQUYTListDataSourceAspectDelegate {
public:
    // Delivers no page; it only notes the request and reports through starts that a load has
    // begun. The section therefore stays loading until the test hands in an answer or sets new
    // sections.
    bool listDataSourceAspectLoadMoreItemsForSectionCount(WQUYTListDataSourceAspect&, int32_t section,
                                                          int32_t count) override {
        asked.push_back({section, count});
        return starts;
    }
    std::vector<std::pair<int32_t, int32_t>> asked;
    bool starts = true;
};

// Bare objects are enough, because paging only counts the assets and the handlers make the rows.
std::vector<pf::Ref<pf::Object>> assets(size_t count) {
    std::vector<pf::Ref<pf::Object>> made;
    for (size_t i = 0; i < count; ++i) made.push_back(pf::make<pf::Object>());
    return made;
}

// held is the number of assets in the info, count the number of results asked for, and total what
// the whole query has. held may be smaller than count when videos were filtered out, as with 17
// held of 40. A page that answers a section with info must carry that section's stamp, or it is
// dropped.
pf::Ref<WQUYTAssetsInfo> info(size_t held, int32_t count, int32_t total, std::optional<pf::Date> stamp = std::nullopt) {
    return WQUYTAssetsInfo::infoWithTypeAssetsCountTotalQueryResultsTimeStamp(WQUYTAssetsInfoTypeVideos, assets(held),
                                                                              count, total, stamp);
}

class WQUYTListDataSourceAspectTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        view = pf::make<GXMediaMenuView>();
        screen = pf::make<GXViewController>();
        screen->setView(view);
        ui().pushController(screen);
        aspect = pf::make<WQUYTListDataSourceAspect>(pf::Ref<GXListView>(view->list()), pf::Ref<GXControllerStack>(&ui().stack()));
        // A section without a handler gets null; show() adds the handlers beforehand, so the
        // sections it shows do have one.
        aspect->setSectionHandlerSelecting([this](int32_t section) -> pf::IRef<WQUYTListSectionHandling> {
            if (section < int32_t(handlers.size())) return handlers[size_t(section)];
            return nullptr;
        });
        // Only a weak reference is passed, so the delegate member of the fixture is what keeps the
        // delegate alive.
        aspect->setDelegate(pf::IWeak<WQUYTListDataSourceAspectDelegate>(delegate));
        defaultPreview = pf::make<GXControl>();
        aspect->setDefaultPreviewControl(defaultPreview);
        // Keeps the previews in the order they are set, null ones included, because a null preview
        // clears the pane.
        aspect->setPreviewSetting([this](const pf::Ref<GXControl>& preview) { previews.push_back(preview); });
    }

    // Turning paged off takes the more row away, but loadMoreItemsForSection() can still ask the
    // delegate for a page.
    pf::Ref<WQUYTAssetsListSection> assetsSection(pf::Ref<WQUYTAssetsInfo> assetsInfo, bool paged = true) {
        auto section = pf::make<WQUYTAssetsListSection>();
        section->setAssetsInfo(std::move(assetsInfo));
        section->setRequestsPageLoad(paged);
        section->setResources(pf::make<FormatsSpec>());
        return section;
    }
    // Handlers are added and never replaced, so a second show() in the same test meets the flags
    // and records of the first. They must be there before setSections(), which may ask for them.
    void show(std::vector<pf::Ref<WQUYTListSection>> sections) {
        while (handlers.size() < sections.size()) handlers.push_back(pf::make<RowsHandler>());
        aspect->setSections(std::move(sections));
        ui().settle();
    }
    // The section at this index must be an assets section, since the result of the cast is
    // dereferenced at once.
    WQUYTAssetsListSection& section(size_t index) const {
        return *pf::dynamicCast<WQUYTAssetsListSection>(aspect->sections()[index]);
    }
    // Reads the drawn row and gives null where there is none, so tests settle and assert on it
    // first.
    GXMenuItem* row(int32_t s, int32_t r) const {
        return dynamic_cast<GXMenuItem*>(view->list()->visibleRowAtIndexPath(*pf::IndexPath::make(s, r)));
    }
    // Takes the count from the data source and not from the drawn list. The more row is included:
    // 20 videos with further results give 21.
    int32_t rows(int32_t s) { return *aspect->listNumberOfRowsInSection(*view->list(), s); }
    // The more row's text and detail, the way the list gets them.
    std::pair<std::string, std::string> moreRow(int32_t s) {
        // The more row comes last, hence the minus one. Without a more row this would be the last
        // video, so callers use it only where one is expected.
        auto control = aspect->listMenuItemForRowAtIndexPath(*view->list(), *pf::IndexPath::make(s, rows(s) - 1));
        auto* item = dynamic_cast<GXMenuItem*>(control->get());
        return {item->text(), item->detailedText()};
    }
    // An alert is a controller on the stack, so the stack is searched and other controllers are
    // passed over.
    std::vector<std::string> alerts() {
        std::vector<std::string> texts;
        for (const auto& controller : ui().stack().controllers())
            if (auto* alert = dynamic_cast<GXAlertController*>(controller.get()))
                texts.push_back(alert->primaryText() + "/" + alert->secondaryText());
        return texts;
    }

    pf::Ref<GXMediaMenuView> view;
    pf::Ref<GXViewController> screen;
    pf::Ref<WQUYTListDataSourceAspect> aspect;
    pf::Ref<PagesDelegate> delegate = pf::make<PagesDelegate>();
    std::vector<pf::Ref<RowsHandler>> handlers;
    pf::Ref<GXControl> defaultPreview;
    std::vector<pf::Ref<GXControl>> previews;
};

TEST(WQUYTThemeAdditions, TotalsPastAThousandKeepThreeSignificantDigitsAndFormatWithGrouping) {
    // Totals up to 1000 stay as they are; above that they are rounded to the nearest value with
    // three significant digits, so 98765 goes up to 98800 and 123456 goes down to 123000.
    const std::pair<int64_t, int64_t> cases[] = {
        {999, 999}, {1000, 1000}, {1001, 1000}, {98765, 98800}, {123456, 123000}, {1234567, 1230000}, {0, 0}};
    for (const auto& [total, expected] : cases) EXPECT_EQ(ytApproximateTotalResults(total), expected) << total;
    EXPECT_EQ(ytFormattedTotalResults(1230000), "1,230,000");
}

TEST_F(WQUYTListDataSourceAspectTest, TheChannelHeaderShowsTheSmallLogoKernedOnlyBesideATitleAndGoesWithoutIt) {
    // The harness's bundle may hold no pictures: a missing logo leaves the icon unset, silently.
    const bool logo = bool(ytListMenuIconImage());
    // The kerning of -0.06 is expected only in the second pass, and only if the bundle has the
    // logo; an icon or a title alone leaves it at 0.
    for (std::optional<std::string> title : {std::optional<std::string>(), std::optional<std::string>("History")}) {
        auto header = pf::make<GXHeaderControl>();
        ytSetupListHeader(*header, title);
        EXPECT_EQ(bool(header->icon()), logo);
        EXPECT_FLOAT_EQ(header->iconKerningFactor(), logo && title ? -0.06f : 0.0f);
        EXPECT_EQ(header->title(), title.value_or(""));
    }
    EXPECT_EQ(ytPlaceHolderImage().get(), ytPlaceHolderImage().get());  // loaded once for the whole run
    EXPECT_TRUE(ytLogoPreviewController());
}

TEST_F(WQUYTListDataSourceAspectTest, TheMoreRowTellsWhatTheNextPageHoldsAndWhatIsLeft) {
    // The next page runs from count + 1 to count + 20, but not past the total: 20 of 65 gives 21
    // to 40, and 30 of 32 gives 31 to 32. The detail is total minus count, here 65 - 20 = 45,
    // except for the very large total, which is shown rounded instead. A single remaining result
    // has texts of its own.
    struct Case {
        size_t held;
        int32_t count, total;
        std::string text, detail;
    } cases[] = {
        {20, 20, 21, "one more", "one left"},
        {20, 20, 1234567, "videos 21 to 40", "1,230,000 in all"},
        {20, 20, 65, "videos 21 to 40", "45 left"},
        // Filtered pages: the count of results asked for, not the videos held, sets the range.
        {17, 40, 62, "videos 41 to 60", "22 left"},
        {30, 30, 32, "videos 31 to 32", "2 left"},
    };
    for (const Case& c : cases) {
        show({assetsSection(info(c.held, c.count, c.total))});
        // Rows follow the assets held and not the count: 17 held with a count of 40 make 18 rows.
        ASSERT_EQ(rows(0), int32_t(c.held) + 1) << c.total;
        EXPECT_EQ(moreRow(0), std::make_pair(c.text, c.detail)) << c.total;
    }
}

TEST_F(WQUYTListDataSourceAspectTest, NoMoreRowOnceAllResultsOrAThousandAssetsAreInOrWhenTheSectionIsNotPaged) {
    // Each case lacks the more row for another reason: all 20 results are in, 1000 assets are held
    // although 5000 exist, or the section does not page.
    struct Case {
        size_t held;
        int32_t count, total;
        bool paged;
    } cases[] = {{20, 20, 20, true}, {1000, 1000, 5000, true}, {20, 20, 80, false}};
    for (const Case& c : cases) {
        show({assetsSection(info(c.held, c.count, c.total), c.paged)});
        EXPECT_EQ(rows(0), int32_t(c.held)) << c.held << " of " << c.total;
        // The load call stands first in the condition and so runs in each case. A paged section
        // must refuse it; for the unpaged one the result is left open, but its request is the one
        // counted below.
        EXPECT_FALSE(aspect->loadMoreItemsForSection(0) && c.paged) << c.held << " of " << c.total;
    }
    EXPECT_EQ(delegate->asked.size(), 1u);  // only the unpaged section can still load
}

TEST_F(WQUYTListDataSourceAspectTest, SelectingTheMoreRowAsksOnceForTwentyAndMergesTheAcceptedPage) {
    show({assetsSection(info(20, 20, 65))});
    // The videos take rows 0 to 19, which makes row 20 the more row.
    pf::Ref<pf::IndexPath> more = pf::IndexPath::make(0, 20);
    aspect->selectItemAtIndexAction(*more, kWQUYTActionPlay);  // only select loads a page
    EXPECT_TRUE(delegate->asked.empty());
    aspect->selectItemAtIndexAction(*more, kWQUYTActionSelect);
    // The first request is still open, so this second selection must not lead to another one.
    aspect->selectItemAtIndexAction(*more, kWQUYTActionSelect);
    ui().settle();
    ASSERT_EQ(delegate->asked, (std::vector<std::pair<int32_t, int32_t>>{{0, 20}}));
    EXPECT_TRUE(aspect->isSectionBeingLoaded(0));
    ASSERT_TRUE(row(0, 20));
    EXPECT_TRUE(row(0, 20)->accessories().count(kWQUYTAccessorySpinner));

    // The page holds 18 videos of the 20 asked for.
    aspect->moreAssetsAvailableForSection(info(18, 20, 65, section(0).assetsInfo()->timeStamp()), 0);
    ui().settle();
    EXPECT_FALSE(aspect->isSectionBeingLoaded(0));
    // Both numbers grow, each by its own amount: 20 + 18 = 38 assets held, but 20 + 20 = 40
    // results asked for. The next range therefore starts at 41 with 65 - 40 = 25 left, while the
    // list has 38 videos and the more row, 39 in all.
    EXPECT_EQ(section(0).assetsInfo()->assets().size(), 38u);
    EXPECT_EQ(section(0).assetsInfo()->count(), 40);
    EXPECT_EQ(moreRow(0), std::make_pair(std::string("videos 41 to 60"), std::string("25 left")));
    EXPECT_EQ(view->list()->numberOfItems(), 39);
}

TEST_F(WQUYTListDataSourceAspectTest, AnAnswerToTheSectionsBeforeSetSectionsIsDroppedAndLeavesNothingLoading) {
    show({assetsSection(info(20, 20, 65))});
    aspect->loadMoreItemsForSection(0);
    // Must be read before the sections are replaced, because the open request belongs to this
    // stamp.
    std::optional<pf::Date> oldStamp = section(0).assetsInfo()->timeStamp();
    // Time has to pass between the two sets of sections; otherwise both could carry the same stamp
    // and the late answer would pass for a current one.
    ui().advance(1);
    show({assetsSection(info(20, 20, 65))});
    EXPECT_FALSE(aspect->isSectionBeingLoaded(0));
    aspect->moreAssetsAvailableForSection(info(20, 20, 65, oldStamp), 0);
    // The late failure carries the old stamp too, so it must be as silent as the late page: no
    // alert and no change.
    aspect->moreAssetsFailedForSectionTimeStamp(nullptr, 0, oldStamp);
    EXPECT_EQ(section(0).assetsInfo()->assets().size(), 20u);
    EXPECT_TRUE(alerts().empty());

    // A section still without info takes only an unstamped answer.
    auto empty = assetsSection(nullptr);
    show({empty});
    EXPECT_TRUE(aspect->loadMoreItemsForSection(0));
    aspect->moreAssetsAvailableForSection(info(5, 20, 65, oldStamp), 0);
    EXPECT_FALSE(empty->assetsInfo());
    aspect->moreAssetsAvailableForSection(info(5, 20, 65), 0);
    ASSERT_TRUE(empty->assetsInfo());
    // The accepted info has a stamp although the answer came without one, so later pages have
    // something to match.
    EXPECT_TRUE(empty->assetsInfo()->timeStamp());
    EXPECT_FALSE(aspect->isSectionBeingLoaded(0));
}

TEST_F(WQUYTListDataSourceAspectTest, WithTwoSectionsLoadingTheListReloadsWhenTheLowerOneAnswers) {
    show({assetsSection(info(2, 2, 10)), assetsSection(info(2, 2, 10))});
    // Two videos and a more row in each section, 3 + 3.
    ASSERT_EQ(view->list()->numberOfItems(), 6);
    aspect->loadMoreItemsForSection(0);
    aspect->loadMoreItemsForSection(1);
    aspect->moreAssetsAvailableForSection(info(2, 2, 10, section(1).assetsInfo()->timeStamp()), 1);
    ui().settle();
    // Section 1 has its page, but section 0 above it is still loading, so the list keeps showing 6
    // rows.
    EXPECT_EQ(view->list()->numberOfItems(), 6);
    aspect->moreAssetsAvailableForSection(info(2, 2, 10, section(0).assetsInfo()->timeStamp()), 0);
    ui().settle();
    // With both answers in, each section shows 4 videos and a more row, 5 + 5.
    EXPECT_EQ(view->list()->numberOfItems(), 10);
}

TEST_F(WQUYTListDataSourceAspectTest, AFailedPageShowsTheServerErrorUnlessItsHandlerToldTheUser) {
    for (bool handlerTells : {false, true}) {
        show({assetsSection(info(20, 20, 65))});
        // The handler is kept from the first pass, so its flag is set and its record emptied anew.
        handlers[0]->takesFailures = handlerTells;
        handlers[0]->failures.clear();
        aspect->loadMoreItemsForSection(0);
        auto error = pf::make<pf::Error>("com.zelto.vimmera.yt", 2);
        aspect->moreAssetsFailedForSectionTimeStamp(error.get(), 0, section(0).assetsInfo()->timeStamp());
        ui().settle();
        // The handler hears of the failure in both passes, and loading ends in both; its answer
        // decides only about the alert.
        EXPECT_EQ(handlers[0]->failures, std::vector<int32_t>{0});
        EXPECT_FALSE(aspect->isSectionBeingLoaded(0));
        EXPECT_EQ(alerts(), handlerTells ? std::vector<std::string>{} : std::vector<std::string>{"300/YTServerError"});
        while (ui().stack().controllers().size() > 1) ui().stack().removeController(ui().stack().controllers().back());
    }
}

TEST_F(WQUYTListDataSourceAspectTest, ARowWaitingForDataSpinsAndIsSelectedAgainWhenItsDataArrivesUnlessFocusMoved) {
    auto custom = pf::make<WQUYTCustomListSection>(3);
    show({custom});
    handlers[0]->waitForData = true;
    pf::Ref<pf::IndexPath> first = pf::IndexPath::make(0, 0);
    // Goes through the focused first row to its handler, which defers it; that is what makes the
    // row spin.
    ui().press(kGXRemoteSelectButton);
    ui().settle();
    ASSERT_TRUE(aspect->spinningRow());
    ASSERT_TRUE(row(0, 0));
    EXPECT_TRUE(row(0, 0)->accessories().count(kWQUYTAccessorySpinner));
    // Has to be switched off before the data is reported, or the repeated selection would be
    // deferred again.
    handlers[0]->waitForData = false;
    aspect->resolvePendingActionsForIndex(*pf::IndexPath::make(0, 1));  // another row's data
    EXPECT_EQ(handlers[0]->selections.size(), 1u);
    aspect->resolvePendingActionsForIndex(*first);
    // The first entry is the deferred try, the second the repeat once the data was there. The part
    // after the slash is the action number handed to the handler.
    EXPECT_EQ(handlers[0]->selections, (std::vector<std::string>{"0.0/12", "0.0/12"}));
    EXPECT_FALSE(aspect->spinningRow());
    EXPECT_FALSE(row(0, 0)->accessories().count(kWQUYTAccessorySpinner));

    handlers[0]->waitForData = true;
    ui().press(kGXRemoteSelectButton);
    ASSERT_TRUE(aspect->spinningRow());
    // The list reporting the chosen row focused again keeps it waiting; moving away does not.
    aspect->listDidFocusItemAtIndexPath(*view->list(), first.get());
    ASSERT_TRUE(aspect->spinningRow());
    ui().press(kGXRemoteDownButton);
    ui().settle();
    EXPECT_FALSE(aspect->spinningRow());
    aspect->resolvePendingActionsForIndex(*first);
    // Two entries from the first round and the one deferred press. Moving the focus gave up the
    // waiting selection, so the data that comes now must not add a fourth.
    EXPECT_EQ(handlers[0]->selections.size(), 3u);
}

TEST_F(WQUYTListDataSourceAspectTest, PlayReachesOnlyPlayableRowsAndEveryRowIsFoundByItsIdentifier) {
    show({pf::make<WQUYTCustomListSection>(2), assetsSection(info(3, 3, 9))});
    for (bool playable : {false, true}) {
        handlers[0]->playable = playable;
        // The call returns true for an unplayable row as well, but the handler is not told. Two
        // passes therefore leave one entry, and its action is 10, where the select button gave 12.
        EXPECT_TRUE(aspect->listDidPlayItemAtIndexPath(*view->list(), pf::IndexPath::make(0, 1).get()));
    }
    EXPECT_EQ(handlers[0]->selections, std::vector<std::string>{"0.1/10"});
    ASSERT_TRUE(aspect->indexForItemID("1.2"));
    EXPECT_TRUE(aspect->indexForItemID("1.2")->isEqual(*pf::IndexPath::make(1, 2)));
    EXPECT_FALSE(aspect->indexForItemID("1.3"));  // the more row has no identifier
    EXPECT_FALSE(aspect->listItemIDForIndexPath(*view->list(), *pf::IndexPath::make(1, 3)));
}

TEST_F(WQUYTListDataSourceAspectTest, SectionDividersStandOnlyOverHintedNonEmptySectionsAfterTheFirstOrWithTitles) {
    // A divider needs the hint and at least one row, and besides that either a place after the
    // first section or a title. So the first section has one with a title and none without, and
    // the second has none when the hint is missing or the section is empty.
    struct Case {
        int32_t index;
        bool hint, titled, empty;
        bool divider;
    } cases[] = {{0, true, false, false, false}, {0, true, true, false, true}, {1, true, false, false, true},
                 {1, false, true, false, false}, {1, true, true, true, false}};
    for (const Case& c : cases) {
        std::vector<pf::Ref<WQUYTListSection>> sections = {pf::make<WQUYTCustomListSection>(1)};
        auto tested = pf::make<WQUYTCustomListSection>(c.empty ? 0 : 2);
        tested->setShouldDisplaySectionDivderHint(c.hint);
        if (c.titled) tested->setResources(pf::make<FormatsSpec>("Feeds"));
        // Index 0 puts the tested section before the plain one-row section, index 1 after it.
        sections.insert(sections.begin() + c.index, tested);
        show(sections);
        auto header = aspect->listSectionHeaderForSection(*view->list(), c.index);
        EXPECT_EQ(bool(*header), c.divider) << c.index << c.hint << c.titled << c.empty;
        if (c.divider && c.titled) {
            EXPECT_EQ(dynamic_cast<GXHorizontalDividerControl*>(header->get())->label(), "Feeds");
        }
    }
}

TEST_F(WQUYTListDataSourceAspectTest, ThePreviewIsTheHandlersTheDefaultOrNothingWhileItWaits) {
    show({assetsSection(nullptr)});
    EXPECT_EQ(previews, std::vector<pf::Ref<GXControl>>{nullptr});  // nothing selected: the pane is cleared
    show({assetsSection(info(2, 2, 10))});
    // Drops what showing the new section may have set, so that only the two focus calls below
    // count.
    previews.clear();
    aspect->listDidFocusItemAtIndexPath(*view->list(), pf::IndexPath::make(0, 2).get());  // the more row
    aspect->listDidFocusItemAtIndexPath(*view->list(), pf::IndexPath::make(0, 0).get());
    // RowsHandler has no preview to offer, so the video row falls back to the default control just
    // as the more row does.
    EXPECT_EQ(previews, (std::vector<pf::Ref<GXControl>>{defaultPreview, defaultPreview}));
}

}  // namespace
