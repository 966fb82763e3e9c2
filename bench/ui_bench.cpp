// Costs of the UI framework's most frequent calls: text lookups while screens are built,
// typed-constant lookups and immediate state-machine events.
#include "app/vimmera/UIHarness.h"
#include "bench/Compare.h"
#include "bench/HeadlessStage.h"
#include "media/images/GXImageManager.h"
#include "media/images/GXImageProxy.h"
#include "platform/base/Value.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyList.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/TransitionAnimation.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "radio/screens/KRXRadioNPTrackView.h"
#include "radio/screens/KRXRadioStationControl.h"
#include "radio/service/KRXRadioStationImageLoader.h"
#include "ui/controls/GXAsyncImageControl.h"
#include "ui/controls/GXButtonControl.h"
#include "ui/controls/GXMetadataControl.h"
#include "ui/controls/GXPagedView.h"
#include "ui/controls/GXPosterControl.h"
#include "ui/controls/GXScrollControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/GXZoomTransitionControl.h"
#include "ui/controllers/GXViewController.h"
#include "ui/core/controls/GXProvider.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXResolution.h"
#include "ui/core/foundation/GXStateMachine.h"
#include "ui/core/text/AttributedStringDrawing.h"
#include "ui/lists/GXMediaShelfView.h"
#include "ui/lists/GXMetadataLongDescriptionControl.h"
#include "ui/lists/GXMediaShelfViewDataSource.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/core/window/GXScreen.h"
#include "ui/lists/GXControlFactory.h"
#include "ui/lists/GXControlHeightFactory.h"
#include "ui/lists/GXListControl.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXProviderGroup.h"
#include "ui/widgets/KRXSearchAgent.h"
#include "ui/textentry/GXKeyboardControl.h"
#include "ui/textentry/GXKeyboardRomanLogIn.h"
#include "ui/textentry/GXTextEntryHistory.h"
#include "VimmeraBuildPaths.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <vector>
#include <filesystem>
#include <memory>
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

// The artwork benchmarks' stage: the harness headless in a temporary box root, the real image
// cache in it, one screen's view, and a 1408 x 792 picture of noise.
class ArtworkStage {
public:
    ArtworkStage(int width, int height) : stage("ui_bench", width, height), root(stage.root), ui(stage.ui) {
        manager = GXImageManager::create(root + "/Images", false, 500, GXImageManager::kNoCountLimit, 1, 5, false);
        GXImageManagerInterface::setShared(manager.get());
        std::vector<uint32_t> pixels(size_t(1408) * 792);
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xff000000u | uint32_t(i * 2654435761u >> 8);
        picture = KRXImage::imageWithCGImageRefPreserveAlpha(pf::Image::imageWithPixels(1408, 792, pixels.data()), true);
        view = GXControl::control();
        view->setFrame({0, 0, double(width), double(height)});
        stage.show(view);
    }
    ~ArtworkStage() {
        GXImageManagerInterface::setShared(nullptr);
        view = nullptr;
    }

    vbench::HeadlessStage stage;
    const std::string& root;
    std::unique_ptr<vimmera::UIHarness>& ui;
    pf::Ref<GXImageManager> manager;
    pf::Ref<KRXImage> picture;
    pf::Ref<GXControl> view;
};

// Fifty 300 x 300 artwork controls fed 1408 x 792 pictures, from the pictures' arrival until all
// are shown (scaled on the workers, written back to the cache), against scaling the same pictures
// with the image layer alone: the ratio is the controls' own cost.
void BM_AsyncImageControlsShowFiftyPictures(benchmark::State& state) {
    constexpr int kControls = 50;
    {
        ArtworkStage stage(1280, 720);
        vimmera::UIHarness& ui = *stage.ui;
        auto& picture = stage.picture;
        auto& view = stage.view;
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
    }
}
BENCHMARK(BM_AsyncImageControlsShowFiftyPictures)->Iterations(5)->Unit(benchmark::kMillisecond);

