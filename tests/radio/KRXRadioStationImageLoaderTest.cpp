/*
 * Runs the station image loader against a local art server and checks the pictures it makes from
 * one artwork: a primary one and three for the stack behind it. A test gets a loader from the
 * fixture, starts it and turns the main loop until the recording delegate has been called, since a
 * first delivery passes through the processing queue and then the main loop. The drawing tests
 * skip that path: they call the static decorating functions and read pixels back. The queue and
 * the image manager outlive a single test, so the fixture drains the one and resets the other.
 */
#include "radio/service/KRXRadioStationImageLoader.h"

#include "channels/markupapps/KRXStackItemAttributes.h"
#include "media/images/GXImageManager.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXImage.h"
#include "platform/store/QVStoreConfiguration.h"
#include "radio/service/KRXStackAttributes.h"
#include "tests/radio/RadioScreensTestSupport.h"
#include "tests/support/ArtServer.h"
#include "tests/support/TestImages.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/core/theme/GXColors.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

namespace {

// Counts deliveries and keeps the latest one, so a test can examine the pictures after the
// callback has returned. The private destructor leaves destruction to reference counting: it can't
// be a stack object, and something must hold a reference for as long as a loader should reach it.
class RecordingDelegate final : public pf::Object, public KRXRadioStationImageLoaderDelegate {
public:
    void stationImageLoaderDidLoadPrimaryImageStackImages(KRXRadioStationImageLoader&, const pf::Ref<KRXImage>& primary,
                                                          const std::vector<pf::Ref<KRXImage>>& stack) override {
        ++calls;
        // The thread has to be read inside the callback; by the time a test looks, it is back on
        // the main thread whatever thread delivered.
        onMainThread = pf::Thread::isMainThread();
        this->primary = primary;
        this->stack = stack;
    }
    int calls = 0;
    bool onMainThread = false;
    pf::Ref<KRXImage> primary;
    std::vector<pf::Ref<KRXImage>> stack;

private:
    ~RecordingDelegate() override = default;
};

class KRXRadioStationImageLoaderTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        useSize(1920, 1080);
        ui();
        // Artwork requests pass the store frameworks' operations, which need a bag named; artwork
        // hosts are never it.
        QVStoreConfiguration::setBagURL(pf::URL::URLWithString("https://127.0.0.1:9/bag"));
        // The test that expects exactly one request for an artwork needs a manager without
        // pictures from an earlier test, so the shared managers are reset here and again in
        // TearDown.
        GXImageManager::_resetSharedManagersForTesting();
        art.serve("/square.png", vtest::markedPNG(600, 600));
        art.serve("/wide.png", vtest::markedPNG(600, 300));
    }
    // The order matters. Waiting for the queue ends the decorating, and one turn of the main loop
    // then gives pending hand-offs a chance to run while the delegate and the managers they use
    // still exist. Resetting first would let late work run against the next test's state.
    void TearDown() override {
        KRXRadioStationImageLoader::processingQueue()->waitUntilAllOperationsAreFinished();
        pf::RunLoop::main()->runOnce(0);
        GXImageManager::_resetSharedManagersForTesting();
        QVStoreConfiguration::setBagURL(pf::URL());
        vtest::UIHarnessTest::TearDown();
    }
    // An empty path makes a station whose artwork URL is empty, not one pointing at the server's
    // root. The loader gets the delegate as a weak reference, so the fixture's own member keeps it
    // alive.
    pf::Ref<KRXRadioStationImageLoader> loader(const std::string& path, uint32_t style) {
        auto made = pf::make<KRXRadioStationImageLoader>(radiotest::stationWithArtwork(path.empty() ? "" : art.url(path)), style);
        made->setDelegate(pf::IWeak<KRXRadioStationImageLoaderDelegate>(delegate));
        return made;
    }
    // Returns as soon as the count is reached, so it can't show that no further delivery follows;
    // a test that cares has to wait on and compare the count itself.
    bool delivered(int calls = 1) {
        return radiotest::spinMainLoop([&] { return delegate->calls >= calls; });
    }
    std::string baseName(const std::string& path) {
        return *GXImageManager::generalPurposeManager()->imageNameFromURL(pf::URL::URLWithString(art.url(path)));
    }

    vtest::ArtServer art;
    pf::Ref<RecordingDelegate> delegate = pf::make<RecordingDelegate>();
};

