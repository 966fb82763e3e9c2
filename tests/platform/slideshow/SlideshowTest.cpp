/*
 * Drives whole slideshows through a layer, a document and a recording delegate, then checks the
 * timeline, the loading, the drawing and the clean-up. Show time comes from a manual clock that
 * the tests move in small steps, while pictures load on other threads in real time, so a test that
 * looks at pixels first waits for the pictures and then advances. The fixture's start sets up the
 * document and begins playback, and most checks read the containers of the document's first layer.
 */
#include "platform/foundation/Clock.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Compositor.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/services/KRXLog.h"
#include "platform/slideshow/MROstrelLayer.h"
#include "platform/slideshow/SXConstants.h"
#include "platform/slideshow/SXStyleManager.h"
#include "platform/slideshow/SlideshowEffectContainer.h"
#include "tests/support/TestRoot.h"
#include "tests/ui/doubles/ManualClockScope.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

namespace {

// Serves photo files by key and notes every call: its kind, key, size and thread.
class RecordingDelegate final : public pf::Object, public SXAssetKeyDelegate {
public:
    std::map<std::string, std::string> files;
    // Atomic because a test changes it while loader threads may be reading it.
    std::atomic<int> delayMilliseconds{0};
    std::mutex mutex;
    std::vector<std::string> calls;
    std::vector<pf::Size> sizes;
    // Sticky: one call on the main thread is enough to leave it true for the rest of the test.
    bool onMainThread = false;

    std::string absolutePathForAssetKey(const std::string& key) override { return note("path", key, {}); }
    std::string absolutePathForAssetKeyAndSize(const std::string& key, pf::Size size) override {
        return note("path", key, size);
    }
    std::string absolutePathForStillAssetAtPathAndSize(const std::string& path, pf::Size size) override { return path; }
    pf::Ref<pf::Image> retainedCGImageForAssetKeyAndSize(const std::string& key, pf::Size size) override {
        // Recording the request and returning null leaves the files as the pictures' source, so a
        // test decides by its files entry what a key shows.
        note("image", key, size);
        return nullptr;
    }
    size_t count(const std::string& call) {
        std::lock_guard lock(mutex);
        return size_t(std::count(calls.begin(), calls.end(), call));
    }

private:
    std::string note(const char* kind, const std::string& key, pf::Size size) {
        // The sleep comes before the lock, so a slow call does not block count. It also means that
        // a call is recorded only once its delay has passed.
        if (int delay = delayMilliseconds) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        std::lock_guard lock(mutex);
        onMainThread = onMainThread || pf::RunLoop::main()->isCurrent();
        calls.push_back(std::string(kind) + " " + key);
        sizes.push_back(size);
        auto found = files.find(key);
        return found == files.end() ? "" : found->second;
    }
};

// Pixels are packed as 0xAARRGGBB, so 0xFFCC2222 gives a red of 0xCC.
uint8_t red(uint32_t pixel) { return uint8_t(pixel >> 16); }
uint8_t blue(uint32_t pixel) { return uint8_t(pixel); }

// Builds a fresh layer, document and delegate for each test. Tests that play several shows call
// cleanup on the layer and replace the document before the next start, while the delegate with its
// files and the log carry over.
class Slideshow : public ::testing::Test {
protected:
    void SetUp() override {
        // The handler captures the fixture, so TearDown has to replace it before the fixture is
        // destroyed. The lock lets lines arrive from another thread while a test is counting.
        KRXLogEnableComponent("Slideshow", [this](const std::string& line) {
            std::lock_guard lock(logMutex);
            log.push_back(line);
        });
        delegate = pf::make<RecordingDelegate>();
        layer = pf::make<MROstrelLayer>();
        layer->setBounds(pf::Rect(0, 0, 1280, 720));
        document = pf::make<SXDocument>();
    }
    void TearDown() override {
        // Playback stops and the delegate is detached before the layer is emptied, so no new
        // request starts during the clean-up. The picture cache is static and has to be released
        // as well, or the next test would begin with pictures from this one.
        layer->pause();
        document->setAssetKeyDelegate(nullptr);
        layer->cleanup();
        MROstrelLayer::releaseResources();
        KRXLogEnableComponent("Slideshow", [](const std::string&) {});
    }