// A 6 x 4 grid of normal posters at 1920 x 1080 fed 1408 x 792 pictures: the time from the
// pictures' arrival until every poster shows its decorated artwork, the time of a frame of the
// grid afterwards against the 16.7 ms a frame may take, and the same grid of the same artwork a
// second time, which finds the decorated copies in the cache (the second over the first is the
// share the copies leave).
void BM_PosterGridDecoratesItsArtworkOnce(benchmark::State& state) {
    constexpr int kPosters = 24;
    {
        ArtworkStage stage(1920, 1080);
        vimmera::UIHarness& ui = *stage.ui;
        auto& picture = stage.picture;
        auto& view = stage.view;
        std::vector<pf::Ref<GXPosterControl>> posters;
        auto showGrid = [&](const std::string& prefix) {
            std::string title = "Poster";
            for (int i = 0; i < kPosters; ++i) {
                auto proxy = pf::make<PictureProxy>(prefix + std::to_string(i), picture);
                auto poster = GXPosterControl::posterButtonWithImageProxyTitle(pf::IRef<GXImageProxy>(proxy), &title);
                (void)poster->setEnableDecoratedImageCache(true);
                poster->setIgnoreLoadAndDisplayOnDemand();
                poster->setFrame({40 + double(i % 6) * 310, 20 + double(i / 6) * 265, 290, 250});
                view->addSubview(poster);
                posters.push_back(poster);
            }
            auto allShown = [&] {
                for (auto& p : posters)
                    if (!p->imageControl()) return false;
                return true;
            };
            for (int spins = 0; spins < 200000 && !allShown(); ++spins) {
                ui.runUntilIdle();
                view->layoutIfNeeded();
                std::this_thread::yield();
            }
        };
        auto clearGrid = [&] {
            for (auto& p : posters) p->removeFromSuperview();
            posters.clear();
        };
        std::vector<double> firsts, seconds, frames;
        int round = 0;
        for (auto _ : state) {
            std::string prefix = "grid-" + std::to_string(round++) + "-";
            firsts.push_back(vbench::secondsOf([&] { showGrid(prefix); }));
            clearGrid();
            seconds.push_back(vbench::secondsOf([&] { showGrid(prefix); }));
            (void)ui.screenshot();  // the grid's layers drawn once
            view->setNeedsLayout();
            frames.push_back(vbench::secondsOf([&] { benchmark::DoNotOptimize(ui.screenshot()); }));
            clearGrid();
        }
        double first = vbench::median(firsts), second = vbench::median(seconds), frame = vbench::median(frames);
        state.counters["first_grid_ms"] = first * 1000;
        state.counters["second_grid_ms"] = second * 1000;
        state.counters["second_over_first"] = first > 0 ? second / first : 0;
        state.counters["frame_ms"] = frame * 1000;
        state.counters["frame_over_16.7ms"] = frame / 0.0167;
    }
}
BENCHMARK(BM_PosterGridDecoratesItsArtworkOnce)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The drawing pass of menu rows at 1920 x 1080: 200 two-line rows with a thumbnail, an arrow and
// a right text, each painted into a bitmap, against painting the same three texts with the
// attributed-string drawing alone (the texts' own cost). Prints rows per 16.7 ms frame and the
// ratio of a row to its texts.
void BM_MenuRowsDrawnAt1080(benchmark::State& state) {
    GXScreen::setHasMainScreen(true);
    GXScreen::setDrawingBounds({0, 0, 1920, 1080});
    GXThemeInfo::sharedTheme()->setSize({1920, 1080});
    std::vector<uint32_t> pixels(60 * 60, 0xff3a7bd5);
    auto thumbnail = KRXImage::imageWithCGImageRefPreserveAlpha(pf::Image::imageWithPixels(60, 60, pixels.data()), true);
    std::vector<pf::Ref<GXMenuItem>> rows;
    for (int i = 0; i < 200; ++i) {
        auto row = GXMenuItem::control();
        row->setText("Row number " + std::to_string(i) + " of the list");
        row->setDetailedText("Its detail line, a little longer");
        row->setRightJustifiedText(std::to_string(i % 60) + ":0" + std::to_string(i % 10));
        row->setImage(thumbnail);
        row->addAccessoryOfType(kGXMenuItemAccessoryMenuArrow);
        row->setFrame({0, 0, 880, 113});
        rows.push_back(row);
    }
    auto context = pf::GraphicsContext::bitmapContext(880, 113, true);
    using Clock = std::chrono::steady_clock;
    double rowSeconds = 0, textSeconds = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        for (auto& row : rows) row->drawRect(row->bounds(), *context);
        auto middle = Clock::now();
        for (auto& row : rows) {
            drawInRectContext(*row->attributedText(), {140, 50, 600, 40}, *context);
            drawInRectContext(*row->detailedAttributedText(), {140, 20, 600, 30}, *context);
            drawInRectContext(*row->rightJustifiedAttributedText(), {760, 40, 80, 30}, *context);
        }
        auto end = Clock::now();
        rowSeconds += std::chrono::duration<double>(middle - start).count();
        textSeconds += std::chrono::duration<double>(end - middle).count();
    }
    const double drawn = double(state.iterations()) * double(rows.size());
    state.counters["rows_per_frame"] = rowSeconds > 0 ? drawn / rowSeconds / 60 : 0;
    state.counters["texts_only_per_frame"] = textSeconds > 0 ? drawn / textSeconds / 60 : 0;
    state.counters["x_texts_only"] = textSeconds > 0 ? rowSeconds / textSeconds : 0;
}
BENCHMARK(BM_MenuRowsDrawnAt1080)->Unit(benchmark::kMillisecond);

