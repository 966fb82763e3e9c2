// Costs of the UI framework's most frequent calls: text lookups while screens are built,
// typed-constant lookups and immediate state-machine events.
#include "platform/foundation/Bundle.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXResolution.h"
#include "ui/core/foundation/GXStateMachine.h"
#include "ui/controls/GXButtonControl.h"
#include "ui/core/window/GXScreen.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <vector>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// A bundle with one English table of 2,000 keys, in a temporary folder.
class TableBundle {
public:
    TableBundle() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ui_bench.XXXXXX").string();
        _root = mkdtemp(pattern.data());
        setenv("VIMMERA_ROOT", _root.c_str(), 1);
        std::filesystem::create_directories(_root + "/App/en.lproj");
        std::ofstream table(_root + "/App/en.lproj/Localizable.strings");
        for (int i = 0; i < 2000; ++i) table << "\"Key" << i << "\" = \"Text number " << i << "\";\n";
        pf::Bundle::setMainBundlePath(_root + "/App");
    }
    ~TableBundle() { std::filesystem::remove_all(_root); }

private:
    std::string _root;
};

void BM_LocalizedStringCachedLookup(benchmark::State& state) {
    static TableBundle bundle;
    (void)GXLocalizedString("Key0");  // the table is read once, outside the loop
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(GXLocalizedString("Key" + std::to_string(i++ % 2000)));
    }
}
BENCHMARK(BM_LocalizedStringCachedLookup);

void BM_TypeForString(benchmark::State& state) {
    const char* names[] = {"480i", "576p", "1080i", "unknown-kind"};
    int i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(GXResolution::typeForString(names[i++ % 4]));
}
BENCHMARK(BM_TypeForString);

void BM_ImmediateStateMachineEvent(benchmark::State& state) {
    auto machine = pf::make<GXStateMachine>("bench", "A", true);
    machine->registerTransitionFromStateOnEventToState("A", "flip", "B");
    machine->registerTransitionFromStateOnEventToState("B", "flip", "A");
    for (auto _ : state) machine->postEvent("flip");
}
BENCHMARK(BM_ImmediateStateMachineEvent);

// Twelve action buttons of a 1920 x 1080 row, their titles set anew before each layout so that
// each layout runs the title's shrinking again.
class ButtonRow {
public:
    explicit ButtonRow(std::vector<std::string> titles) : _titles(std::move(titles)) {
        for (int i = 0; i < 12; ++i) {
            auto button = pf::make<GXButtonControl>();
            button->setButtonStyle(GXButtonStyleAction);
            button->setFrame({i * 155.0, 0, 150, 150});
            _buttons.push_back(button);
        }
    }
    void layOut(size_t round) {
        for (size_t i = 0; i < _buttons.size(); ++i)
            _buttons[i]->setNonAttributedTitle(_titles[(i + round) % _titles.size()]);
    }

private:
    std::vector<std::string> _titles;
    std::vector<pf::Ref<GXButtonControl>> _buttons;
};

// The cost of the shrink loops: a row whose titles must shrink against the same row with titles
// that fit, and against the 16.7 ms of a frame at 60 Hz.
void BM_ActionButtonRowWithShrinkingTitles(benchmark::State& state) {
    GXScreen::setHasMainScreen(true);
    GXScreen::setDrawingBounds({0, 0, 1920, 1080});
    ButtonRow shrinking({"Watch the Extended Season Finale Now", "Add the Whole Collection to Up Next",
                         "Rent in High Definition for Tonight"});
    ButtonRow fitting({"Play", "Rent", "More"});
    using Clock = std::chrono::steady_clock;
    double shrinkSeconds = 0, fitSeconds = 0;
    size_t round = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        shrinking.layOut(round);
        auto middle = Clock::now();
        fitting.layOut(round);
        auto end = Clock::now();
        shrinkSeconds += std::chrono::duration<double>(middle - start).count();
        fitSeconds += std::chrono::duration<double>(end - middle).count();
        ++round;
    }
    const double rows = double(state.iterations());
    state.counters["shrink_row_ms"] = 1000 * shrinkSeconds / rows;
    state.counters["fitting_row_ms"] = 1000 * fitSeconds / rows;
    state.counters["x_fitting_row"] = fitSeconds > 0 ? shrinkSeconds / fitSeconds : 0;
    state.counters["share_of_frame"] = shrinkSeconds / rows / (1.0 / 60);
}
BENCHMARK(BM_ActionButtonRowWithShrinkingTitles)->Unit(benchmark::kMillisecond);

}  // namespace
