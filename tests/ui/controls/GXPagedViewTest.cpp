/*
 * Covers a paged view from its layout and arrows through page turns, sizing and ownership to
 * loading on demand. A data source gives the count and builds the pages, the view shows one at a
 * time in its content panel, and a delegate hears of a turn before and after it. show() puts the
 * view on a screen so that real presses reach it, while the tests on size, ownership and loading
 * use a bare view. The fakes record what the view asked of them, and the tests compare those
 * records with exact lists or counts.
 */
#include "ui/controls/GXPagedView.h"

#include "platform/graphics/TransitionAnimation.h"
#include "platform/services/KRXNormalization.h"
#include "tests/support/TestImages.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXViewController.h"
#include "ui/controls/GXDotArrayControl.h"
#include "ui/controls/GXImageControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A page of a fixed natural height that counts how often it is measured.
class Page final : public GXControl {
public:
    Page(uint32_t number, double height) : number(number), _height(height) {}
    pf::Size sizeThatFits(pf::Size proposed) const override {
        // Measuring is const, hence the mutable counter. The width follows the proposal, so the
        // height alone is the page's own.
        ++measured;
        return {proposed.width, _height};
    }
    const uint32_t number;
    mutable int measured = 0;

private:
    double _height;
};

// A page that loads on demand and reports when the test says so.
class LoadingPage final : public GXControl, public GXContainerViewCell {
public:
    // Keeps the block without calling it, so the load stays open until finish() or a cancel.
    void loadWithCompletionBlock(CompletionBlock completion) override { pending = std::move(completion); }
    void cancelContainerViewLoad() override {
        pending = nullptr;
        ++cancels;
    }
    void setReadyToDisplay() override {}
    void setIgnoreLoadAndDisplayOnDemand() override {}
    void setIgnoreLoadAndDisplayOnDemandDisableAnimations(bool) override {}
    void finish() {
        // Does nothing when no load is waiting, as after a cancel. The block moves to a local
        // before it runs, so the callback could start a new load without replacing the block being
        // called.
        if (auto block = std::move(pending)) block(this);
    }
    CompletionBlock pending;
    int cancels = 0;
};

class Pages final : public pf::Object, public GXPagedViewDataSource {
public:
    explicit Pages(uint32_t count, double height = 100, bool asksToBeRetained = false)
        : count(count), _height(height), _asks(asksToBeRetained) {}
    uint32_t pageCountForPagedView(GXPagedView&) override { return count; }
    pf::Ref<GXControl> pagedViewItemForPage(GXPagedView&, uint32_t page) override {
        // With loading set, that one page is handed out for whichever index is asked. Otherwise a
        // new page is made and remembered, so pages.back() is the latest.
        if (loading) return loading;
        auto made = pf::make<Page>(page, _height);
        pages.push_back(made);
        return made;
    }
    bool datasourceShouldBeRetainedByPagedView(GXPagedView&) override { return _asks; }
    uint32_t count;
    pf::Ref<LoadingPage> loading;
    std::vector<pf::Ref<Page>> pages;

private:
    double _height;
    bool _asks;
};

// A source that never heard of the retain question.
class PlainPages final : public pf::Object, public GXPagedViewDataSource {
public:
    uint32_t pageCountForPagedView(GXPagedView&) override { return 2; }
    pf::Ref<GXControl> pagedViewItemForPage(GXPagedView&, uint32_t page) override {
        return pf::make<Page>(page, 50);
    }
};

class Turns final : public pf::Object, public GXPagedViewDelegate {
public:
    explicit Turns(bool asksToBeRetained = false) : _asks(asksToBeRetained) {}
    void pagedViewWillSwitchToPageAtIndexFromPageAtIndex(GXPagedView&, uint32_t page, uint32_t from) override {
        // The new page comes first and the old one second: "will 1 0" announces a turn from 0 to
        // 1.
        heard.push_back("will " + std::to_string(page) + " " + std::to_string(from));
    }
    void pagedViewDidSwitchToPageAtIndexFromPageAtIndex(GXPagedView&, uint32_t page, uint32_t from) override {
        heard.push_back("did " + std::to_string(page) + " " + std::to_string(from));
    }
    bool delegateShouldBeRetainedByPagedView(GXPagedView&) override { return _asks; }
    std::vector<std::string> heard;

private:
    bool _asks;
};

uint32_t shownPage(const GXPagedView& view) {
    auto* page = dynamic_cast<Page*>(view.currentContent());
    // 999 means no page, or one of another type; it lies outside the page numbers used here.
    return page ? page->number : 999;
}

class GXPagedViewTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        // A 20 x 40 arrow picture, the only one the view reads.
        std::string bundle = root().path() + "/Applications/Vimmera.app";
        // Written before ui() starts the harness, so that the picture is in place when the first
        // view is made.
        std::filesystem::create_directories(bundle);
        pf::Bytes png = vtest::markedPNG(20, 40);
        std::ofstream(bundle + "/PagedViewArrow.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        ui();
    }
    // A 600 x 300 view on a screen, its page focused.
    pf::Ref<GXPagedView> show(const pf::Ref<Pages>& pages) {
        auto view = pf::make<GXPagedView>();
        view->setFrame({0, 0, 600, 300});
        view->setDatasource(pages);
        auto board = GXControl::control();
        board->setFrame({0, 0, 1280, 720});
        board->setAcceptsFocus(true);
        board->addSubview(view);
        auto screen = pf::make<GXViewController>();
        screen->setView(board);
        ui().pushController(screen);
        ui().runUntilIdle();
        return view;
    }
    bool send(GXPagedView& view, int32_t action, int32_t value) {
        // Goes straight to the view, past the focus, so that the returned flag can be checked.
        return view.gxEventAction(*GXEvent::eventWithActionValue(action, value));
    }
};

}  // namespace

TEST_F(GXPagedViewTest, DotsBelowArrowsAtTheSidesAndThePanelAbove) {
    auto pages = pf::make<Pages>(3);
    auto view = show(pages);
    view->layoutSubcontrols();
    EXPECT_EQ(view->pageDots()->frame(), pf::Rect(0, 0, 600, 8));
    // The arrows stand 39 in from either side: on the right, 600 - 541 - 20 = 39.
    EXPECT_EQ(view->leftArrow()->frame(), pf::Rect(39, 151, 20, 40));
    EXPECT_EQ(view->rightArrow()->frame(), pf::Rect(541, 151, 20, 40));
    // The dots take the lowest 8 of the 300, which leaves 292 for the panel. The page's frame is
    // in the panel's own coordinates and so starts at 0.
    EXPECT_EQ(view->contentPanel()->frame(), pf::Rect(0, 8, 600, 292));
    EXPECT_EQ(view->currentContent()->frame(), pf::Rect(0, 0, 600, 292));
    EXPECT_EQ(view->pageDots()->dotCount(), 3);

    // Which arrow hides on which page: the left on the first, the right on the last.
    struct Step { double left, right; };
    const Step steps[] = {{0, 1}, {1, 1}, {1, 0}};
    for (uint32_t page = 0; page < 3; ++page) {
        view->layoutSubcontrols();
        EXPECT_EQ(view->currentPage(), page);
        EXPECT_EQ(view->leftArrow()->alpha(), steps[page].left) << page;
        EXPECT_EQ(view->rightArrow()->alpha(), steps[page].right) << page;
        EXPECT_EQ(view->pageDots()->activeDot(), int32_t(page));
        // On the last page this turn is refused, so the view is still on page 2 when the count
        // drops to 1.
        view->nextPage();
    }
    pages->count = 1;
    // Page 2 no longer exists, so the reload falls back to page 0, which is both first and last
    // and therefore hides both arrows.
    view->reloadData();
    view->layoutSubcontrols();
    EXPECT_EQ(view->currentPage(), 0u);
    EXPECT_EQ(view->leftArrow()->alpha(), 0);
    EXPECT_EQ(view->rightArrow()->alpha(), 0);

    view->setShowsDots(false);
    view->layoutSubcontrols();
    EXPECT_EQ(view->contentPanel()->frame(), pf::Rect(0, 0, 600, 300));
}

TEST_F(GXPagedViewTest, RightPushesTheNextPageInAndTellsTheDelegateAroundIt) {
    auto pages = pf::make<Pages>(3);
    auto view = show(pages);
    auto turns = pf::make<Turns>();
    view->setDelegate(turns);

    ui().press(kGXRemoteRightButton);
    EXPECT_EQ(view->currentPage(), 1u);
    EXPECT_EQ(shownPage(*view), 1u);
    EXPECT_EQ(turns->heard, (std::vector<std::string>{"will 1 0", "did 1 0"}));
    auto push = pf::dynamicCast<pf::TransitionAnimation>(
        view->contentPanel()->actions()["sublayers"].objectValue());
    ASSERT_TRUE(push);
    EXPECT_EQ(push->type(), "push");
    EXPECT_EQ(push->subtype(), "fromRight");
    EXPECT_DOUBLE_EQ(push->duration(), 0.75);
    ASSERT_TRUE(push->timingFunction());
    EXPECT_TRUE(push->timingFunction()->isEqual(*pf::TimingFunction::withControlPoints(0.198, 0.5, 0.5, 1.0)));
    // The page change ran the transition on the panel.
    EXPECT_TRUE(view->contentPanel()->animationForKey("sublayers"));

    turns->heard.clear();
    EXPECT_TRUE(send(*view, kGXRemoteTouchLeft, kGXEventValueButtonDown));
    EXPECT_EQ(shownPage(*view), 0u);
    EXPECT_EQ(turns->heard, (std::vector<std::string>{"will 0 1", "did 0 1"}));
    // Fetched again, since the turn back has set up a push from the other side.
    push = pf::dynamicCast<pf::TransitionAnimation>(view->contentPanel()->actions()["sublayers"].objectValue());
    ASSERT_TRUE(push);
    EXPECT_EQ(push->subtype(), "fromLeft");
}