TEST_F(KRXRadioStationImageLoaderTest, ASquareArtworkBecomesFourCachedPicturesDeliveredOnceOnTheMainThread) {
    auto personal = loader("/square.png", KRXStackAttributes::kStylePersonal);
    personal->startLoadingImages();
    ASSERT_TRUE(delivered());
    KRXRadioStationImageLoader::processingQueue()->waitUntilAllOperationsAreFinished();
    // The condition never holds, so the loop turns until the limit runs out. With the queue
    // already drained, a second delivery would arrive here and break the count of one.
    radiotest::spinMainLoop([] { return false; }, 20);
    EXPECT_EQ(delegate->calls, 1);
    EXPECT_TRUE(delegate->onMainThread);
    ASSERT_TRUE(delegate->primary);
    ASSERT_EQ(delegate->stack.size(), 3u);
    auto manager = GXImageManager::generalPurposeManager();
    const std::string base = baseName("/square.png");
    // The suffix is index, style, pixel height. Each picture is 10 pixels smaller than the one
    // before it: 268, 258, 248, 238.
    const std::vector<std::pair<std::string, int>> pictures = {
        {"_0_0_268", 268}, {"_1_0_258", 258}, {"_2_0_248", 248}, {"_3_0_238", 238}};
    for (size_t index = 0; index < pictures.size(); ++index) {
        pf::Ref<KRXImage> cached = manager->imageNamed(base + pictures[index].first);
        ASSERT_TRUE(cached) << pictures[index].first;
        EXPECT_EQ(cached->pixelBounds().size.height, pictures[index].second);
        // Index 0 is the primary picture and is not part of the stack, so cached picture 1
        // corresponds to stack[0] and picture 3 to stack[2].
        const pf::Ref<KRXImage>& handed = index == 0 ? delegate->primary : delegate->stack[index - 1];
        EXPECT_EQ(handed->pixelBounds().size.width, pictures[index].second) << "picture " << index;
    }
    EXPECT_FALSE(personal->isLoadingOriginalImage());
    EXPECT_FALSE(personal->isDecorating());

    // A second tile of the same station finds everything in the cache.
    auto again = loader("/square.png", KRXStackAttributes::kStylePersonal);
    // There is no main loop turn between this call and the check, so a count of 2 proves that
    // cached pictures are delivered synchronously, and the server's count of one request proves
    // the artwork was not fetched again.
    again->startLoadingImages();
    EXPECT_EQ(delegate->calls, 2) << "delivered before startLoadingImages returned";
    EXPECT_EQ(art.requestsFor("/square.png"), 1u);
}

TEST_F(KRXRadioStationImageLoaderTest, NamesCarryIndexStyleAndPixelHeight) {
    struct Case { uint32_t style; size_t index; const char* suffix; };
    // The height depends on the style as well as the index: index 3 is 354 pixels high in style 2
    // but 238 in style 0. Pictures of one artwork in different styles therefore never share one of
    // these names.
    const Case cases[] = {{1, 1, "_1_1_218"}, {1, 0, "_0_1_224"}, {2, 3, "_3_2_354"}, {0, 3, "_3_0_238"}};
    for (const auto& c : cases) {
        auto made = loader("/square.png", c.style);
        EXPECT_EQ(made->_nameForDecoratedImageAtIndex(c.index), baseName("/square.png") + c.suffix);
    }
    // Without decorated pictures there is no name either: the create style has none even with an
    // artwork, and an empty URL leaves nothing to build the name from.
    EXPECT_FALSE(loader("/square.png", KRXStackAttributes::kStyleCreateStation)->_nameForDecoratedImageAtIndex(0));
    EXPECT_FALSE(loader("", KRXStackAttributes::kStylePersonal)->_nameForDecoratedImageAtIndex(0));
}