// Laying out a metadata block of twelve lines and a 250-character summary (the title, lines,
// summary and copyright all measured and placed) against typesetting the same strings with the
// attributed-string drawing alone, the text's own cost. The ratio says what the layout adds.
void BM_MetadataControlLayout(benchmark::State& state) {
    GXScreen::setHasMainScreen(true);
    GXScreen::setDrawingBounds({0, 0, 1280, 720});
    auto theme = GXThemeInfo::sharedTheme();
    theme->setSize({1280, 720});
    const std::string title = "The Long Way Home";
    std::string summary;
    while (summary.size() < 250) summary += "Two brothers drive to the sea. ";
    summary.resize(250);
    pf::Value values = pf::Value::array(), labels = pf::Value::array();
    for (int i = 0; i < 12; ++i) {
        values.append(pf::Value("Value " + std::to_string(i)));
        labels.append(pf::Value("Label " + std::to_string(i)));
    }
    auto control = pf::make<GXMetadataControl>();
    control->setFrame({0, 0, 800, 600});
    auto ours = [&] {
        control->setTitle(title);
        control->setSummary(summary);
        control->setMetadataWithLabels(values, labels);
        control->setCopyright("(c) 2009 Northern Films");
        benchmark::DoNotOptimize(control->renderedSize());
    };
    auto reference = [&] {
        double height = typographicBounds(*pf::make<pf::AttributedString>(title, theme->metadataTitleAttributes())).height;
        height += typographicBoundsWithConstraint(
                      *pf::make<pf::AttributedString>(summary, theme->metadataSummaryFieldAttributes()), {800, 0})
                      .height;
        for (size_t i = 0; i < 12; ++i) {
            height += typographicBounds(*pf::make<pf::AttributedString>(
                                            labels[i].stringValue(), theme->metadataLabelAttributes()))
                          .height;
            height += typographicBounds(*pf::make<pf::AttributedString>(
                                            values[i].stringValue(), theme->metadataLineAttributes()))
                          .height;
        }
        benchmark::DoNotOptimize(height);
    };
    vbench::compareRounds(state, ours, reference, 3.0);
}
BENCHMARK(BM_MetadataControlLayout)->Unit(benchmark::kMillisecond);

// Filling a long description (title, six facts, a 250-character summary with markup and
// escapes, copyright) and asking its height, against typesetting the same strings alone.
void BM_LongDescriptionFill(benchmark::State& state) {
    GXScreen::setHasMainScreen(true);
    GXScreen::setDrawingBounds({0, 0, 1280, 720});
    GXThemeInfo::sharedTheme()->setSize({1280, 720});
    std::string summary = "<i>Northern Films</i> &amp; friends: ";
    while (summary.size() < 250) summary += "Two brothers drive to the sea. ";
    summary.resize(250);
    const std::vector<std::string> facts = {"Drama", "Northern Films", "$9.99", "2009", "1 h 42 min", "HD"};
    auto control = pf::make<GXMetadataLongDescriptionControl>();
    control->setFrame({0, 0, 600, 600});
    control->setArtworkSize({200, 300});
    auto ours = [&] {
        control->setTitle("The Long Way Home");
        control->setLabel(facts[0]);
        control->setLabelSubtext(facts[1]);
        control->setPrice(facts[2]);
        control->setReleaseDate(facts[3]);
        control->setLength(facts[4]);
        control->setStudioName(facts[5]);
        control->setSummary(summary);
        control->setCopyright("(c) 2009 Northern Films");
        benchmark::DoNotOptimize(control->renderedSize());
    };
    const pf::Value plain = GXTextAttributesForFontStyle(16, 0, nullptr, 0, 3);
    auto reference = [&] {
        double height = typographicBounds(*pf::make<pf::AttributedString>("The Long Way Home", plain)).height;
        for (const auto& fact : facts) height += typographicBounds(*pf::make<pf::AttributedString>(fact, plain)).height;
        height += typographicBoundsWithConstraint(*pf::make<pf::AttributedString>(summary, plain), {600, 0}).height;
        height += typographicBounds(*pf::make<pf::AttributedString>("(c) 2009 Northern Films", plain)).height;
        benchmark::DoNotOptimize(height);
    };
    vbench::compareRounds(state, ours, reference, 3.0);
}
BENCHMARK(BM_LongDescriptionFill)->Unit(benchmark::kMillisecond);