    // A photo file of one colour (or red above blue), registered under `key`.
    std::string photo(const std::string& key, uint32_t colour, int width = 1280, int height = 720, bool redTop = false) {
        std::vector<uint32_t> pixels(size_t(width * height), colour);
        if (redTop)
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) pixels[size_t(y * width + x)] = y < height / 2 ? 0xFFFF0000u : 0xFF0000FFu;
        std::string path = root.pathFor(key + ".png");
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(pf::Image::imageWithPixels(width, height, pixels.data())->writePNGToFile(path));
        delegate->files[key] = path;
        return path;
    }

    // Options are set before the style is applied and playback begins, so the timeline a test
    // reads right after start already reflects them.
    void start(std::vector<std::string> keys, std::map<std::string, pf::Value> options = {}, const char* style = "Classic") {
        document->setAssetKeyDelegate(pf::IWeak<SXAssetKeyDelegate>(delegate));
        document->setVideoPaths(std::move(keys));
        for (const auto& [key, value] : options) document->setAuthoringOptionForKey(value, key);
        document->applyStyle(style);
        layer->setDocument(document);
        layer->warmupRenderer();
        layer->play();
    }

    // Moves the clock on in small steps, letting the layer and the loader keep up.
    void advanceTo(double documentTime) {
        // The tolerance keeps a rounding remainder from causing one more tiny step. From 5.9 to
        // 6.5, for example, the steps are 0.25, 0.25 and 0.1.
        while (layer->time() < documentTime - 1e-9) {
            clock.advance(std::min(0.25, documentTime - layer->time()));
            settle();
            // Once playback has ended the layer's time stands still, and a target beyond the end
            // would loop forever without this exit.
            if (!layer->isPlaying()) break;
        }
    }
    void settle() {
        layer->update();
        // Several passes are made because work run by one pass can queue more work for the next.
        for (int i = 0; i < 5; ++i) pf::RunLoop::main()->runOnce(0);
    }
    // Waits (real time) for the loader to give the first `n` containers their pictures.
    bool picturesLoaded(size_t n) {
        // The limit uses the steady clock because the manual clock stands still here, and loading
        // must not use up show time.
        auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < limit) {
            settle();
            const auto& list = document->layers()[0]->effectContainers();
            size_t loaded = 0;
            // Only the first n containers count, so a picture that arrives early for a later slide
            // cannot stand in for a missing one. With fewer than n containers the wait runs out
            // and returns false.
            for (size_t i = 0; i < list.size() && i < n; ++i) loaded += list[i]->image() != nullptr;
            if (loaded >= n) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    pf::Ref<pf::Image> frame() { return pf::Compositor::renderLayerToImage(*layer); }
    size_t logLinesWith(const std::string& text) {
        std::lock_guard lock(logMutex);
        return size_t(std::count_if(log.begin(), log.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
    }
    std::vector<double> starts() {
        std::vector<double> result;
        for (const auto& container : document->layers()[0]->effectContainers()) result.push_back(container->startTime());
        return result;
    }

    vtest::TestRoot root;
    ManualClockScope clock;
    pf::Ref<RecordingDelegate> delegate;
    pf::Ref<MROstrelLayer> layer;
    pf::Ref<SXDocument> document;
    std::mutex logMutex;
    std::vector<std::string> log;
};

// Counts the posts of one notification during its lifetime. The block captures this, so the object
// has to stay where it was built, and count is declared before token so that it is already zero
// when the observer is registered.
struct NotificationCount {
    explicit NotificationCount(const char* name)
        : token(pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
              name, nullptr, nullptr, [this](pf::Notification*) { ++count; })) {}
    ~NotificationCount() { pf::NotificationCenter::defaultCenter()->removeObserver(token.get()); }
    int count = 0;
    pf::Ref<pf::Object> token;
};

}  // namespace

TEST_F(Slideshow, ClassicTimelineOverlapsByOneTransitionAndEndsOnce) {
    for (const char* key : {"a", "b", "c"}) photo(key, 0xFF808080u);
    NotificationCount over(kMRNotificationPlaybackOver);
    layer->setStopWithVideo(true);
    start({"a", "b", "c"}, {{kSXAuthoringMinimumEffectDuration, 7.0}});
    // Slides of 7 s overlap by a transition of 1 s, so they start 6 s apart and the last one ends
    // at 12 + 7 = 19.
    EXPECT_EQ(starts(), (std::vector<double>{0, 6, 12}));
    EXPECT_EQ(document->layers()[0]->effectContainers()[0]->duration(), 7);
    struct Moment {
        double time;
        const char* path;
        // During a transition the current slide is already the incoming one: at 6.5 the path is b,
        // although a is still visible until 7.
        bool transition;
    } moments[] = {{5.9, "a", false}, {6.5, "b", true}, {7.1, "b", false}, {12.5, "c", true}, {13.2, "c", false}};
    for (const auto& m : moments) {
        advanceTo(m.time);
        EXPECT_EQ(layer->currentSlide()->path(), m.path) << m.time;
        EXPECT_EQ(layer->isInTransition(), m.transition) << m.time;
    }
    advanceTo(18.9);
    EXPECT_EQ(over.count, 0);
    // The target lies past the end on purpose: the show stops at 19 and advanceTo leaves its loop
    // there.
    advanceTo(20);
    EXPECT_EQ(over.count, 1);
    EXPECT_FALSE(layer->isPlaying());
    EXPECT_DOUBLE_EQ(layer->time(), 19);
    clock.advance(5);
    settle();
    EXPECT_EQ(over.count, 1);

    // Paused from 3 to 10 s of the clock: everything after comes 7 s later.
    layer->gotoBeginning();
    layer->play();
    advanceTo(3);
    layer->pause();
    clock.advance(7);
    settle();
    EXPECT_DOUBLE_EQ(layer->time(), 3);
    layer->play();
    // The show resumes at 3 and reaches 6.5, inside the change to b. If the pause had counted, it
    // would be at 13.5 and show c.
    clock.advance(3.5);
    settle();
    EXPECT_EQ(layer->currentSlide()->path(), "b");
}

TEST_F(Slideshow, TimeScaleAndChangedDurationsMoveLaterStarts) {
    for (const char* key : {"a", "b", "c"}) photo(key, 0xFF808080u);
    start({"a", "b", "c"}, {{kSXAuthoringLayerTimeScale, 1.5}}, "Origami");
    EXPECT_EQ(document->layers()[0]->effectContainers()[0]->duration(), 4);
    // The scale of 1.5 widens the spacing of the starts to 4.5 s, while the duration a container
    // reports stays at 4.
    EXPECT_EQ(starts(), (std::vector<double>{0, 4.5, 9}));

    layer->cleanup();
    document = pf::make<SXDocument>();
    start({"a", "b", "c"}, {{kSXAuthoringMinimumEffectDuration, 7.0}});
    advanceTo(2);
    // Changing durations during playback moves the later starts at once: 10 - 1 = 9 for the second
    // slide and 18 for the third.
    for (const auto& container : document->layers()[0]->effectContainers()) container->setDuration(10);
    EXPECT_DOUBLE_EQ(starts()[1], 9);
    EXPECT_DOUBLE_EQ(starts()[2], 18);
}

TEST_F(Slideshow, LiveAuthoringKeepsSlidesAheadAndAsksForMorePaths) {
    for (const char* key : {"p0", "p1", "p2", "p3", "p4"}) photo(key, 0xFF808080u);
    // The counters have to exist before start, because the first notices are already posted by the
    // time it returns.
    NotificationCount needs(kSXAuthoringLiveNeedsPathsNotification), added(kSXAuthoringLiveDidAddEffectsNotification),
        usedAll(kSXAuthoringLiveUsedAllPathsNotification), over(kMRNotificationPlaybackOver);
    layer->setStopWithVideo(true);
    start({"p0", "p1", "p2", "p3", "p4"},
          {{kSXAuthoringLive, true}, {kSXAuthoringLiveMaxSlidePreload, 3}, {kSXAuthoringMinimumEffectDuration, 7.0}});
    auto paths = [&] {
        std::string out;
        for (const auto& container : document->layers()[0]->effectContainers()) out += container->path() + " ";
        return out;
    };
    // A preload of 3 means the current slide plus three ahead, so four of the five paths are laid
    // out at first.
    EXPECT_EQ(paths(), "p0 p1 p2 p3 ");
    EXPECT_EQ(needs.count, 1);
    EXPECT_EQ(added.count, 1);
    advanceTo(6.2);
    // At 6.2 the second slide is current, and keeping three ahead of it brings in p4.
    EXPECT_EQ(paths(), "p0 p1 p2 p3 p4 ");
    EXPECT_EQ(document->authoringOptionForKey(kSXAuthoringLiveSlideIndex).intValue(), 1);
    advanceTo(12.2);
    EXPECT_EQ(usedAll.count, 1);
    advanceTo(15);
    // The slides run from 0 to 7, 6 to 13 and 12 to 19, so a cut at 14 drops the first two and
    // keeps p2, which is still showing.
    layer->removeEffectContainersBeforeTime(14);
    EXPECT_EQ(paths(), "p2 p3 p4 ");
    // Removing old containers must not move the end: p4 starts at 24 and ends at 31.
    advanceTo(30.9);
    EXPECT_EQ(over.count, 0);
    advanceTo(32);
    EXPECT_EQ(over.count, 1);
    EXPECT_EQ(usedAll.count, 1);

    // Looping: the handler of the used-all notice picks where the paths go on.
    layer->cleanup();
    document = pf::make<SXDocument>();
    document->setLoopingMode(kSXLoopingModeLoop);
    auto handler = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        kSXAuthoringLiveUsedAllPathsNotification, nullptr, nullptr,
        [&](pf::Notification*) { document->setAuthoringOptionForKey(2, kSXAuthoringLiveSlideIndex); });
    start({"p0", "p1", "p2", "p3", "p4"},
          {{kSXAuthoringLive, true}, {kSXAuthoringLiveMaxSlidePreload, 3}, {kSXAuthoringMinimumEffectDuration, 7.0}});
    advanceTo(12.2);
    pf::NotificationCenter::defaultCenter()->removeObserver(handler.get());
    EXPECT_EQ(paths(), "p0 p1 p2 p3 p4 p2 ");
}