TEST_F(KRXRadioStationImageLoaderTest, TheCreateStyleAMissingURLAndAnUnavailableArtworkDeliverNothing) {
    auto create = loader("/square.png", KRXStackAttributes::kStyleCreateStation);
    auto noURL = loader("", KRXStackAttributes::kStylePersonal);
    auto missing = loader("/missing.png", KRXStackAttributes::kStyleFeatured);
    create->startLoadingImages();
    noURL->startLoadingImages();
    EXPECT_FALSE(create->isLoadingOriginalImage());
    EXPECT_FALSE(noURL->isLoadingOriginalImage());
    missing->startLoadingImages();
    // Unlike the two loaders above, this one has a URL to ask for, so it is loading at first and
    // has to leave that state when the artwork proves unavailable, without going on to decorate.
    EXPECT_TRUE(missing->isLoadingOriginalImage());
    ASSERT_TRUE(radiotest::spinMainLoop([&] { return !missing->isLoadingOriginalImage(); }))
        << "the unavailable artwork ends the wait";
    EXPECT_FALSE(missing->isDecorating());
    EXPECT_EQ(delegate->calls, 0);
    EXPECT_EQ(art.requestsFor("/square.png"), 0u);
}

TEST_F(KRXRadioStationImageLoaderTest, StoppingBeforeTheHandOffSuppressesTheDelegate) {
    // The queue is held until the loader's decoration waits behind the holder.
    std::promise<void> release;
    // A shared future can be copied into the block, so the waiting operation holds the state it
    // needs by itself.
    std::shared_future<void> released = release.get_future().share();
    KRXRadioStationImageLoader::processingQueue()->addOperationWithBlock([released] { released.wait(); });
    auto stopped = loader("/square.png", KRXStackAttributes::kStyleTopShelf);
    stopped->startLoadingImages();
    ASSERT_TRUE(radiotest::spinMainLoop([&] { return stopped->isDecorating(); }));
    release.set_value();
    // Waiting here blocks the main thread without turning its loop. The decoration finishes, but
    // its hand-off can't run yet, which is the gap in which the loader is stopped.
    KRXRadioStationImageLoader::processingQueue()->waitUntilAllOperationsAreFinished();
    stopped->stopLoadingImages();  // the decoration is done; its hand-off waits on the main loop
    radiotest::spinMainLoop([] { return false; }, 50);
    EXPECT_EQ(delegate->calls, 0);
    EXPECT_FALSE(stopped->isDecorating());
    EXPECT_TRUE(GXImageManager::generalPurposeManager()->imageNamed(*stopped->_nameForDecoratedImageAtIndex(3)))
        << "the pictures stay cached for the next tile";
}

TEST_F(KRXRadioStationImageLoaderTest, AWideArtworkFillsACentredBandOverThePageBackground) {
    auto wide = KRXImage::imageWithCGImageRefPreserveAlpha(
        pf::Image::imageWithData(vtest::markedPNG(600, 300)), true);
    ASSERT_TRUE(wide);
    // The 600 by 300 artwork is scaled to the picture's width of 268, which makes it 134 high.
    // Centred in 268 rows it leaves 67 above and below, so it covers rows 67 to 200; rows 66 and
    // 201 are the first outside it.
    auto picture = KRXRadioStationImageLoader::_decorateOriginalImageWithStyleForItemAtIndex(wide, 0, 0);
    ASSERT_TRUE(picture);
    const pf::Image& pixels = *picture->image();
    ASSERT_EQ(pixels.width(), 268);
    ASSERT_EQ(pixels.height(), 268);
    EXPECT_FALSE(picture->hasAlpha());

    // Drawing the page colour into a one-pixel bitmap gives it in the same pixel form as the
    // picture, so the rows outside the band can be compared exactly.
    auto background = pf::GraphicsContext::bitmapContext(1, 1);
    background->setFillColor(GXColorPageBackground());
    background->fillRect(pf::Rect(0, 0, 1, 1));
    const uint32_t page = background->makeImage()->pixelAt(0, 0);
    for (int y : {2, 40, 66, 201, 230, 265}) EXPECT_EQ(pixels.pixelAt(134, y), page) << "row " << y;
    for (int y : {67, 134, 200}) EXPECT_TRUE(vtest::pixelNear(pixels.pixelAt(134, y), vtest::kTestImageBody)) << "row " << y;
    EXPECT_TRUE(vtest::pixelNear(pixels.pixelAt(3, 70), vtest::kTestImageMark)) << "the artwork's own corner";

    // The white overlay edge lightens the artwork under it; over the black page it stays black.
    KRXStackItemAttributes plain = KRXRadioStationImageLoader::_attributesForImageAtIndexWithStyle(0, 0);
    plain.setBorderWidth(0);
    auto unbordered = KRXRadioStationImageLoader::_decorateOriginalImageWithAttributes(wide, {268, 268}, plain);
    ASSERT_TRUE(unbordered);
    // These points lie on the left and right edges and inside the band. The first check makes sure
    // there is artwork under the edge; otherwise a difference could not be put down to the
    // overlay.
    for (auto [x, y] : std::vector<std::pair<int, int>>{{0, 134}, {267, 134}, {0, 190}}) {
        ASSERT_TRUE(vtest::pixelNear(unbordered->image()->pixelAt(x, y), vtest::kTestImageBody)) << x << "," << y;
        EXPECT_NE(pixels.pixelAt(x, y), unbordered->image()->pixelAt(x, y)) << x << "," << y;
    }
    // One pixel further in, both pictures agree, so the overlay is a single pixel wide at this
    // side.
    EXPECT_EQ(pixels.pixelAt(1, 134), unbordered->image()->pixelAt(1, 134)) << "inside the edge";
    EXPECT_EQ(pixels.pixelAt(134, 134), unbordered->image()->pixelAt(134, 134));
}