TEST_F(GXPagedViewTest, ARefusedTurnSoundsTheLimitOnAPressOnly) {
    auto pages = pf::make<Pages>(2);
    auto view = show(pages);
    // Moves to page 1, the last of two, so that Right has nowhere to go.
    view->nextPage();
    struct Case { int32_t action; int32_t value; bool handled; bool limit; };
    // A press that cannot turn is taken and plays 16. A repeat is passed on in silence, so holding
    // the button at the end does not sound again and again. The release and Up are not handled.
    const Case cases[] = {
        {kGXRemoteRightButton, kGXEventValueButtonDown, true, true},
        {kGXRemoteRightButton, kGXEventValueRepeat, false, false},
        {kGXRemoteTouchRight, kGXEventValueButtonDown, true, true},
        {kGXRemoteRightButton, kGXEventValueButtonUp, false, false},
        {kGXRemoteUpButton, kGXEventValueButtonDown, false, false},
    };
    for (const auto& c : cases) {
        // The record is not cleared between cases, so the count before the event is compared with
        // the count after it.
        size_t before = ui().soundsPlayed().size();
        EXPECT_EQ(send(*view, c.action, c.value), c.handled) << c.action << "/" << c.value;
        auto sounds = ui().soundsPlayed();
        ASSERT_EQ(sounds.size(), before + (c.limit ? 1 : 0)) << c.action << "/" << c.value;
        if (c.limit) {
            EXPECT_EQ(sounds.back(), 16);
        }
        EXPECT_EQ(view->currentPage(), 1u);
    }
    // A repeat that turns is handled, without a sound.
    size_t before = ui().soundsPlayed().size();
    EXPECT_TRUE(send(*view, kGXRemoteLeftButton, kGXEventValueRepeat));
    EXPECT_EQ(view->currentPage(), 0u);
    EXPECT_EQ(ui().soundsPlayed().size(), before);
}

TEST_F(GXPagedViewTest, FittingHeightIsThePageOrThePreferredHeightAndTheDots) {
    auto view = pf::make<GXPagedView>();
    EXPECT_EQ(view->sizeThatFits({500, 400}), pf::Size(500, 0));  // no page, dots or not

    auto pages = pf::make<Pages>(2, 100);
    view->setDatasource(pages);
    // The page's 100 plus 8 for the dots; the proposed height of 400 plays no part.
    EXPECT_EQ(view->sizeThatFits({500, 400}), pf::Size(500, 108));
    view->setShowsDots(false);
    EXPECT_EQ(view->sizeThatFits({500, 400}), pf::Size(500, 100));
    view->setShowsDots(true);

    const double preferred = KRXNormFromHeight(60, 0);
    view->setPreferredContentHeight(preferred);
    // The counter has to stand still, because with a preferred height set the view answers without
    // measuring the page. The height is then the preferred one in pixels plus 8 for the dots.
    const int measuredBefore = pages->pages.back()->measured;
    EXPECT_DOUBLE_EQ(view->sizeThatFits({500, 400}).height, KRXNormToHeight(preferred) + 8);
    EXPECT_EQ(pages->pages.back()->measured, measuredBefore);
}

