// The slideshow engine: one 1920 x 1080 frame in the middle of a cube turn between two photos,
// against composing the same two photos as plain image layers; and the loader's picture of a
// 4000 x 3000 JPEG for a 1080-line layer, against decoding it whole and scaling it down.
#include "bench/Compare.h"
#include "platform/base/Value.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Compositor.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageSource.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/Transaction.h"
#include "platform/slideshow/MROstrelLayer.h"
#include "platform/slideshow/SXConstants.h"
#include "platform/slideshow/SlideshowEffectContainer.h"

#include <chrono>
#include <cstdlib>
#include <map>
#include <thread>

namespace {

// Each benchmark here generates its own photos, writes them under one temporary folder and times
// two ways of getting a picture from them. The cube benchmark depends on its order: the delegate's
// paths are filled before the layer plays, both photos load while the manual clock stands still,
// and only then does time move into the turn. That one moment is then rendered again and again.
// The JPEG benchmark goes back to the file in every round on both sides.
class Files final : public pf::Object, public SXAssetKeyDelegate {
public:
    std::map<std::string, std::string> paths;
    std::string absolutePathForAssetKey(const std::string& key) override { return paths[key]; }
    std::string absolutePathForAssetKeyAndSize(const std::string& key, pf::Size) override { return paths[key]; }
    std::string absolutePathForStillAssetAtPathAndSize(const std::string& path, pf::Size) override { return path; }
    pf::Ref<pf::Image> retainedCGImageForAssetKeyAndSize(const std::string&, pf::Size) override { return nullptr; }
};

std::string folder() {
    static std::string path = [] {
        // mkdtemp replaces the X's in place, so the pattern has to be a writable array. The static
        // runs this once, and later calls get the same folder.
        char pattern[] = "/tmp/vimmera-slideshow-bench-XXXXXX";
        return std::string(mkdtemp(pattern));
    }();
    return path;
}

pf::Ref<pf::Image> photo(int width, int height, uint32_t colour) {
    std::vector<uint32_t> pixels(size_t(width) * size_t(height), colour);
    // Flips bits in every third pixel of every seventh row so that the picture is not one flat
    // colour: 0xFFCC2222 becomes 0xFFEC0202, with the top byte unchanged.
    for (int y = 0; y < height; y += 7)
        for (int x = 0; x < width; x += 3) pixels[size_t(y) * size_t(width) + size_t(x)] ^= 0x00202020u;
    return pf::Image::imageWithPixels(width, height, pixels.data());
}

void BM_CubeFrameAgainstTwoImageLayers(benchmark::State& state) {
    auto clock = pf::ManualClock::install();
    auto red = photo(1920, 1080, 0xFFCC2222u), blue = photo(1920, 1080, 0xFF2244CCu);
    auto files = pf::make<Files>();
    files->paths["red"] = folder() + "/red.png";
    files->paths["blue"] = folder() + "/blue.png";
    (void)red->writePNGToFile(files->paths["red"]);
    (void)blue->writePNGToFile(files->paths["blue"]);

    auto document = pf::make<SXDocument>();
    // The document is given only a weak reference, so files has to live until the drawing is done.
    document->setAssetKeyDelegate(pf::IWeak<SXAssetKeyDelegate>(files));
    document->setVideoPaths({"red", "blue"});
    document->setAuthoringOptionForKey(7.0, kSXAuthoringMinimumEffectDuration);
    document->setAuthoringOptionForKey(pf::Value::array({"Cube/ToLeft"}), kSXAuthoringTransitionList);
    auto layer = pf::make<MROstrelLayer>();
    layer->setBounds(pf::Rect(0, 0, 1920, 1080));
    layer->setDocument(document);
    layer->warmupRenderer();
    layer->play();
    // Loading is waited for in real time, with 2 ms sleeps, while the manual clock stays put. The
    // loop ends early once both containers have an image, so the turn has two photos to show.
    for (int i = 0; i < 2000; ++i) {
        layer->update();
        pf::RunLoop::main()->runOnce(0);
        const auto& list = document->layers()[0]->effectContainers();
        if (list.size() == 2 && list[0]->image() && list[1]->image()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    clock->advance(6.5);
    layer->update();

    // With implicit animations off, the bounds, contents and opacity set below apply at once.
    pf::Transaction::setDisableActions(true);
    auto plain = pf::make<PFLayer>();
    plain->setBounds(pf::Rect(0, 0, 1920, 1080));
    for (const auto& picture : {red, blue}) {
        auto sub = pf::make<PFLayer>();
        sub->setFrame(pf::Rect(0, 0, 1920, 1080));
        sub->setContents(picture);
        // At half opacity the upper photo does not hide the lower one, so both have to be blended.
        sub->setOpacity(0.5);
        plain->addSublayer(sub);
    }
    // Both draw the two photos: a sanity check that the reference is not culled to nothing.
    auto check = pf::Compositor::renderLayerToImage(*plain);
    if (!check || (check->pixelAt(960, 540) & 0xFFFFFFu) == 0) state.SkipWithError("the reference drew nothing");
    vbench::compareRounds(
        state, [&] { benchmark::DoNotOptimize(pf::Compositor::renderLayerToImage(*layer)); },
        [&] { benchmark::DoNotOptimize(pf::Compositor::renderLayerToImage(*plain)); }, 3.0);
    layer->cleanup();
    // Keeps the manual clock from staying current for benchmarks that run later.
    pf::Clock::setCurrent(nullptr);
}
BENCHMARK(BM_CubeFrameAgainstTwoImageLayers)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_LoaderPictureAgainstDecodeAndScale(benchmark::State& state) {
    std::string path = folder() + "/big.jpg";
    auto big = photo(4000, 3000, 0xFF336699u);
    auto bytes = big->jpegData(0.85);
    (void)pf::writeFileAtomically(path, *bytes);
    vbench::compareRounds(
        state,
        [&] {
            auto source = pf::ImageSource::imageSourceWithContentsOfFile(path);
            benchmark::DoNotOptimize(source->createThumbnail(1920));
        },
        [&] {
            auto image = pf::Image::imageWithContentsOfFile(path);
            // Going from 3000 lines to 1080 is a factor of 0.36, and 4000 x 0.36 gives the width
            // of 1440, so the shape is kept.
            benchmark::DoNotOptimize(image->scaledToSize(1440, 1080));
        },
        1.0);
}
BENCHMARK(BM_LoaderPictureAgainstDecodeAndScale)->Unit(benchmark::kMillisecond)->Iterations(6);

}  // namespace