// Turning a paged view on screen through 40 pages and back, each turn asking the source for the
// page, swapping the panel's child under its push transition, laying out arrows, dots and page
// and drawing the frame, against swapping the same pages into a plain control that carries the
// same transition and drawing that. The ratio is what the paging adds to the swap and its frame.
class BenchPages final : public pf::Object, public GXPagedViewDataSource {
public:
    explicit BenchPages(const std::vector<pf::Ref<GXControl>>& pages) : _pages(pages) {}
    uint32_t pageCountForPagedView(GXPagedView&) override { return uint32_t(_pages.size()); }
    pf::Ref<GXControl> pagedViewItemForPage(GXPagedView&, uint32_t page) override { return _pages[page]; }

private:
    const std::vector<pf::Ref<GXControl>>& _pages;
};

void BM_PagedViewTurnsPages(benchmark::State& state) {
    {
        vbench::HeadlessStage stage("ui_bench", 1280, 720);
        vimmera::UIHarness& ui = *stage.ui;
        std::vector<pf::Ref<GXControl>> pages;
        for (int i = 0; i < 40; ++i) {
            auto page = GXControl::control();
            page->setBackgroundColor(PFColor::colorWithRGBA(0.1 + (i % 8) * 0.1, 0.3, 0.5, 1));
            pages.push_back(page);
        }
        auto source = pf::make<BenchPages>(pages);
        auto paged = pf::make<GXPagedView>();
        paged->setFrame({100, 100, 1000, 400});
        paged->setDatasource(source);
        auto plain = GXControl::control();
        plain->setFrame({100, 100, 1000, 392});
        plain->setActions(pf::Value::dictionary(
            {{"sublayers", pf::Value(pf::Ref<pf::TransitionAnimation>(paged->nextPageTransition()))}}));
        auto view = GXControl::control();
        view->setFrame({0, 0, 1280, 720});
        view->addSubview(paged);
        view->addSubview(plain);
        stage.show(view);
        auto ours = [&] {
            while (paged->nextPage()) ui.runUntilIdle();
            while (paged->prevPage()) ui.runUntilIdle();
        };
        auto reference = [&] {
            auto show = [&](size_t i) {
                plain->setControls({pages[i]});
                pages[i]->setFrame({0, 0, 1000, 392});
                ui.runUntilIdle();
            };
            for (size_t i = 1; i < pages.size(); ++i) show(i);
            for (size_t i = pages.size() - 1; i-- > 0;) show(i);
        };
        vbench::compareRounds(state, ours, reference, 1.5);
    }
}
BENCHMARK(BM_PagedViewTurnsPages)->Iterations(3)->Unit(benchmark::kMillisecond);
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
    {
        vbench::HeadlessStage stage("ui_bench");
        vimmera::UIHarness& ui = *stage.ui;
        auto view = GXControl::control();
        view->setFrame({0, 0, 1920, 1080});
        stage.show(view);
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
}
BENCHMARK(BM_ZoomTransitionOfALargeDialog)->Iterations(5)->Unit(benchmark::kMillisecond);

// The history keyboard asks for the same list again and again while it is shown: 50 answers from
// the cache against one query that reads 20 clients of 20 entries each from the SQLite file.
void BM_TypingHistoryCachedQueries(benchmark::State& state) {
    std::string pattern = (std::filesystem::temp_directory_path() / "ui_bench_history.XXXXXX").string();
    const std::string root = mkdtemp(pattern.data());
    setenv("VIMMERA_ROOT", root.c_str(), 1);
    {
        auto store = GXTextEntryHistory::makeUnshared();
        std::vector<std::string> clients;
        for (int c = 0; c < 20; ++c) {
            clients.push_back("client" + std::to_string(c));
            store->registerClient(clients.back(), {"search"}, std::vector<int>{20});
            for (int e = 0; e < 20; ++e)
                store->setHistoryItem("entry " + std::to_string(c) + "-" + std::to_string(e), {clients.back()}, {"search"});
        }
        using Clock = std::chrono::steady_clock;
        double cachedSeconds = 0, uncachedSeconds = 0;
        for (auto _ : state) {
            store->historyForClients({"client0"}, {"search"});  // leaves the cache on another query
            auto start = Clock::now();
            benchmark::DoNotOptimize(store->historyForClients(clients, {"search"}));
            auto middle = Clock::now();
            for (int i = 0; i < 50; ++i) benchmark::DoNotOptimize(store->historyForClients(clients, {"search"}));
            auto end = Clock::now();
            uncachedSeconds += std::chrono::duration<double>(middle - start).count();
            cachedSeconds += std::chrono::duration<double>(end - middle).count();
        }
        const double rounds = double(state.iterations());
        state.counters["uncached_query_us"] = 1e6 * uncachedSeconds / rounds;
        state.counters["fifty_cached_us"] = 1e6 * cachedSeconds / rounds;
        state.counters["x_uncached"] = uncachedSeconds > 0 ? cachedSeconds / uncachedSeconds : 0;
    }
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}
BENCHMARK(BM_TypingHistoryCachedQueries)->Unit(benchmark::kMicrosecond);