TEST_F(GXPagedViewTest, SourcesAndDelegatesAreRetainedOnlyWhenTheyAsk) {
    auto view = pf::make<GXPagedView>();
    {
        // The interface's default answer leaves the source unretained, so it is destroyed at the
        // end of this scope.
        auto plain = pf::make<PlainPages>();
        view->setDatasource(plain);
        EXPECT_FALSE(view->isDataSourceRetained());
        EXPECT_EQ(shownPage(*view), 0u);
    }
    EXPECT_FALSE(view->dataSource());  // went with its last owner

    {
        // Both ask to be retained, so they outlive this scope through the view alone.
        auto asking = pf::make<Pages>(2, 100, true);
        auto turns = pf::make<Turns>(true);
        view->setDatasource(asking);
        view->setDelegate(turns);
    }
    EXPECT_TRUE(view->isDataSourceRetained());
    EXPECT_TRUE(view->isDelegateRetained());
    ASSERT_TRUE(view->dataSource());
    ASSERT_TRUE(view->delegate());
    // A weak reference tells a released source from one that is merely unlinked: at the end it
    // must be empty, which means the source is gone.
    pf::IWeak<GXPagedViewDataSource> source(view->dataSource());

    // Leaving the tree lets go of what was retained.
    auto parent = GXControl::control();
    parent->addSubview(view);
    view->removeFromSuperview();
    EXPECT_FALSE(view->isDataSourceRetained());
    EXPECT_FALSE(view->dataSource());
    EXPECT_FALSE(view->delegate());
    EXPECT_FALSE(source.strongRef());
}

TEST_F(GXPagedViewTest, ANewSourceKeepsThePageWithinItsCount) {
    auto view = pf::make<GXPagedView>();
    auto five = pf::make<Pages>(5);
    view->setDatasource(five);
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(view->nextPage());
    EXPECT_EQ(view->currentPage(), 4u);
    EXPECT_FALSE(view->nextPage());

    auto two = pf::make<Pages>(2);
    view->setDataSource(two);  // stored only: the old page stays until a reload
    EXPECT_EQ(view->currentPage(), 4u);
    view->reloadData();
    // Page 4 is outside the two pages now offered, so it is brought down to the last one, 2 - 1 =
    // 1.
    EXPECT_EQ(view->currentPage(), 1u);
    EXPECT_EQ(shownPage(*view), 1u);
    EXPECT_EQ(view->pageDots()->dotCount(), 2);

    // No source means no page: the index returns to 0, the panel is emptied and turns are refused
    // both ways.
    view->setDatasource(nullptr);
    EXPECT_EQ(view->currentPage(), 0u);
    EXPECT_EQ(view->currentContent(), nullptr);
    EXPECT_TRUE(view->contentPanel()->subviews().empty());
    EXPECT_FALSE(view->nextPage());
    EXPECT_FALSE(view->prevPage());
}

TEST_F(GXPagedViewTest, LoadsGoToThePageAndCompleteAtOnceWithoutOne) {
    auto view = pf::make<GXPagedView>();
    std::vector<GXControl*> completed;
    auto record = [&](GXControl* cell) { completed.push_back(cell); };

    view->loadWithCompletionBlock(record);  // no page at all
    ASSERT_EQ(completed.size(), 1u);
    EXPECT_EQ(completed[0], view.get());

    auto pages = pf::make<Pages>(2);
    view->setDatasource(pages);  // plain pages: nothing to wait for
    view->loadWithCompletionBlock(record);
    EXPECT_EQ(completed.size(), 2u);

    auto cells = pf::make<Pages>(2);
    // Has to be set before setDatasource(), which asks for the first page straight away.
    cells->loading = pf::make<LoadingPage>();
    view->setDatasource(cells);
    view->loadWithCompletionBlock(record);
    EXPECT_EQ(completed.size(), 2u);
    cells->loading->finish();
    ASSERT_EQ(completed.size(), 3u);
    // The view reports itself, not the inner page that finished.
    EXPECT_EQ(completed[2], view.get());

    // A cancelled load never reports, even when the page finishes after all.
    view->loadWithCompletionBlock(record);
    // Copied first, because the cancel clears the page's own block. Calling the copy afterwards
    // imitates a page that finishes late.
    auto pending = cells->loading->pending;
    view->cancelContainerViewLoad();
    EXPECT_EQ(cells->loading->cancels, 1);
    if (pending) pending(cells->loading.get());
    EXPECT_EQ(completed.size(), 3u);

    // New window bounds drop a pending completion; leaving the screen cancels the page's load.
    view->loadWithCompletionBlock(record);
    // The page's own load goes on and finish() still calls its block, but the view no longer
    // passes the completion on.
    view->windowMaxBoundsChanged();
    cells->loading->finish();
    EXPECT_EQ(completed.size(), 3u);
    view->loadWithCompletionBlock(record);
    view->controlWasDeactivated();
    // One cancel more than before: leaving the screen cancelled the load, while the change of
    // bounds did not.
    EXPECT_EQ(cells->loading->cancels, 2);
    EXPECT_FALSE(cells->loading->pending);
}
