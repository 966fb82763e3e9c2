// A focus move through a long list of text rows in a scroll control at 1920 x 1080: the scroll,
// the visible-rectangle fan-out to every row and one composed frame, beside the 60 Hz frame the
// move has to fit in; and a data-source grid scrolled a few or many rows a frame over 1,000 and
// 100,000 rows.
#include "Compare.h"

#include "app/vimmera/UIHarness.h"
#include "bench/HeadlessStage.h"
#include "platform/graphics/Animation.h"
#include "platform/graphics/Image.h"
#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXScrollControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controllers/GXViewController.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/lists/GXGridView.h"
#include "ui/lists/GXListView.h"
#include "ui/widgets/KRXCarouselView.h"
#include "ui/widgets/KRXCarouselViewDataSource.h"
#include "ui/widgets/KRXCarouselViewUIDelegate.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kRows = 500;
constexpr double kRowHeight = 40;

class List final : public GXControl {
public:
    List() {
        setAcceptsFocus(true);
        pf::Value style = GXTextAttributesForFontStyle(24, 0, nullptr, 0, 3);
        for (int i = 0; i < kRows; ++i) {
            auto row = pf::make<GXTextControl>();
            row->setAcceptsFocus(true);
            row->setTextWithAttributes("Row number " + std::to_string(i), style);
            row->setFrame({0, (kRows - 1 - i) * kRowHeight, 1000, kRowHeight});
            addSubview(row);
            rows.push_back(row);
        }
    }
    pf::Size sizeThatFits(pf::Size) const override { return {1000, kRows * kRowHeight}; }
    std::vector<pf::Ref<GXTextControl>> rows;
};

void BM_FocusMoveThroughTextRows(benchmark::State& state) {
    {
        vbench::HeadlessStage stage("controls_bench");
        vimmera::UIHarness& ui = *stage.ui;
        auto scroll = GXScrollControl::scrollControl();
        scroll->setFrame({460, 90, 1000, 900});
        auto list = pf::make<List>();
        scroll->setContent(list);
        auto view = GXControl::control();
        view->setAcceptsFocus(true);
        view->addSubview(scroll);
        stage.show(view);
        ui.settle();
        double before = list->frame().origin.y;
        list->setFocusedControl(list->rows[kRows - 1].get());
        ui.settle();
        if (list->frame().origin.y == before) state.SkipWithError("the focus move did not scroll");
        int next = 0;
        vbench::compareRounds(
            state,
            [&] {
                list->setFocusedControl(list->rows[size_t(next)].get());
                next = (next + 7) % kRows;
                ui.advance(1.0 / 60);
                benchmark::DoNotOptimize(ui.screenshot());  // the composed frame
            },
            [] { std::this_thread::sleep_for(std::chrono::microseconds(16667)); }, 1.0);
    }
}
BENCHMARK(BM_FocusMoveThroughTextRows)->Iterations(60)->Unit(benchmark::kMillisecond);


// A one-column grid of `count` rows of 52 points in a 900-point scroll control, scrolled `step`
// rows a frame, down to the end and back: the layout walks from the last loaded range, so a frame
// costs the same for 1,000 and 100,000 rows, and the controls made per frame follow the step.
class RowSource final : public pf::Object, public GXGridViewDataSource {
public:
    explicit RowSource(int32_t count) : _count(count) {}
    std::optional<int32_t> numberOfItemsInGrid(GXGridView&) override { return _count; }
    std::optional<int32_t> numberOfColumnsInGrid(GXGridView&) override { return 1; }
    std::optional<pf::Ref<GXControl>> gridItemAtIndex(GXGridView&, int32_t) override {
        ++made;
        return GXControl::control();
    }
    int64_t made = 0;

private:
    int32_t _count;
};

// Runs `body` with a headless 1920 x 1080 screen showing `content` in a 1000 x 900 scroll
// control, in a temporary box root.
void withScrollScreen(const pf::Ref<GXControl>& content,
                      const std::function<void(vimmera::UIHarness&, GXScrollControl&)>& body) {
    vbench::HeadlessStage stage("controls_bench");
    auto scroll = GXScrollControl::scrollControl();
    scroll->setFrame({460, 90, 1000, 900});
    scroll->setAnimationMode(2);
    scroll->setContent(content);
    auto view = GXControl::control();
    view->setAcceptsFocus(true);
    view->addSubview(scroll);
    stage.show(view);
    stage.ui->settle();
    body(*stage.ui, *scroll);
}

void BM_GridScrollRows(benchmark::State& state) {
    const int32_t count = int32_t(state.range(0)), step = int32_t(state.range(1));
    auto source = pf::make<RowSource>(count);
    auto grid = pf::make<GXGridView>();
    grid->setItemHeight(float(KRXNormFromHeight(52, kKRXReferenceResolutionScreen)));
    grid->setDataSource(source);
    withScrollScreen(grid, [&](vimmera::UIHarness& ui, GXScrollControl& scroll) {
        const double pitch = 52 + KRXNormToHeight(grid->verticalGap());
        const double height = grid->bounds().size.height;
        const int32_t lastTop = count - int32_t(900 / pitch) - 1;
        int32_t top = 0, direction = 1;
        int64_t steps = 0, madeBefore = source->made;
        vbench::compareRounds(
            state,
            [&] {
                if (top + direction * step > lastTop || top + direction * step < 0) direction = -direction;
                top += direction * step;
                scroll.scrollToPoint({500, height - top * pitch - 450});
                ui.runUntilIdle();
                ++steps;
            },
            [] { std::this_thread::sleep_for(std::chrono::microseconds(16667)); }, 1.0);
        if (grid->visibleRange().length == 0) state.SkipWithError("the grid loaded nothing");
        state.counters["controls_made_per_step"] =
            steps ? double(source->made - madeBefore) / double(steps) : 0;
        state.counters["loaded_controls"] = double(grid->subviews().size());
    });
}
BENCHMARK(BM_GridScrollRows)
    ->ArgsProduct({{1000, 100000}, {1, 10, 100}})
    ->Iterations(60)
    ->Unit(benchmark::kMillisecond);