TEST_F(Slideshow, TheDelegateIsAskedOffTheMainThreadAndBadPicturesShowBlack) {
    photo("good", 0xFFFF0000u);
    std::string text = root.pathFor("note.txt");
    std::ofstream(text) << "not a picture";
    delegate->files["text"] = text;
    std::string link = root.pathFor("link.png");
    std::filesystem::create_symlink(delegate->files["good"], link);
    delegate->files["link"] = link;
    layer->setBounds(pf::Rect(0, 0, 1920, 1080));
    // The four keys cover a good file, a key without a file, a file that is not a picture and a
    // link to a good picture.
    start({"good", "missing", "text", "link"}, {{kSXAuthoringMinimumEffectDuration, 7.0}});
    ASSERT_TRUE(picturesLoaded(1));
    advanceTo(20);
    // The manual clock does not drive the loader's threads, so this waits in real time for the
    // last request, with a bound of 200 rounds.
    for (int i = 0; i < 200 && delegate->count("image link") == 0; ++i) settle(), std::this_thread::sleep_for(std::chrono::milliseconds(2));
    settle();
    EXPECT_FALSE(delegate->onMainThread);
    EXPECT_EQ(delegate->sizes.front(), (pf::Size{1920, 1080}));
    // A count of one also for the failing keys shows that a failed picture is not requested again
    // as the show goes on.
    for (const char* key : {"good", "missing", "text", "link"}) EXPECT_EQ(delegate->count(std::string("image ") + key), 1u) << key;
    const auto& list = document->layers()[0]->effectContainers();
    EXPECT_FALSE(list[1]->image());
    EXPECT_FALSE(list[2]->image());
    EXPECT_FALSE(list[3]->image()) << "a link is not followed";
    EXPECT_EQ(logLinesWith("missing"), 1u);
    EXPECT_EQ(logLinesWith("text"), 1u);
    EXPECT_EQ(starts(), (std::vector<double>{0, 6, 12, 18})) << "the timeline never waits";

    // A slow delegate: once it is replaced, no call of it begins.
    layer->cleanup();
    document = pf::make<SXDocument>();
    delegate->delayMilliseconds = 100;
    start({"good", "good", "good"});
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    document->setAssetKeyDelegate(nullptr);
    // The delegate records a call after its delay of 100 ms, so a call still sleeping when the
    // delegate is replaced would raise the count later. The count can only hold if such a call is
    // over when setAssetKeyDelegate returns.
    size_t before = delegate->calls.size();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    settle();
    EXPECT_EQ(delegate->calls.size(), before);
}

