/*
 * Drives the composing image proxy against a local artwork server and checks the picture it makes
 * from a mix's covers. Each test builds a mix whose tracks point at small solid-colour images,
 * asks the proxy for a medium picture and gets nothing at first. It then runs the main loop until
 * the finished request is announced or, in the tile test, until the tile stops waiting. The
 * announced bytes are decoded again and single pixels are compared, so a cover's colour shows
 * which tile it landed in. The fixture replaces process-wide state (store configuration, image
 * managers, proxy maker), so its setup has to be complete before a proxy is requested.
 */
#include "music/GXKRXDataCloudMerrowMixImageProxy.h"

#include "musicmenus/MerrowMixClusterView.h"
#include "ui/controls/GXImageControl.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"

#include "media/images/GXImageManager.h"
#include "media/images/GXImageNotifications.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataLibrary.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXLibraryDataClient.h"
#include "platform/store/QVStoreConfiguration.h"
#include "tests/support/ArtServer.h"
#include "tests/support/TestRoot.h"
#include "tests/support/net/MainLoopWait.h"
#include "ui/core/theme/GXColors.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Proxy = GXKRXDataCloudMerrowMixImageProxy;

// Channels are whole numbers from 0 to 255, so a decoded pixel can be compared exactly with the
// colour that was painted.
struct RGB {
    int r, g, b;
    bool operator==(const RGB&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and prints a failed colour comparison as, for
// example, rgb(255,0,0) instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const RGB& c) { return out << "rgb(" << c.r << "," << c.g << "," << c.b << ")"; }

const RGB kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kYellow{255, 255, 0}, kWhite{255, 255, 255};

// One flat colour per cover means scaling into a tile cannot change the value read from the tile's
// interior. If encoding yields nothing the result is empty bytes, which the server would then hand
// out as the cover.
pf::Bytes solidPNG(const RGB& color) {
    pf::Ref<pf::GraphicsContext> context = pf::GraphicsContext::bitmapContext(64, 64);
    context->setFillColor(GXCreateColorRGBA(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, 1).get());
    context->fillRect(pf::Rect(0, 0, 64, 64));
    return context->makeImage()->pngData().value_or(pf::Bytes());
}

// A PNG decoded by gdk-pixbuf, read from the top-left corner.
class Decoded {
public:
    // The loader is closed before the pixbuf is taken, because closing is what finishes the
    // decoding. The pixbuf belongs to the loader, so a reference of our own is needed before the
    // loader is released. Data that yields no picture leaves the pointer null, which valid()
    // reports; check that before calling the size and pixel methods.
    explicit Decoded(const pf::Bytes& png) {
        GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
        gdk_pixbuf_loader_write(loader, png.data(), png.size(), nullptr);
        gdk_pixbuf_loader_close(loader, nullptr);
        if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader)) _pixbuf = GDK_PIXBUF(g_object_ref(pixbuf));
        g_object_unref(loader);
    }
    ~Decoded() {
        if (_pixbuf) g_object_unref(_pixbuf);
    }
    bool valid() const { return _pixbuf; }
    int width() const { return gdk_pixbuf_get_width(_pixbuf); }
    int height() const { return gdk_pixbuf_get_height(_pixbuf); }
    // Rows may be padded, so the row offset uses the rowstride, not width times channels. With
    // four channels and a rowstride of 2400, pixel (448, 152) starts at byte 152 * 2400 + 448 * 4
    // = 366592. A fourth channel, if there is one, is ignored.
    RGB at(int x, int y) const {
        const guchar* row = gdk_pixbuf_get_pixels(_pixbuf) + y * gdk_pixbuf_get_rowstride(_pixbuf);
        const guchar* p = row + x * gdk_pixbuf_get_n_channels(_pixbuf);
        return {p[0], p[1], p[2]};
    }

private:
    GdkPixbuf* _pixbuf = nullptr;
};

// Every kKRXImageRequestProcessedNotification, in order.
class Processed {
public:
    Processed() {
        // The block captures this object, so the token is kept and the destructor removes the
        // observer before the list goes away. No sender is given, so announcements for other
        // images would be collected too; tests that care compare the image id.
        _token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            kKRXImageRequestProcessedNotification, nullptr, nullptr,
            [this](pf::Notification* n) { posted.push_back(n->userInfo()); });
    }
    ~Processed() { pf::NotificationCenter::defaultCenter()->removeObserver(_token.get()); }
    std::vector<pf::Value> posted;

private:
    pf::Ref<pf::Object> _token;
};