// Building the log-in keyboard's keys and control the first time it is shown, against only
// reading its layout file: the rest is the price of making forty-five keys and their grid.
void BM_LogInKeyboardFirstControl(benchmark::State& state) {
    std::string pattern = (std::filesystem::temp_directory_path() / "ui_bench_keys.XXXXXX").string();
    const std::string root = mkdtemp(pattern.data());
    {
        vimmera::UIHarness::Options options;
        options.bundlePath = root + "/Vimmera.app";
        vimmera::UIHarness harness(options);
        const std::string file = options.bundlePath + "/GXKeyboardRomanLogIn.plist";
        std::filesystem::copy_file(std::string(VIMMERA_SOURCE_RESOURCES) + "/GXKeyboardRomanLogIn.plist", file);
        std::filesystem::create_directories(options.bundlePath + "/NewUI");
        for (const char* suffix : {"@720.png", "@1080.png"})
            std::filesystem::copy_file(std::string(VIMMERA_BUILT_RESOURCES) + "/NewUI/KeyboardBackspace" + suffix,
                                       options.bundlePath + "/NewUI/KeyboardBackspace" + suffix);
        using Clock = std::chrono::steady_clock;
        double buildSeconds = 0, readSeconds = 0;
        for (auto _ : state) {
            auto start = Clock::now();
            benchmark::DoNotOptimize(pf::propertyListWithContentsOfFile(file));
            auto middle = Clock::now();
            auto keyboard = pf::make<GXKeyboardRomanLogIn>();
            benchmark::DoNotOptimize(keyboard->keyboardControl());
            auto end = Clock::now();
            readSeconds += std::chrono::duration<double>(middle - start).count();
            buildSeconds += std::chrono::duration<double>(end - middle).count();
        }
        const double rounds = double(state.iterations());
        state.counters["read_file_us"] = 1e6 * readSeconds / rounds;
        state.counters["first_control_us"] = 1e6 * buildSeconds / rounds;
        state.counters["x_read_file"] = readSeconds > 0 ? buildSeconds / readSeconds : 0;
    }
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}
BENCHMARK(BM_LogInKeyboardFirstControl)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// 100,000 rows "row N", 40 points tall; counts the row controls it makes.
class HundredThousandRows final : public pf::Object,
                                  public GXProvider,
                                  public GXControlFactory,
                                  public GXControlHeightFactory,
                                  public GXListViewDataSource {
public:
    static constexpr int32_t kRows = 100000;
    long made = 0;
    int32_t dataCount() const override { return kRows; }
    pf::Value dataAtIndex(int32_t index) const override { return index; }
    std::optional<std::string> hashForDataAtIndex(int32_t index) const override {
        return "row " + std::to_string(index);
    }
    pf::IRef<GXControlFactory> controlFactory() const override {
        return pf::IRef<GXControlFactory>(const_cast<HundredThousandRows*>(this));
    }
    pf::Ref<GXControl> controlForData(const pf::Value&, GXControl*, GXControl*) override { return row(); }
    float heightForControlForData(const pf::Value&, GXControl*) override { return 40; }
    std::optional<int32_t> listNumberOfRowsInSection(GXListView&, int32_t) override { return kRows; }
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView&, const pf::IndexPath&) override {
        return row();
    }

private:
    pf::Ref<GXControl> row() {
        ++made;
        auto control = GXControl::control();
        control->setAcceptsFocus(true);
        control->setFrame({0, 0, 500, 40});
        return control;
    }
};