TEST_F(Slideshow, TransitionsDrawTheirGeometry) {
    struct Case {
        const char* transition;
        const char* preset;
        // At 6.5 the change from red to blue is half done. Push/ToLeft has moved red into the left
        // half with blue following on the right, while a wipe to the right has uncovered blue on
        // the left and still shows red on the right.
        int x;
        bool redThere;
    } cases[] = {{"Push/ToLeft", "", 320, true}, {"Push/ToLeft", "", 960, false},
                 {"Wipe", "ToRight", 320, false}, {"Wipe", "ToRight", 960, true}};
    for (const auto& c : cases) {
        layer->cleanup();
        document = pf::make<SXDocument>();
        photo("red", 0xFFFF0000u);
        photo("blue", 0xFF0000FFu);
        start({"red", "blue"}, {{kSXAuthoringMinimumEffectDuration, 7.0}});
        ASSERT_TRUE(picturesLoaded(2));
        auto* transition = document->layers()[0]->effectContainers()[1]->transition();
        // The transition is replaced while the first slide is showing, well before the change
        // begins at 6.
        transition->setTransitionID(c.transition);
        transition->setPresetID(c.preset);
        advanceTo(6.5);
        uint32_t pixel = frame()->pixelAt(c.x, 360);
        EXPECT_EQ(red(pixel) > 200, c.redThere) << c.transition << " x " << c.x;
        EXPECT_EQ(blue(pixel) > 200, !c.redThere) << c.transition << " x " << c.x;
    }

    layer->cleanup();
    document = pf::make<SXDocument>();
    start({"red", "blue"}, {{kSXAuthoringMinimumEffectDuration, 7.0}});
    ASSERT_TRUE(picturesLoaded(2));
    advanceTo(6.5);
    uint32_t centre = frame()->pixelAt(640, 360);
    // Halfway through, each colour contributes half of 255, about 128. The tolerance of 13 allows
    // for blending and small timing differences.
    EXPECT_NEAR(red(centre), 128, 13) << "a dissolve halfway";
    EXPECT_NEAR(blue(centre), 128, 13);

    // An unknown name dissolves, logged once however often it comes.
    layer->cleanup();
    document = pf::make<SXDocument>();
    start({"red", "blue", "red"}, {{kSXAuthoringMinimumEffectDuration, 7.0}, {kSXAuthoringTransitionList, pf::Value::array({"Swirl"})}});
    ASSERT_TRUE(picturesLoaded(2));
    advanceTo(6.5);
    EXPECT_NEAR(red(frame()->pixelAt(640, 360)), 128, 13);
    advanceTo(12.5);
    // Drawing in the middle of the second change gives the unknown name another chance to be
    // logged, which the count of one then rules out.
    frame();
    EXPECT_EQ(logLinesWith("Swirl"), 1u);
}