class GXKRXDataCloudMerrowMixImageProxyTest : public testing::Test {
protected:
    GXKRXDataCloudMerrowMixImageProxyTest() {
        // A loopback address keeps store configuration requests on this machine.
        QVStoreConfiguration::setBagURL(pf::URL::URLWithString("https://127.0.0.1:9/bag"));
        // The image managers are shared by the whole process. Without the reset, pictures cached
        // by an earlier test could answer a request here.
        GXImageManager::_resetSharedManagersForTesting();
        // Registers the maker through which the general factory hands out this proxy for cloud
        // mixes. The destructor clears it again so that later tests in the process do not get
        // composing proxies.
        Proxy::install();
        cloud->connect();
        EXPECT_TRUE(vtest::runMainLoopUntil([&] { return cloud->status() == 2; }));
    }
    ~GXKRXDataCloudMerrowMixImageProxyTest() override {
        GXKRXDataImageProxy::setCloudMerrowMixImageProxyMaker(nullptr);
        QVStoreConfiguration::setBagURL(pf::URL());
    }

    // One artwork track per cover; a cover served nowhere is unavailable, an empty name has no
    // image id at all.
    pf::Ref<KRXDataCollection> mix(const std::vector<std::pair<std::string, std::optional<RGB>>>& covers) {
        // The three kinds of cover differ only here. A name with a colour gets an id, a URL and a
        // served file; a name without a colour gets an id and a URL that leads nowhere; an empty
        // name still adds a track, but with neither. Repeating a name gives two tracks with the
        // same id and URL.
        pf::Value tracks = pf::Value::array();
        for (const auto& [name, color] : covers) {
            auto track = pf::make<KRXDataItem>(pf::Ref<KRXDataClient>(cloud));
            if (!name.empty()) {
                track->setValueWithoutTransactionForProperty(pf::Value(artID(name)), kKRXDataPropertyArtworkIdentifier);
                track->setValueWithoutTransactionForProperty(pf::Value(art.url("/" + name + ".png")), kKRXDataPropertyArtworkURL);
                if (color) art.serve("/" + name + ".png", solidPNG(*color));
            }
            tracks.append(pf::Value(track));
        }
        auto made = pf::make<KRXDataCollection>(pf::Ref<KRXDataClient>(cloud));
        made->setValueWithoutTransactionForProperty(pf::Value(int64_t(16)), kKRXDataPropertyPlaylistKind);
        made->setValueWithoutTransactionForProperty(pf::Value(mixID), kKRXDataPropertyArtworkIdentifier);
        made->setValueWithoutTransactionForProperty(tracks, kKRXDataPropertyMerrowMixArtworkTracks);
        return made;
    }
    // Ids of this test's own: a cover still loading when a test ends is answered (as unavailable,
    // its server gone) on the main thread during the next one, and so is the mix it was for. Under
    // ids the tests shared, that late "no picture" was taken for the next test's mix.
    std::string artID(const std::string& name) const { return "art-" + name + "-" + testName; }
    // The fixture is constructed while its test is current, so the test info is available here.
    // This has to stay above mixID, which is built from it: members are initialised in the order
    // they are declared.
    const std::string testName = testing::UnitTest::GetInstance()->current_test_info()->name();
    const std::string mixID = "mix-" + testName;

    // Goes through the general factory, as a caller would. A null result means that the factory
    // chose some other kind of proxy, which is how the tests detect a collection that is not
    // composed.
    pf::Ref<Proxy> proxyFor(const pf::Ref<KRXDataCollection>& made) {
        return pf::dynamicCast<Proxy>(GXKRXDataImageProxy::imageProxyWithMediaObject(made));
    }

    vtest::TestRoot root;
    vtest::ArtServer art;
    pf::Ref<KRXLibraryDataClient> cloud = pf::make<KRXLibraryDataClient>("Cloud", 32, pf::make<KRXDataLibrary>());
};

}  // namespace