// A held Down on 100,000 rows once the scroll runs at 10 rows a tick: the provider list against
// the data-source list doing the same, per 0.025 s tick (time, and row controls made).
void BM_ListHeldDownAtTenRowsATick(benchmark::State& state) {
    std::string pattern = (std::filesystem::temp_directory_path() / "ui_bench.XXXXXX").string();
    std::string root = mkdtemp(pattern.data());
    setenv("VIMMERA_ROOT", root.c_str(), 1);
    vimmera::UIHarness::Options options;
    options.bundlePath = root + "/Vimmera.app";
    {
        vimmera::UIHarness ui(options);
        auto rows = pf::make<HundredThousandRows>();
        auto listRows = pf::make<HundredThousandRows>();
        auto view = GXControl::control();
        view->setAcceptsFocus(true);
        view->setFrame({0, 0, 1280, 720});
        auto list = GXListControl::listControl();
        list->setFrame({100, 100, 500, 400});
        list->setProvider(pf::IRef<GXProvider>(rows));
        view->addSubview(list);
        auto reference = pf::make<GXListView>();
        reference->setDataSource(pf::IWeak<GXListViewDataSource>(listRows.get()));
        auto scroll = GXScrollControl::scrollControl();
        scroll->setFrame({700, 100, 500, 400});
        scroll->setContent(reference);
        view->addSubview(scroll);
        auto screen = pf::make<GXViewController>();
        screen->setView(view);
        ui.pushController(screen);
        ui.runUntilIdle();
        auto down = GXEvent::eventWithActionValue(kGXRemoteDownButton, kGXEventValueButtonDown);
        auto up = GXEvent::eventWithActionValue(kGXRemoteDownButton, kGXEventValueButtonUp);
        constexpr int kRounds = 8;
        constexpr double kRound = 1.0;  // 40 ticks
        // Holds Down on one list until it runs at full speed, then times rounds of 40 ticks.
        auto measure = [&](GXControl& held, HundredThousandRows& counted, std::vector<double>& times, long& made) {
            held.gxEventAction(*down);
            ui.advance(0.5 + 12.1);
            for (int i = 0; i < kRounds; ++i) {
                long before = counted.made;
                times.push_back(vbench::secondsOf([&] { ui.advance(kRound); }));
                made += counted.made - before;
            }
            held.gxEventAction(*up);
            ui.runUntilIdle();
        };
        std::vector<double> oursTimes, referenceTimes;
        long oursMade = 0, referenceMade = 0;
        for (auto _ : state) {
            measure(*list, *rows, oursTimes, oursMade);
            measure(*reference, *listRows, referenceTimes, referenceMade);
        }
        const double ticks = double(state.iterations()) * kRounds * 40;
        double o = vbench::median(oursTimes) / 40, r = vbench::median(referenceTimes) / 40;
        state.counters["ours_us_per_tick"] = o * 1e6;
        state.counters["reference_us_per_tick"] = r * 1e6;
        state.counters["ratio"] = r > 0 ? o / r : 0;
        state.counters["ours_controls_per_tick"] = double(oursMade) / ticks;
        state.counters["reference_controls_per_tick"] = double(referenceMade) / ticks;
    }
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}
BENCHMARK(BM_ListHeldDownAtTenRowsATick)->Iterations(1)->Unit(benchmark::kMillisecond);

// Finding a saved selection's hash among 100,000 data (the last one) through a provider group,
// against a bare loop over the same hashes already in hand.
void BM_SavedSelectionFoundByHash(benchmark::State& state) {
    auto rows = pf::make<HundredThousandRows>();
    auto group = GXProviderGroup::groupWithProviders({pf::IRef<GXProvider>(rows)});
    std::vector<std::string> hashes;
    for (int32_t i = 0; i < HundredThousandRows::kRows; ++i) hashes.push_back("row " + std::to_string(i));
    const std::string wanted = hashes.back();
    int32_t found = 0;
    vbench::compareRounds(
        state, [&] { found = group->groupIndexForHash(wanted); },
        [&] {
            for (size_t i = 0; i < hashes.size(); ++i)
                if (hashes[i] == wanted) {
                    found = int32_t(i);
                    break;
                }
        },
        // The group asks the provider for every hash, which makes each string anew.
        20);
    benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_SavedSelectionFoundByHash)->Iterations(10)->Unit(benchmark::kMillisecond);

// A shelf of 100,000 posters scrolled by 1, 10 and 100 items a frame (the flat range moved and
// the shelf laid out), against laying out the same five-column flat range once, unmoved.
class HundredThousandPosters final : public pf::Object, public GXMediaShelfViewDataSource {
public:
    std::optional<int32_t> numberOfSectionsInMediaShelf(GXMediaShelfView&) override { return 1; }
    std::optional<int32_t> mediaShelfNumberOfColumnsInSection(GXMediaShelfView&, int32_t) override {
        return 100000;
    }
    std::optional<pf::Ref<GXControl>> mediaShelfItemAtIndexPath(GXMediaShelfView&, const pf::IndexPath&) override {
        return GXControl::control();
    }
};