TEST_F(Slideshow, RandomTransitionsComeFromTheDocumentsList) {
    std::vector<std::string> keys(12, "x");
    photo("x", 0xFF808080u);
    document->setDocumentAttributeForKey(pf::Value::array({"Cube/ToLeft", "Push/ToTop"}), kSXRandomTransitionListAttribute);
    // A fixed seed makes the picks repeatable, so the test can demand that both names turn up
    // among the twelve slides.
    document->setDocumentAttributeForKey(7, "randomSeed");
    start(keys, {{kSXAuthoringTransitionList, pf::Value::array({"Random"})}});
    std::set<std::string> seen;
    for (const auto& container : document->layers()[0]->effectContainers()) seen.insert(container->transition()->transitionID());
    EXPECT_EQ(seen, (std::set<std::string>{"Cube/ToLeft", "Push/ToTop"}));
}

TEST_F(Slideshow, PhotosStandUprightWhetherOrNotTheLayerIsFlipped) {
    photo("split", 0, 1280, 720, true);
    start({"split"});
    ASSERT_TRUE(picturesLoaded(1));
    advanceTo(2);
    for (bool flipped : {false, true}) {
        layer->setGeometryFlipped(flipped);
        auto image = frame();
        // Row 100 lies in the upper half of the 720 rows and row 620 in the lower, both well away
        // from the colour boundary at 360.
        EXPECT_GT(red(image->pixelAt(640, 100)), 200) << flipped;
        EXPECT_GT(blue(image->pixelAt(640, 620)), 200) << flipped;
    }
}

