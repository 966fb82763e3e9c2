// Costs of the UI framework's most frequent calls: text lookups while screens are built,
// typed-constant lookups and immediate state-machine events.
#include "platform/foundation/Bundle.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXResolution.h"
#include "ui/core/foundation/GXStateMachine.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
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

}  // namespace
