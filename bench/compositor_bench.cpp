// Composing a 1920 x 1080 tree of 300 layers, 100 of them text: a whole frame, and a frame after
// one small layer changed. The incremental frame should cost a small fraction of the full one.

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Compositor.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/LayerDelegate.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/TextLine.h"
#include "platform/graphics/Transaction.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

// The text line is built once in the constructor, so a repaint of the layer costs only the
// drawAtPoint call and the string is not laid out again by this class.
class Label final : public pf::Object, public pf::LayerDelegate {
public:
    explicit Label(std::string text) {
        auto attributes = pf::Value::dictionary({{pf::kTextFontNameAttribute, "HelveticaNeue"},
                                                 {pf::kTextFontSizeAttribute, 24.0},
                                                 {pf::kTextForegroundColorAttribute, pf::Value(PFColor::colorWithRGBA(1, 1, 1, 1))}});
        _line = pf::TextLine::lineWithAttributedString(pf::AttributedString::withString(std::move(text), attributes));
    }
    bool drawsLayerContent(const PFLayer&) const override { return true; }
    void drawLayerInContext(PFLayer&, pf::GraphicsContext& context) override { _line->drawAtPoint(context, {4, 8}); }

private:
    pf::Ref<pf::TextLine> _line;
};

struct Scene {
    pf::Ref<PFLayer> root;
    pf::Ref<pf::Compositor> compositor;
    pf::Ref<PFLayer> small;
    // Keeps a reference to each delegate for as long as the scene lives, whatever kind of
    // reference setDelegate holds.
    std::vector<pf::Ref<Label>> labels;
    std::vector<pf::Ref<PFLayer>> textLayers;

    // Everything drawn again: the frame and every label's text.
    void redrawAll() {
        // The marks must come before renderFrame, or the text would be missing from the work this
        // frame measures.
        for (auto& layer : textLayers) layer->setNeedsDisplay();
        compositor->invalidateAll();
        compositor->renderFrame();
    }
};

Scene makeScene() {
    Scene scene;
    pf::Transaction::begin();
    // Set before the first property change so that it covers the whole tree built in this
    // transaction.
    pf::Transaction::setDisableActions(true);
    scene.root = PFLayer::layer();
    scene.root->setBounds({0, 0, 1920, 1080});
    scene.root->setPosition({960, 540});
    scene.root->setGeometryFlipped(true);
    for (int i = 0; i < 300; ++i) {
        auto layer = PFLayer::layer();
        // Twenty columns of 96 and fifteen rows of 72 fill 1920 x 1080 exactly. The integer
        // division picks the row: layer 151 is in column 11, row 7, at (1056, 504). At 90 x 66
        // each layer leaves a gap of 6, so none overlap.
        double x = (i % 20) * 96, y = (i / 20) * 72;
        layer->setFrame({x, y, 90, 66});
        if (i % 3 == 0) {
            auto label = pf::make<Label>("Label " + std::to_string(i));
            scene.labels.push_back(label);
            layer->setDelegate(label);
            layer->setNeedsDisplay();
            scene.textLayers.push_back(layer);
        } else {
            layer->setBackgroundColor(PFColor::colorWithRGBA((i % 7) / 7.0, (i % 5) / 5.0, 0.5, 1));
            layer->setCornerRadius(i % 2 ? 8 : 0);
            layer->setOpacity(i % 4 ? 1 : 0.8);
        }
        scene.root->addSublayer(layer);
        // 151 is not a multiple of 3, so this is a plain coloured layer, opaque and with rounded
        // corners, and changing its background involves no text.
        if (i == 151) scene.small = layer;
    }
    pf::Transaction::commit();
    scene.compositor = pf::make<pf::Compositor>(1920, 1080);
    scene.compositor->setRootLayer(scene.root);
    // The first frame is composed here, so neither benchmark times it and the incremental one
    // starts from a finished frame.
    scene.compositor->renderFrame();
    return scene;
}

// Returns the mean wall time of a frame; `rounds` must be above zero because it is the divisor.
double fullFrameSeconds(Scene& scene, int rounds) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) scene.redrawAll();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
}

void BM_FullFrame(benchmark::State& state) {
    Scene scene = makeScene();
    for (auto _ : state) scene.redrawAll();
}
BENCHMARK(BM_FullFrame)->Unit(benchmark::kMillisecond);

void BM_IncrementalFrame(benchmark::State& state) {
    Scene scene = makeScene();
    // Measured before the clock below starts, so the full frames stay out of the incremental mean.
    double full = fullFrameSeconds(scene, 5);
    int flip = 0;
    auto start = std::chrono::steady_clock::now();
    int64_t frames = 0;
    for (auto _ : state) {
        pf::Transaction::begin();
        pf::Transaction::setDisableActions(true);
        // Red alternates between 0 and 1, so every iteration sets a colour different from the last
        // and leaves the compositor a real change to draw.
        scene.small->setBackgroundColor(PFColor::colorWithRGBA(flip++ % 2, 0, 0, 1));
        pf::Transaction::commit();
        benchmark::DoNotOptimize(scene.compositor->renderFrame());
        ++frames;
    }
    double incremental = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / double(frames);
    state.counters["full_ms"] = full * 1000;
    state.counters["incremental_ms"] = incremental * 1000;
    // Both values are in seconds, so the ratio has no unit: 0.5 ms against 10 ms gives 0.05.
    state.counters["ratio"] = incremental / full;
}
BENCHMARK(BM_IncrementalFrame)->Unit(benchmark::kMillisecond);

}  // namespace