void BM_ShelfScrollsAHundredThousandPosters(benchmark::State& state) {
    GXScreen::setHasMainScreen(true);
    GXScreen::setDrawingBounds({0, 0, 1280, 720});
    auto source = pf::make<HundredThousandPosters>();
    auto shelf = pf::make<GXMediaShelfView>();
    shelf->setColumnCount(5);
    shelf->setDataSource(source);
    shelf->setFrame({0, 0, 1280, 200});
    shelf->layoutSubcontrols();
    const int32_t step = int32_t(state.range(0));
    int32_t at = 0;
    vbench::compareRounds(
        state,
        [&] {
            at = (at + step) % 99000;
            shelf->setFocusedIndexPath(*pf::IndexPath::make(0, at));
            shelf->layoutSubcontrols();
        },
        [&] { shelf->layoutSubcontrols(); },
        // A step of ten or more makes all nine visible cells anew (a control and a layer each);
        // a step of one makes one.
        60);
}
BENCHMARK(BM_ShelfScrollsAHundredThousandPosters)->Arg(1)->Arg(10)->Arg(100)->Iterations(200);

// Caching the results of one more term in a search agent already holding 1,000 (no limit), against
// a plain map insert of the same term. Each store first drops every cached term the new one
// begins, so its cost grows with the terms held; the ratio says what that scan costs.
class UnlimitedSearchAgent final : public KRXSearchAgent {
public:
    int64_t cacheSize() const override { return -1; }
};

void BM_SearchAgentCachesAmongAThousandTerms(benchmark::State& state) {
    auto agent = pf::make<UnlimitedSearchAgent>();
    std::map<std::string, pf::Value, std::less<>> plain;
    for (int i = 0; i < 1000; ++i) {
        const std::string term = "term " + std::to_string(i);
        agent->cacheResultsForSearchTerm(pf::Value(i), term);
        plain[term] = pf::Value(i);
    }
    int next = 0, nextPlain = 0;
    const pf::Value results = pf::Value::array({"one", "two"});
    vbench::compareRounds(
        state, [&] { agent->cacheResultsForSearchTerm(results, "new " + std::to_string(next++)); },
        [&] { plain["new " + std::to_string(nextPlain++)] = results; },
        // A linear scan of about a thousand short strings against a logarithmic insert.
        200);
}
BENCHMARK(BM_SearchAgentCachesAmongAThousandTerms)->Iterations(2000);

// Thirty station tiles of the stations grid with their stacks in place: re-laying every stack for
// one scroll step (what each step of a scroll does) against laying the tiles out once. The stacks
// set only what changed, with implicit animations off, so a step stays a fraction of a layout.
void BM_RadioTilesRelayTheirStacksPerScrollStep(benchmark::State& state) {
    ArtworkStage stage(1920, 1080);
    std::vector<pf::Ref<KRXRadioStationControl>> tiles;
    auto picture = KRXImage::imageWithCGImageRefPreserveAlpha(stage.picture->image()->scaledToSize(268, 268), false);
    for (int i = 0; i < 30; ++i) {
        auto tile = pf::make<KRXRadioStationControl>(nullptr, KRXStackAttributes::kStylePersonal);
        tile->setFrame({40 + double(i % 6) * 310, 20 + double(i / 6) * 200, 268, 383});
        tile->setPerspectiveTargetView(stage.view.get());
        tile->setVanishingPoint({960, 1570});
        stage.view->addSubview(tile);
        tile->stationImageLoaderDidLoadPrimaryImageStackImages(*tile->imageLoader(), picture, {picture, picture, picture});
        tiles.push_back(tile);
    }
    stage.ui->runUntilIdle();
    double shift = 0;
    vbench::compareRounds(
        state,
        [&] {
            // One scroll step: the page moves, every visible tile leans anew.
            shift = shift > 0 ? 0 : 3;
            stage.view->setBounds({0, shift, 1920, 1080});
            for (auto& tile : tiles) tile->updateForChangedDistanceFromVanishingPoint();
        },
        [&] {
            for (auto& tile : tiles) tile->layoutSubcontrols();
        },
        1.0);
}
BENCHMARK(BM_RadioTilesRelayTheirStacksPerScrollStep)->Iterations(200);

// The four pictures of a station's stack decorated from a 600 x 600 artwork (cropped, mirrored,
// faded and edged) against one plain scale of that artwork to the front picture's size.
void BM_RadioStationPicturesDecoratedAgainstOneScale(benchmark::State& state) {
    vbench::HeadlessStage stage("ui_bench", 1920, 1080);
    std::vector<uint32_t> pixels(size_t(600) * 600);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xff000000u | uint32_t(i * 2654435761u >> 8);
    auto artwork = KRXImage::imageWithCGImageRefPreserveAlpha(pf::Image::imageWithPixels(600, 600, pixels.data()), true);
    vbench::compareRounds(
        state,
        [&] {
            for (size_t index = 0; index < KRXRadioStationImageLoader::kNumberOfImages; ++index)
                benchmark::DoNotOptimize(KRXRadioStationImageLoader::_decorateOriginalImageWithStyleForItemAtIndex(
                    artwork, KRXStackAttributes::kStylePersonal, index));
        },
        [&] { benchmark::DoNotOptimize(artwork->image()->scaledToSize(268, 268)); }, 6.0);
}
BENCHMARK(BM_RadioStationPicturesDecoratedAgainstOneScale)->Iterations(20)->Unit(benchmark::kMillisecond);

