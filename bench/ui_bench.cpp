// Costs of the UI framework's most frequent calls: text lookups while screens are built,
// typed-constant lookups and immediate state-machine events.
#include "app/vimmera/UIHarness.h"
#include "bench/Compare.h"
#include "media/images/GXImageManager.h"
#include "media/images/GXImageProxy.h"
#include "platform/foundation/Bundle.h"
#include "platform/graphics/Image.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXAsyncImageControl.h"
#include "ui/core/controllers/GXViewController.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXResolution.h"
#include "ui/core/foundation/GXStateMachine.h"
#include "ui/controls/GXButtonControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/GXZoomTransitionControl.h"
#include "platform/graphics/PFColor.h"
#include "ui/core/window/GXScreen.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <vector>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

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

// One picture under one id, at hand at once.
class PictureProxy final : public pf::Object, public GXImageProxy {
public:
    PictureProxy(std::string id, pf::Ref<KRXImage> image) : _id(std::move(id)), _image(std::move(image)) {}
    std::optional<std::string> imageIDForImageSize(GXImageSize) const override { return _id; }
    pf::Ref<KRXImage> imageForImageSize(GXImageSize) const override { return _image; }
    pf::Ref<KRXImage> defaultImageForImageSize(GXImageSize) const override { return nullptr; }
    bool supportsImageForImageSize(GXImageSize) const override { return true; }
    void cancelImageRequestsForImageSizes(GXImageSize) override {}
    pf::Ref<pf::Object> object() const override { return nullptr; }

private:
    std::string _id;
    pf::Ref<KRXImage> _image;
};

// Fifty 300 x 300 artwork controls fed 1408 x 792 pictures, from the pictures' arrival until all
// are shown (scaled on the workers, written back to the cache), against scaling the same pictures
// with the image layer alone: the ratio is the controls' own cost.
void BM_AsyncImageControlsShowFiftyPictures(benchmark::State& state) {
    constexpr int kControls = 50;
    std::string pattern = (std::filesystem::temp_directory_path() / "ui_bench.XXXXXX").string();
    std::string root = mkdtemp(pattern.data());
    setenv("VIMMERA_ROOT", root.c_str(), 1);
    {
        vimmera::UIHarness::Options options;
        options.bundlePath = root + "/Vimmera.app";
        vimmera::UIHarness ui(options);
        auto manager = GXImageManager::create(root + "/Images", false, 500, GXImageManager::kNoCountLimit, 1, 5, false);
        GXImageManagerInterface::setShared(manager.get());
        std::vector<uint32_t> pixels(size_t(1408) * 792);
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xff000000u | uint32_t(i * 2654435761u >> 8);
        auto picture = KRXImage::imageWithCGImageRefPreserveAlpha(pf::Image::imageWithPixels(1408, 792, pixels.data()), true);
        auto view = GXControl::control();
        view->setFrame({0, 0, 1280, 720});
        auto screen = pf::make<GXViewController>();
        screen->setView(view);
        ui.pushController(screen);
        ui.runUntilIdle();
        int round = 0;
        vbench::compareRounds(
            state,
            [&] {
                std::vector<pf::Ref<GXAsyncImageControl>> controls;
                for (int i = 0; i < kControls; ++i) {
                    auto proxy = pf::make<PictureProxy>("bench-" + std::to_string(round) + "-" + std::to_string(i), picture);
                    auto control = GXAsyncImageControl::imageControlWithImageProxy(pf::IRef<GXImageProxy>(proxy));
                    control->setFrame({double(i % 10) * 120, double(i / 10) * 120, 300, 300});
                    view->addSubview(control);
                    controls.push_back(control);
                }
                ++round;
                auto allShown = [&] {
                    for (auto& c : controls)
                        if (!c->image()) return false;
                    return true;
                };
                for (int spins = 0; spins < 100000 && !allShown(); ++spins) {
                    ui.runUntilIdle();
                    std::this_thread::yield();
                }
                for (auto& c : controls) c->removeFromSuperview();
            },
            [&] {
                for (int i = 0; i < kControls; ++i) benchmark::DoNotOptimize(picture->image()->scaledToSize(300, 169));
            },
            // Each control also writes its scaled picture back to the cache.
            5.0);
        GXImageManagerInterface::setShared(nullptr);
    }
    std::error_code ignored;  // the cache may still be finishing a write
    std::filesystem::remove_all(root, ignored);
}
BENCHMARK(BM_AsyncImageControlsShowFiftyPictures)->Iterations(5)->Unit(benchmark::kMillisecond);

// A 1920 x 1080 dialog of 200 controls (labels and tiles) zoomed in over its 0.33 s, a frame
// composited every 60th of a second: animating a snapshot of the dialog (prerenderAnimation)
// against animating its live control tree. The ratio must stay below 1.
class ZoomedDialog final : public GXControl {
public:
    ZoomedDialog() {
        for (int i = 0; i < 200; ++i) {
            pf::Rect frame{40.0 + (i % 20) * 90, 60.0 + (i / 20) * 95, 80, 80};
            if (i % 2) {
                auto label = GXTextControl::textControl();
                label->setText("Item " + std::to_string(i));
                label->setFrame(frame);
                addSubview(label);
            } else {
                auto tile = GXControl::control();
                tile->setBackgroundColor(PFColor::colorWithRGBA(0.2 + (i % 7) * 0.1, 0.3, 0.5, 1));
                tile->setFrame(frame);
                addSubview(tile);
            }
        }
    }
    pf::Size sizeThatFits(pf::Size) const override { return {1840, 1000}; }

private:
    ~ZoomedDialog() override = default;
};

void BM_ZoomTransitionOfALargeDialog(benchmark::State& state) {
    std::string pattern = (std::filesystem::temp_directory_path() / "ui_bench.XXXXXX").string();
    std::string root = mkdtemp(pattern.data());
    setenv("VIMMERA_ROOT", root.c_str(), 1);
    {
        vimmera::UIHarness::Options options;
        options.width = 1920;
        options.height = 1080;
        options.bundlePath = root + "/Vimmera.app";
        vimmera::UIHarness ui(options);
        auto view = GXControl::control();
        view->setFrame({0, 0, 1920, 1080});
        auto screen = pf::make<GXViewController>();
        screen->setView(view);
        ui.pushController(screen);
        ui.runUntilIdle();
        auto zoomIn = [&](bool prerender) {
            auto zoom = GXZoomTransitionControl::control();
            zoom->setPrerenderAnimation(prerender);
            zoom->setFrame({0, 0, 1920, 1080});
            view->addSubview(zoom);
            zoom->setContent(pf::make<ZoomedDialog>());
            zoom->layoutSubcontrols();
            zoom->setTransitionedIn(true);
            for (int frame = 0; frame < 21; ++frame) {
                ui.advance(1.0 / 60);
                benchmark::DoNotOptimize(ui.screenshot());
            }
            zoom->removeFromSuperview();
        };
        vbench::compareRounds(state, [&] { zoomIn(true); }, [&] { zoomIn(false); }, 1.0);
    }
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}
BENCHMARK(BM_ZoomTransitionOfALargeDialog)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