TEST_F(Slideshow, KenBurnsZoomsTowardsTheRegionWithoutShowingAnEdge) {
    photo("k", 0xFF808080u);
    document->setMediaProperties(pf::Value::dictionary(
        {{"k", pf::Value::dictionary({{kSXMetaDataRegionOfInterestRectangles, pf::Value::array({"{{0.6, 0.6}, {0.3, 0.3}}"})}})}}));
    start({"k"}, {}, "KenBurns");
    ASSERT_TRUE(picturesLoaded(1));
    const auto& container = *document->layers()[0]->effectContainers()[0];
    auto begin = layer->slideAtTime(container, 0);
    auto end = layer->slideAtTime(container, container.duration());
    EXPECT_DOUBLE_EQ(begin.scale, 1.0);
    EXPECT_DOUBLE_EQ(end.scale, 1.25);
    EXPECT_NEAR(begin.centre.x, 0.5, 1e-9);
    // The region's centre is 0.6 + 0.15 = 0.75, but at scale 1.25 the view reaches 0.5 / 1.25 =
    // 0.4 to either side. The centre therefore stops at 1 - 0.4 = 0.6, where the view just touches
    // the picture's edge.
    EXPECT_NEAR(end.centre.x, 0.6, 1e-9);
    EXPECT_NEAR(end.centre.y, 0.6, 1e-9);
    for (double t = 0; t <= container.duration(); t += 0.5) {
        auto slide = layer->slideAtTime(container, t);
        // Half the visible extent as a fraction of the picture. Centre minus and plus this value
        // have to stay within 0 and 1 at every sampled moment, not just at both ends.
        double half = 0.5 / slide.scale;
        EXPECT_GE(slide.centre.x - half, -1e-9) << t;
        EXPECT_LE(slide.centre.x + half, 1 + 1e-9) << t;
        EXPECT_GE(slide.centre.y - half, -1e-9) << t;
        EXPECT_LE(slide.centre.y + half, 1 + 1e-9) << t;
    }
}

TEST_F(Slideshow, StylesPreloadTheirCountsAndANewStyleTakesTheNextSlides) {
    auto styles = SXStyleManager::sharedManager();
    struct Case {
        const char* style;
        int count;
    } cases[] = {{"Classic", 3}, {"KenBurns", 4}, {"Origami", 8}, {"Nope", 3}};
    for (const auto& c : cases) EXPECT_EQ(styles->numberOfSlidesToPreloadForStyleID(c.style), c.count) << c.style;
    photo("a", 0xFF808080u);
    start({"a", "a", "a"});
    advanceTo(1);
    // At 1 s the first slide is playing and the second has not begun, so the new style reaches the
    // second but not the first.
    document->applyStyle("KenBurns");
    EXPECT_EQ(document->styleID(), "KenBurns");
    const auto& list = document->layers()[0]->effectContainers();
    EXPECT_EQ(list[0]->styleID(), "Classic") << "the one playing keeps its look";
    EXPECT_EQ(list[1]->styleID(), "KenBurns");
}

TEST_F(Slideshow, StoppingLeavesNothingBehind) {
    photo("a", 0xFF808080u);
    start({"a", "a"});
    layer->renderer()->setDisplaysFPS(true);
    ASSERT_TRUE(picturesLoaded(1));
    // Drawing a frame first makes sure the counter's layer is there, so its removal below proves
    // something.
    frame();
    EXPECT_EQ(layer->sublayers().size(), 1u) << "the frame counter";
    layer->pause();
    document->setAssetKeyDelegate(nullptr);
    layer->cleanup();
    MROstrelLayer::releaseResources();
    EXPECT_TRUE(layer->sublayers().empty());
    EXPECT_EQ(MROstrelLayer::cachedPictureCount(), 0u);
    EXPECT_TRUE(document->layers()[0]->effectContainers().empty());
    // A load that was under way at the clean-up gets time to finish, and its late result must not
    // put a picture back into the cache.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    settle();
    EXPECT_EQ(MROstrelLayer::cachedPictureCount(), 0u);
}