// A list of `count` rows of the default height whose selection moves `step` rows a frame, down
// to the end and back; the list scrolls to it and lays out the rows around it. As for the grid,
// a frame's cost and the rows made follow the distance moved, not the list's length.
class ListRows final : public pf::Object, public GXListViewDataSource {
public:
    explicit ListRows(int32_t count) : _count(count) {}
    std::optional<int32_t> listNumberOfRowsInSection(GXListView&, int32_t) override { return _count; }
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView&,
                                                                   const pf::IndexPath&) override {
        ++made;
        auto row = GXControl::control();
        row->setAcceptsFocus(true);
        return row;
    }
    int64_t made = 0;

private:
    int32_t _count;
};

void BM_ListMoveSelection(benchmark::State& state) {
    const int32_t count = int32_t(state.range(0)), step = int32_t(state.range(1));
    auto source = pf::make<ListRows>(count);
    auto list = pf::make<GXListView>();
    list->setDataSource(source);
    withScrollScreen(list, [&](vimmera::UIHarness& ui, GXScrollControl&) {
        int32_t row = 0, direction = 1;
        int64_t steps = 0, madeBefore = source->made;
        vbench::compareRounds(
            state,
            [&] {
                if (row + direction * step >= count || row + direction * step < 0) direction = -direction;
                row += direction * step;
                list->selectRowAtIndexPath(*pf::IndexPath::make(0, row));
                ui.runUntilIdle();
                ++steps;
            },
            [] { std::this_thread::sleep_for(std::chrono::microseconds(16667)); }, 1.0);
        if (list->selection() != row) state.SkipWithError("the selection did not follow");
        state.counters["controls_made_per_step"] =
            steps ? double(source->made - madeBefore) / double(steps) : 0;
        state.counters["loaded_controls"] = double(list->subviews().size());
    });
}
BENCHMARK(BM_ListMoveSelection)
    ->ArgsProduct({{1000, 100000}, {1, 10, 100}})
    ->Iterations(60)
    ->Unit(benchmark::kMillisecond);

class CarouselItems final : public pf::Object, public KRXCarouselViewDataSource {
public:
    explicit CarouselItems(uint32_t count) : _count(count) {}
    uint32_t numberOfItemsForCarouselView(KRXCarouselView&) override { return _count; }
    pf::Ref<GXControl> carouselViewItemAtIndex(KRXCarouselView&, uint32_t) override {
        ++made;
        return GXControl::control();
    }
    int64_t made = 0;

private:
    uint32_t _count;
};

// Seven positions in a row, placed without animation, so that each press is one whole change.
class CarouselRow final : public pf::Object, public KRXCarouselViewUIDelegate {
public:
    KRXCarouselViewItemsConfig carouselViewItemsConfigForContext(KRXCarouselView&, KRXCarouselViewUIOpContext&) override {
        return {7, {3, 1}, 0};
    }
    void carouselViewConfigurePerspectiveForContext(KRXCarouselView&, KRXCarouselViewUIOpContext&) override {}
    pf::Ref<pf::Animation> carouselViewSetPositionOfItemToPositionAtIndexContext(
        KRXCarouselView&, GXControl& item, uint32_t position, KRXCarouselViewUIOpContext&) override {
        item.setFrame({20.0 + 270 * position, 20, 250, 250});
        return nullptr;
    }
};

// 100 Right presses through a cycling carousel of 10,000 items, against a list moving its
// selection 100 rows (the list's own benchmark above), both laid out to rest after each step.
void BM_CarouselRightPresses(benchmark::State& state) {
    auto rows = pf::make<ListRows>(10000);
    auto list = pf::make<GXListView>();
    list->setDataSource(rows);
    auto items = pf::make<CarouselItems>(10000);
    auto row = pf::make<CarouselRow>();
    auto carousel = pf::make<KRXCarouselView>();
    carousel->setAutoAnimates(false);
    carousel->setFrame({0, 0, 1920, 300});
    withScrollScreen(list, [&](vimmera::UIHarness& ui, GXScrollControl& scroll) {
        scroll.superview()->addSubview(carousel);
        carousel->setDataSource(items);
        carousel->setUIDelegate(row);
        ui.runUntilIdle();
        int32_t listRow = 0, direction = 1;
        int64_t presses = 0, madeBefore = items->made;
        auto right = GXEvent::eventWithActionValue(kGXRemoteRightButton, 1);
        vbench::compareRounds(
            state,
            [&] {
                for (int i = 0; i < 100; ++i) {
                    carousel->gxEventAction(*right);
                    ui.runUntilIdle();
                }
                presses += 100;
            },
            [&] {
                if (listRow + direction * 100 >= 10000 || listRow + direction * 100 < 0) direction = -direction;
                listRow += direction * 100;
                list->selectRowAtIndexPath(*pf::IndexPath::make(0, listRow));
                ui.runUntilIdle();
            },
            1.0);
        if (carousel->selectedIndex() != int32_t(presses % 10000)) state.SkipWithError("the selection did not follow");
        state.counters["items_made_per_press"] = presses ? double(items->made - madeBefore) / double(presses) : 0;
    });
}
BENCHMARK(BM_CarouselRightPresses)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