TEST_F(GXKRXDataCloudMerrowMixImageProxyTest, FourCoversMakeOnePictureOfFourTiles) {
    Processed processed;
    auto proxy = proxyFor(mix({{"1", kRed}, {"2", kGreen}, {"3", kBlue}, {"4", kYellow}}));
    ASSERT_TRUE(proxy) << "a cloud mix gets the composing proxy";
    EXPECT_FALSE(proxy->imageForImageSize(GXImageSizeMedium));
    EXPECT_FALSE(proxy->imageForImageSize(GXImageSizeMedium)) << "asked again while the covers load";
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return !processed.posted.empty(); }));
    EXPECT_EQ(proxy->compositionCount(), 1u);
    ASSERT_EQ(processed.posted.size(), 1u);
    EXPECT_EQ(processed.posted[0][kKRXImageKeyImageID].stringValue(), mixID);
    Decoded picture(processed.posted[0][kKRXImageKeyImageData].dataValue());
    ASSERT_TRUE(picture.valid());
    EXPECT_EQ(picture.width(), 600);
    EXPECT_EQ(picture.height(), 600);
    struct Probe {
        int x, y;
        RGB color;
    };
    // Tiles are filled left to right, then top to bottom. In the 600 by 600 picture, 152 and 448
    // lie equally far from the centre (152 + 448 = 600), so those four points fall one in each
    // tile. The point (300, 300) is in the gap between the tiles and (3, 3) in the outer margin,
    // both of which stay white.
    for (const Probe& p : {Probe{152, 152, kRed}, Probe{448, 152, kGreen}, Probe{152, 448, kBlue},
                           Probe{448, 448, kYellow}, Probe{300, 300, kWhite}, Probe{3, 3, kWhite}}) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        EXPECT_EQ(picture.at(p.x, p.y), p.color);
    }
    // The cache keeps it under the mix's id: the next request answers at once, composing nothing.
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return bool(proxy->imageForImageSize(GXImageSizeMedium)); }));
    EXPECT_EQ(proxy->compositionCount(), 1u);
    // Two requests were made before the covers arrived and more afterwards, yet the cover was
    // fetched a single time.
    EXPECT_EQ(art.requestsFor("/1.png"), 1u);
}

// A repeated cover counts once for loading but keeps both of its places. The track list is red,
// red, green, blue, yellow, so the first four entries fill the tiles and yellow is left out.
// Waiting for one announcement per track instead of per distinct cover would never finish here.
TEST_F(GXKRXDataCloudMerrowMixImageProxyTest, TwoTracksOfOneCoverStillMakeThePicture) {
    Processed processed;
    // The first two tracks share a cover that is not cached yet: it is fetched and announced once.
    auto proxy = proxyFor(mix({{"1", kRed}, {"1", kRed}, {"2", kGreen}, {"3", kBlue}, {"4", kYellow}}));
    ASSERT_TRUE(proxy);
    EXPECT_FALSE(proxy->imageForImageSize(GXImageSizeMedium));
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return !processed.posted.empty(); }));
    ASSERT_TRUE(processed.posted[0].containsKey(kKRXImageKeyImageData));
    EXPECT_EQ(proxy->compositionCount(), 1u);
    Decoded picture(processed.posted[0][kKRXImageKeyImageData].dataValue());
    ASSERT_TRUE(picture.valid());
    EXPECT_EQ(picture.at(152, 152), kRed);
    EXPECT_EQ(picture.at(448, 152), kRed);
    EXPECT_EQ(picture.at(152, 448), kGreen);
    EXPECT_EQ(picture.at(448, 448), kBlue);
}

TEST_F(GXKRXDataCloudMerrowMixImageProxyTest, TooFewArtworksGiveNoPicture) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::optional<RGB>>> covers;
        // True when the answer comes during the request itself: three tracks can never fill four
        // tiles, so nothing needs loading. With four tracks the shortage is only discovered after
        // the covers have been tried.
        bool atOnce;
    };
    const Case cases[] = {
        {"three tracks", {{"a1", kRed}, {"a2", kGreen}, {"a3", kBlue}}, true},
        {"four tracks, one cover unavailable", {{"b1", kRed}, {"b2", std::nullopt}, {"b3", kBlue}, {"b4", kYellow}}, false},
        {"four tracks, one without artwork", {{"c1", kRed}, {"", std::nullopt}, {"c3", kBlue}, {"c4", kYellow}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case uses the same mix id, so what the managers remember of the previous case has
        // to be dropped. The cover names differ per case because the server keeps what it was
        // given earlier in the test.
        GXImageManager::_resetSharedManagersForTesting();
        Processed processed;
        auto proxy = proxyFor(mix(c.covers));
        EXPECT_FALSE(proxy->imageForImageSize(GXImageSizeMedium));
        // Read before the main loop runs, so a count of 1 proves that the announcement was made
        // synchronously.
        EXPECT_EQ(processed.posted.size(), c.atOnce ? 1u : 0u);
        ASSERT_TRUE(vtest::runMainLoopUntil([&] { return !processed.posted.empty(); }));
        // Failure is announced as well, under the mix's id but without image data, so whoever
        // waits for the picture can stop waiting.
        EXPECT_FALSE(processed.posted[0].containsKey(kKRXImageKeyImageData));
        EXPECT_EQ(processed.posted[0][kKRXImageKeyImageID].stringValue(), mixID);
        EXPECT_EQ(proxy->compositionCount(), 0u);
    }
}

// Four of the five covers with ids can be loaded (1, 3, 4 and 6), which is enough for a picture.
// Places still go by position in the id list: the unavailable second cover leaves its tile white,
// and the green sixth cover does not move up to fill it.
TEST_F(GXKRXDataCloudMerrowMixImageProxyTest, OnlyTheFirstFourArtworksAreDrawnAndAMissingOneStaysWhite) {
    Processed processed;
    auto proxy = proxyFor(mix({{"1", kRed}, {"2", std::nullopt}, {"3", kBlue}, {"4", kYellow}, {"", std::nullopt},
                               {"6", kGreen}}));
    EXPECT_FALSE(proxy->imageForImageSize(GXImageSizeMedium));
    EXPECT_EQ(proxy->artworkImageIDs(), (std::vector<std::string>{artID("1"), artID("2"), artID("3"), artID("4"), artID("6")}))
        << "a track without an image id is left out, the others keep their order";
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return !processed.posted.empty(); }));
    Decoded picture(processed.posted[0][kKRXImageKeyImageData].dataValue());
    ASSERT_TRUE(picture.valid());
    EXPECT_EQ(picture.at(152, 152), kRed);
    EXPECT_EQ(picture.at(448, 152), kWhite) << "the second cover could not be had";
    EXPECT_EQ(picture.at(152, 448), kBlue);
    EXPECT_EQ(picture.at(448, 448), kYellow);
}