// Draws six looks into one contact sheet for viewing by eye. The test itself checks that the
// pictures load and that the file is written, not what the looks show.
TEST_F(Slideshow, GalleryOfLooks) {
    photo("red", 0xFFCC2222u);
    photo("blue", 0xFF2244CCu);
    layer->setBounds(pf::Rect(0, 0, 1920, 1080));
    struct Shot {
        const char* transition;
        const char* style;
        double time;
    } shots[] = {{"Dissolve", "Classic", 6.5}, {"Cube/ToLeft", "Classic", 6.5}, {"Push/ToLeft", "Classic", 6.5},
                 {"Wipe/ToRight", "Classic", 6.5}, {"Dissolve", "KenBurns", 5.9}, {"Dissolve", "Origami", 2}};
    auto sheet = pf::GraphicsContext::bitmapContext(1920, 720);
    int index = 0;
    for (const auto& shot : shots) {
        layer->cleanup();
        document = pf::make<SXDocument>();
        start({"red", "blue"}, {{kSXAuthoringMinimumEffectDuration, 7.0}, {kSXAuthoringTransitionList, pf::Value::array({shot.transition})}},
              shot.style);
        ASSERT_TRUE(picturesLoaded(2));
        advanceTo(shot.time);
        auto image = frame();
        // Three shots to a row, each 640 by 360: index 4, for example, lands at 640, 360, the
        // middle of the second row.
        sheet->drawImage(*image, pf::Rect((index % 3) * 640, (index / 3) * 360, 640, 360));
        ++index;
    }
    std::filesystem::create_directories("test-artifacts");
    EXPECT_TRUE(sheet->makeImage()->writePNGToFile("test-artifacts/slideshow-gallery-1080.png"));
}

TEST_F(Slideshow, SteppingBetweenSlidesDissolvesAndTellsWhenDone) {
    for (const char* key : {"a", "b", "c"}) photo(key, 0xFF808080u);
    start({"a", "b", "c"}, {{kSXAuthoringMinimumEffectDuration, 7.0}});
    advanceTo(1);
    layer->gotoNextSlide();
    EXPECT_TRUE(layer->isInTransition());
    int finished = 0;
    // The action is registered while the dissolve is running and has to fire once when it ends,
    // not at registration.
    layer->whenTransitionIsFinishedSendActionToTarget([&] { ++finished; });
    advanceTo(2.5);
    EXPECT_EQ(layer->currentSlide()->path(), "b");
    EXPECT_EQ(finished, 1);
    layer->gotoPreviousSlide();
    advanceTo(4);
    EXPECT_EQ(layer->currentSlide()->path(), "a");
    layer->gotoPreviousSlide();  // the first stays without looping
    EXPECT_EQ(layer->currentSlide()->path(), "a");
    layer->pause();
    // Stepping while paused jumps straight to the slide, because a dissolve could not progress
    // without the clock.
    layer->gotoNextSlide();
    EXPECT_FALSE(layer->isPlaying()) << "paused stays paused";
    EXPECT_FALSE(layer->isInTransition());
    EXPECT_EQ(layer->currentSlide()->path(), "b");
}

TEST_F(Slideshow, WrittenBackAuthoringOptionsReplaceTheOldOnes) {
    document->setAuthoringOptionForKey(7.0, kSXAuthoringMinimumEffectDuration);
    document->setAuthoringOptionForKey(1.5, kSXAuthoringLayerTimeScale);
    document->setAuthoringOptionForKey(3, kSXAuthoringLiveSlideIndex);
    pf::Value options = document->documentAttributeForKey(kSXDocumentAuthoringOptions);
    // One option is removed from the dictionary before it is written back. A write that merged
    // instead of replacing would leave the 7.0 in place.
    options.removeObjectForKey(kSXAuthoringMinimumEffectDuration);
    document->setDocumentAttributeForKey(options, kSXDocumentAuthoringOptions);
    EXPECT_TRUE(document->authoringOptionForKey(kSXAuthoringMinimumEffectDuration).isNull());
    EXPECT_DOUBLE_EQ(document->authoringOptionForKey(kSXAuthoringLayerTimeScale).doubleValue(), 1.5);
    // The slide asked for is the engine's, not an option, and survives the write.
    EXPECT_EQ(document->takeRequestedSlideIndex(), std::optional<size_t>(3));
}