TEST_F(KRXRadioStationImageLoaderTest, TheSecondPictureIsTheCropMirroredBothWays) {
    // A mark in the top-left corner of the second picture's crop (0.4, 0.1 of the artwork).
    std::vector<uint32_t> canvas(600 * 600, vtest::kTestImageBody);
    for (int y = 60; y < 100; ++y)
        for (int x = 240; x < 280; ++x) canvas[size_t(y) * 600 + x] = vtest::kTestImageMark;
    auto artwork = KRXImage::imageWithCGImageRefPreserveAlpha(pf::Image::imageWithPixels(600, 600, canvas.data()), true);
    KRXStackItemAttributes opaque = KRXRadioStationImageLoader::_attributesForImageAtIndexWithStyle(1, 0);
    EXPECT_TRUE(opaque.flipHorizontally());
    EXPECT_TRUE(opaque.flipVertically());
    // Index 1 is normally drawn at an alpha of 0.7 in this style, which would blend the mark with
    // the page. Full alpha and no border leave the crop and the mirroring as what the pixels show.
    opaque.setImageAlpha(1);
    opaque.setBorderWidth(0);
    auto picture = KRXRadioStationImageLoader::_decorateOriginalImageWithAttributes(artwork, {258, 258}, opaque);
    ASSERT_TRUE(picture);
    const pf::Image& pixels = *picture->image();
    // Mirrored both ways, the crop's top-left mark lands bottom right. The other corners rule out
    // the rest: no mirroring would leave it at (8, 8), a horizontal one alone at (250, 8), a
    // vertical one alone at (8, 250).
    EXPECT_TRUE(vtest::pixelNear(pixels.pixelAt(250, 250), vtest::kTestImageMark)) << "bottom right";
    EXPECT_TRUE(vtest::pixelNear(pixels.pixelAt(8, 8), vtest::kTestImageBody)) << "top left";
    EXPECT_TRUE(vtest::pixelNear(pixels.pixelAt(250, 8), vtest::kTestImageBody));
    EXPECT_TRUE(vtest::pixelNear(pixels.pixelAt(8, 250), vtest::kTestImageBody));
}

TEST_F(KRXRadioStationImageLoaderTest, PicturesBehindAreFainterAndTheAlphaFollowsTheStyle) {
    struct Case { size_t index; float personal; float other; };
    // Style 0 and style 2 agree for the front picture and for index 2, and differ at 1 and 3.
    // Style 0 starts stronger (0.7 against 0.65) and ends fainter (0.2 against 0.3).
    const Case cases[] = {{0, 1.0f, 1.0f}, {1, 0.7f, 0.65f}, {2, 0.5f, 0.5f}, {3, 0.2f, 0.3f}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(KRXRadioStationImageLoader::_attributesForImageAtIndexWithStyle(c.index, 0).imageAlpha(), c.personal);
        EXPECT_FLOAT_EQ(KRXRadioStationImageLoader::_attributesForImageAtIndexWithStyle(c.index, 2).imageAlpha(), c.other);
    }
}

}  // namespace