// The radio's now-playing track view reloading its row of earlier tracks over a station history
// of 400 entries, against one of 24 (a single history load): the row presents only the posters
// that fit, so the long history must cost about what the short one does.
void BM_RadioTrackViewReloadsItsRowOverALongHistory(benchmark::State& state) {
    vbench::HeadlessStage stage("ui_bench");
    auto tracks = [](size_t count) {
        std::vector<pf::Ref<KRXDataItem>> items;
        for (size_t i = 0; i < count; ++i) {
            auto item = pf::make<KRXDataItem>(nullptr);
            item->setObjectForKey("Track " + std::to_string(i), kKRXDataPropertyName);
            items.push_back(item);
        }
        return items;
    };
    const auto longHistory = tracks(400), shortHistory = tracks(24);
    auto board = GXControl::control();
    board->setFrame({0, 0, 1920, 1080});
    auto longView = pf::make<KRXRadioNPTrackView>();
    auto shortView = pf::make<KRXRadioNPTrackView>();
    for (const auto& view : {longView, shortView}) {
        view->setFrame({0, 0, 1920, 1080});
        board->addSubview(view);
    }
    stage.show(board);
    auto reload = [&](KRXRadioNPTrackView& view, const std::vector<pf::Ref<KRXDataItem>>& items) {
        for (int i = 0; i < 20; ++i) {
            view.setHistory(items, KRXRadioNPHistoryEventHistoryLoaded);
            stage.ui->runUntilIdle();
        }
    };
    vbench::compareRounds(state, [&] { reload(*longView, longHistory); }, [&] { reload(*shortView, shortHistory); }, 1.5);
}
BENCHMARK(BM_RadioTrackViewReloadsItsRowOverALongHistory)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

#include "platform/speech/SpeechEngine.h"
#include "ui/reader/GXSaylineSpeechManager.h"

namespace {

// The speech manager taking 1,000 menu labels (commas, clock times and words of its
// pronunciation table to rewrite) onto its queue, against copying the same strings: the
// rewriting a label goes through before it is spoken, with the hop to the speech thread.
void BM_SpeechManagerPreprocessesMenuLabels(benchmark::State& state) {
    pf::SpeechEngine::setBackendForTesting(pf::SpeechEngine::Backend::Fake);
    pf::Value english = pf::Value::dictionary();
    for (const char* word : {"tv", "hd", "dvr", "wifi", "4k"}) english.setObjectForKey(pf::Value(std::string(word) + " spoken"), word);
    pf::Value guide = pf::Value::dictionary();
    guide.setObjectForKey(english, "en");
    auto manager = GXSaylineSpeechManager::create(guide);
    manager->setSystemLanguage(std::string("en-US"));
    manager->synchronize();
    std::vector<std::string> labels;
    for (int i = 0; i < 1000; ++i)
        labels.push_back("Recorded " + std::to_string(i % 24) + ":" + std::to_string(10 + i % 50) +
                         ",TV guide,HD movies, channel " + std::to_string(i) + " on my DVR");
    std::vector<pf::Ref<GXSLSpeechAction>> actions;
    auto ours = [&] {
        actions.clear();
        for (const std::string& label : labels) actions.push_back(GXSLSpeechAction::actionWithString(label, true));
        double seconds = vbench::secondsOf([&] {
            for (const auto& action : actions) manager->dispatchSpeechAction(action);
            manager->synchronize();
        });
        manager->clearPendingSpeechQueue();
        manager->stopSpeaking();
        manager->synchronize();
        return seconds;
    };
    std::vector<std::string> copies;
    auto reference = [&] {
        return vbench::secondsOf([&] {
            copies.clear();
            for (const std::string& label : labels) copies.push_back(label);
            benchmark::DoNotOptimize(copies.data());
        });
    };
    vbench::compareMeasuredRounds(state, ours, reference, 500.0);
    if (actions.empty() || actions.back()->string().find("tv spoken") == std::string::npos)
        state.SkipWithError("the labels were not rewritten");
    manager->terminate();
    pf::SpeechEngine::setBackendForTesting(std::nullopt);
}
BENCHMARK(BM_SpeechManagerPreprocessesMenuLabels)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