TEST_F(GXKRXDataCloudMerrowMixImageProxyTest, OtherSizesAndOtherCollectionsAreNotComposed) {
    Processed processed;
    auto proxy = proxyFor(mix({{"1", kRed}, {"2", kGreen}, {"3", kBlue}, {"4", kYellow}}));
    // Only the medium request is composed. Another size returns nothing, does not even gather the
    // artwork ids and announces nothing.
    EXPECT_FALSE(proxy->imageForImageSize(GXImageSizeSmall));
    EXPECT_TRUE(proxy->artworkImageIDs().empty());
    EXPECT_TRUE(processed.posted.empty());

    auto playlist = mix({{"1", kRed}});
    // Replaces the kind 16 that mix() had set, so this collection differs from a composed mix in
    // its kind, though it belongs to the same cloud client.
    playlist->setValueWithoutTransactionForProperty(pf::Value(int64_t(0)), kKRXDataPropertyPlaylistKind);
    EXPECT_FALSE(proxyFor(playlist)) << "a plain playlist keeps the plain proxy";
    auto shared = pf::make<KRXLibraryDataClient>("Shared", 2, pf::make<KRXDataLibrary>());
    auto sharedMix = pf::make<KRXDataCollection>(pf::Ref<KRXDataClient>(shared));
    sharedMix->setValueWithoutTransactionForProperty(pf::Value(int64_t(16)), kKRXDataPropertyPlaylistKind);
    EXPECT_FALSE(proxyFor(sharedMix)) << "only the cloud library's mixes are composed";
}

TEST_F(GXKRXDataCloudMerrowMixImageProxyTest, AMixTileShowsTheComposedPictureOnceItArrives) {
    auto made = mix({{"t1", kRed}, {"t2", kGreen}, {"t3", kBlue}, {"t4", kYellow}});
    auto tile = MerrowMixClusterView::clusterControlWithMerrowMix(made);
    tile->setMerrowMixName("Ada mix");
    tile->setMerrowMixBasedOnArtists("Ada, Bo and others");
    EXPECT_TRUE(tile->artworkRequestPending()) << "the default picture until the mix's arrives";
    // Remembered so that the later comparison proves the picture was replaced, not merely that the
    // tile has one.
    KRXImage* placeholder = tile->artworkControl()->image();
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return !tile->artworkRequestPending(); }));
    ASSERT_TRUE(tile->artworkControl()->image());
    EXPECT_NE(tile->artworkControl()->image(), placeholder);
    EXPECT_EQ(tile->artworkControl()->image()->pixelBounds().size, pf::Size(372, 372)) << "scaled to the tile";
    EXPECT_EQ(tile->accessibilityLabel(), GXAXJoinLabels("Ada mix", "MerrowBasedOnLabel", "Ada, Bo and others"));
    // A second tile of the same mix finds the picture in the cache at once.
    auto again = MerrowMixClusterView::clusterControlWithMerrowMix(made);
    // Checked without running the main loop in between, so the picture must have been available
    // while the tile was being made.
    EXPECT_FALSE(again->artworkRequestPending());
}
