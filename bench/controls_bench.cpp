// A focus move through a long list of text rows in a scroll control at 1920 x 1080: the scroll,
// the visible-rectangle fan-out to every row and one composed frame, beside the 60 Hz frame the
// move has to fit in.
#include "Compare.h"

#include "app/vimmera/UIHarness.h"
#include "platform/graphics/Image.h"
#include "ui/controls/GXScrollControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/controllers/GXViewController.h"
#include "ui/core/theme/GXTextAttributes.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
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
    std::string pattern = (std::filesystem::temp_directory_path() / "controls_bench.XXXXXX").string();
    std::string root = mkdtemp(pattern.data());
    setenv("VIMMERA_ROOT", root.c_str(), 1);
    {
        vimmera::UIHarness::Options options;
        options.width = 1920;
        options.height = 1080;
        options.bundlePath = root + "/Vimmera.app";
        vimmera::UIHarness ui(options);
        auto scroll = GXScrollControl::scrollControl();
        scroll->setFrame({460, 90, 1000, 900});
        auto list = pf::make<List>();
        scroll->setContent(list);
        auto view = GXControl::control();
        view->setAcceptsFocus(true);
        view->addSubview(scroll);
        auto screen = pf::make<GXViewController>();
        screen->setView(view);
        ui.pushController(screen);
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
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_FocusMoveThroughTextRows)->Iterations(60)->Unit(benchmark::kMillisecond);

}  // namespace
