/*
 * Checks how GXImageManager stores pictures and derives cropped and down-sampled variants from
 * them, how it loads profile pictures through a replaceable store, and how an icon is tinted while
 * drawn. The fixture's tests each build a manager over a folder of their own, feed it generated
 * pictures and then inspect sizes, single pixels, keys and files. Variants and profile pictures
 * arrive later than the call that asks for them, so the tests turn the main loop until a file or
 * notification shows up. The profile picture tests share process-wide state, the picture store
 * factory and the account service address, and put it back when done.
 */
#include "media/images/GXImageManager.h"
#include "media/images/GXImageNotifications.h"
#include "media/images/GXInitialImage.h"
#include "media/images/KRXImageTinting.h"
#include "platform/accounts/ProfilePictureStore.h"
#include "platform/accounts/SystemAccountStore.h"
#include "platform/foundation/JSON.h"
#include "platform/base/Error.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/ImageSource.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXLog.h"
#include "ui/core/foundation/FileManagerGXAdditions.h"

#include "tests/support/TestImages.h"
#include "tests/support/cloudphotos/FakeCloud.h"
#include "tests/support/net/MainLoopWait.h"
#include "tests/support/TestRoot.h"
#include "tests/ui/doubles/FakeSettingsFacade.h"
#include "tests/ui/doubles/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <vector>

namespace {

// Tests the condition before each pass, so one that already holds costs nothing. It gives up after
// 2000 passes of 0.005, about ten seconds if each waits its full time, and doesn't report which
// way it ended; callers must check the condition again.
void runUntil(const std::function<bool()>& done) {
    for (int pass = 0; pass < 2000 && !done(); ++pass) pf::RunLoop::main()->runOnce(0.005);
}

class GXImageVariantsTest : public ::testing::Test {
protected:
    // The name becomes a folder below the cache path, so tests that pass different names don't see
    // each other's files.
    pf::Ref<GXImageManager> privateManager(const std::string& name) {
        return GXImageManager::create(cachePath() + "/" + name, false, 50, GXImageManager::kNoCountLimit,
                                      1, 5, false);
    }
    // Stores the bytes under the id and waits for the file.
    void store(GXImageManager& manager, const std::string& id, const pf::Bytes& bytes) {
        pf::Ref<GXInitialImage> image = GXInitialImage::initialImageWithData(bytes);
        // A failed ASSERT ends just this helper. The calling test goes on with the failure
        // recorded.
        ASSERT_TRUE(image) << id;
        manager.writeImage(image, id, false);
        ASSERT_TRUE(manager.isImageWritten(id)) << id;
    }

    vtest::TestRoot root;
};

TEST_F(GXImageVariantsTest, TaggedPicturesAreStoredUprightAndOtherTypesInTheirOwn) {
    // Captures from here on, so that the count of log lines further down covers every write in
    // this test.
    LogCapture log({kKRXSystemLog});
    pf::Ref<GXImageManager> manager = privateManager("Types");
    pf::Bytes tagged = vtest::taggedJPEG(400, 300, 6, root.path());
    ASSERT_FALSE(tagged.empty()) << "exiftool is needed (scripts/install-deps)";

    pf::Ref<GXInitialImage> photo = GXInitialImage::initialImageWithData(tagged);
    ASSERT_TRUE(photo);
    // Orientation 6 means a quarter turn, so a file of 400 x 300 reports its upright size of 300 x
    // 400.
    EXPECT_EQ(photo->pixelBounds().size, (pf::Size{300, 400}));
    EXPECT_EQ(photo->orientation(), 6);
    EXPECT_TRUE(photo->sourceRequiresRotation());
    // No original bytes are offered for a picture that must be turned; written as they are, they
    // would carry the sideways pixels and the tag into the cache.
    EXPECT_FALSE(photo->rawData());
    manager->writeImage(photo, "photo", false);
    pf::Ref<pf::ImageSource> stored =
        pf::ImageSource::imageSourceWithContentsOfFile(*manager->cachedPathForImageID("photo"));
    ASSERT_TRUE(stored);
    // The stored pixels are already upright, so the tag must be back to 1. A leftover 6 would make
    // a reader turn them a second time.
    EXPECT_EQ(stored->orientation(), 1);
    EXPECT_EQ(stored->width(), 300);
    EXPECT_EQ(stored->height(), 400);

    const pf::Bytes png = vtest::markedPNG(20, 10);
    // Pictures that need no turning keep their own type, which shows in the file's extension.
    struct Case { const char* id; pf::Bytes bytes; const char* file; bool logged; } cases[] = {
        {"gif", vtest::redGIF(), "gif.gif", true},
        {"png", png, "png.png", false},
        {"upright", vtest::markedJPEG(40, 30), "upright.jpg", false},
    };
    for (const auto& c : cases) {
        pf::Ref<GXInitialImage> image = GXInitialImage::initialImageWithData(c.bytes);
        ASSERT_TRUE(image) << c.id;
        EXPECT_TRUE(image->rawData()) << c.id;
        manager->writeImage(image, c.id, false);
        // Equal bytes show that the data was stored as received and not encoded again.
        EXPECT_EQ(pf::readFile(manager->cachePath() + "/" + c.file), c.bytes) << c.id;
        EXPECT_FALSE(image->rawData()) << c.id;  // released once written
    }
    EXPECT_TRUE(log.contains(3, kKRXSystemLog, "Unexpected image type:  com.compuserve.gif"));
    // A single line for the whole test: the GIF is reported, while the PNG and both JPEGs pass
    // silently.
    EXPECT_EQ(log.linesOf(kKRXSystemLog).size(), 1u);

    // A bitmap drawn here has no type and is stored as JPEG.
    std::vector<uint32_t> pixels(16, 0xFF00FF00u);
    // The 16 values fill the 4 x 4 bitmap exactly, one opaque green value per pixel.
    manager->writeImage(KRXImage::imageWithCGImageRefPreserveAlpha(pf::Image::imageWithPixels(4, 4, pixels.data()), false),
                        "drawn", false);
    EXPECT_TRUE(pf::fileExists(manager->cachePath() + "/drawn.jpg"));
}

TEST_F(GXImageVariantsTest, CroppedVariantsAreCutFromThumbnailsAndStored) {
    pf::Ref<GXImageManager> manager = privateManager("Crops");
    store(*manager, "wide", vtest::markedJPEG(1000, 500));
    pf::Bytes tagged = vtest::taggedJPEG(400, 300, 6, root.path());
    ASSERT_FALSE(tagged.empty());
    // Stored upright as 300 x 400, which is the size the crop below starts from.
    store(*manager, "photo", tagged);

    // 1000 x 500 to 300 x 200: scale 0.4 gives a 400 x 200 thumbnail, cut at (50, 0), so the
    // corner mark (20 px, 8 px at that scale) falls outside; the stored 300 x 400 photo is cut
    // at (0, 100) from the full picture, below its top-right mark.
    struct Case { const char* id; pf::Size size; uint32_t topLeft, topRight; } cases[] = {
        {"wide", {300, 200}, vtest::kTestImageBody, vtest::kTestImageBody},
        {"photo", {300, 200}, vtest::kTestImageBody, vtest::kTestImageBody},
        {"wide", {500, 250}, vtest::kTestImageMark, vtest::kTestImageBody},
    };
    // The third case has the picture's own 2:1 shape: scale 0.5 gives 500 x 250 with nothing cut
    // off. The 20 px corner mark shrinks to 10 px and stays, so the pixel at (1, 1) is mark and
    // the one near the right edge is body.
    for (const auto& c : cases) {
        // With true the variant may be made from the stored picture; with false, as used further
        // down, just an existing variant is returned.
        pf::Ref<KRXImage> cropped = manager->imageNamedCroppedToSizeCreate(c.id, c.size, true);
        ASSERT_TRUE(cropped) << c.id;
        EXPECT_EQ(cropped->pixelBounds().size, c.size) << c.id;
        const pf::Image& bitmap = *cropped->image();
        // Samples lie one pixel in from the edge and are compared with a tolerance, since JPEG
        // doesn't keep exact values.
        EXPECT_TRUE(vtest::pixelNear(bitmap.pixelAt(1, 1), c.topLeft)) << c.id << " " << c.size.width;
        EXPECT_TRUE(vtest::pixelNear(bitmap.pixelAt(bitmap.width() - 2, 1), c.topRight)) << c.id;
        std::string key = GXImageManager::cachedCroppedImageKey(c.id, float(c.size.width), float(c.size.height));
        // The cropped image is returned before its file is written, so the file has to be waited
        // for.
        runUntil([&] { return manager->isImageWritten(key); });
        EXPECT_TRUE(manager->isImageWritten(key)) << key;
        // Making a variant is ruled out here, so a result proves that the stored one is found
        // under its key.
        EXPECT_TRUE(manager->imageNamedCroppedToSizeCreate(c.id, c.size, false)) << key;
    }

    // Larger than the picture both ways: the picture itself, not stored.
    pf::Ref<KRXImage> whole = manager->imageNamedCroppedToSizeCreate("wide", {2000, 1200}, true);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->pixelBounds().size, (pf::Size{1000, 500}));
    // Nothing can be waited for when a file must not appear. Twenty passes, up to about 0.1
    // second, give a stray write the chance to show.
    for (int i = 0; i < 20; ++i) pf::RunLoop::main()->runOnce(0.005);
    EXPECT_FALSE(manager->isImageAvailable(GXImageManager::cachedCroppedImageKey("wide", 2000, 1200)));
    // An unknown id yields null even when making a variant is allowed.
    EXPECT_FALSE(manager->imageNamedCroppedToSizeCreate("absent", {10, 10}, true));
    // The source is stored, but a 30 x 30 variant was never made and may not be made now.
    EXPECT_FALSE(manager->imageNamedCroppedToSizeCreate("wide", {30, 30}, false));
}

TEST_F(GXImageVariantsTest, DownSamplingFitsTheSizeAndKeepsPicturesUpright) {
    pf::Ref<GXImageManager> manager = privateManager("Down");
    store(*manager, "wide", vtest::markedJPEG(1000, 500));
    pf::Bytes tagged = vtest::taggedJPEG(400, 300, 6, root.path());
    ASSERT_FALSE(tagged.empty());
    // Kept in memory and not stored, so the later call for "photo" has to work from the image it
    // is handed.
    pf::Ref<KRXImage> photo = GXInitialImage::initialImageWithData(tagged);

    // With no image passed, the source is looked up by its id. Fitting 1000 x 500 into 300 x 300
    // is limited by the width: scale 0.3 gives 300 x 150.
    pf::Ref<KRXImage> byID = manager->downSampleImageNameScaledToSizeWriteToDisk(nullptr, "wide", {300, 300}, true);
    ASSERT_TRUE(byID);
    EXPECT_EQ(byID->pixelBounds().size, (pf::Size{300, 150}));
    // The key holds the size that was asked for, 300 x 300, not the resulting 300 x 150, so a
    // lookup needs no knowledge of the picture's shape.
    runUntil([&] { return manager->isImageWritten(GXImageManager::cachedResizedImageKey("wide", 300, 300)); });
    EXPECT_TRUE(manager->imageNamedScaledToSize("wide", {300, 300}));

    // The upright 300 x 400 picture is halved to 150 x 200.
    pf::Ref<KRXImage> turned =
        manager->downSampleImageNameScaledToSizeWriteToDiskOriginalRotate(photo, "photo", {150, 200}, false, false, true);
    ASSERT_TRUE(turned);
    EXPECT_EQ(turned->pixelBounds().size, (pf::Size{150, 200}));
    // The turn moves the top-left mark to the top right, where its 20 px become 10, columns 140 to
    // 149. Column 147 must therefore be mark and column 2 body; a picture left sideways would fail
    // one of them.
    EXPECT_TRUE(vtest::pixelNear(turned->image()->pixelAt(147, 2), vtest::kTestImageMark));
    EXPECT_TRUE(vtest::pixelNear(turned->image()->pixelAt(2, 2), vtest::kTestImageBody));

    // Already within the size: the source itself, stored under the id.
    pf::Ref<KRXImage> small = KRXImage::initWithData(vtest::markedJPEG(40, 30));
    EXPECT_EQ(manager->downSampleImageNameScaledToSizeWriteToDisk(small, "small", {100, 100}, true), small);
    // No variant was made, so the file appears under the plain id and not under a resized key.
    runUntil([&] { return manager->isImageWritten("small"); });
    EXPECT_TRUE(manager->isImageWritten("small"));
    // Neither an image nor a stored picture to start from, so the answer is null.
    EXPECT_FALSE(manager->downSampleImageNameScaledToSizeWriteToDisk(nullptr, "absent", {10, 10}, true));
}

// A picture store that records what it is asked and answers as told.
class RecordingPictureStore final : public pf::ProfilePictureStore {
public:
    struct Request { pf::FamilyMember member; double diameter; int style; };
    // Static because the factory makes the store out of the test's reach. The list is shared by
    // all instances and lives as long as the process.
    static std::vector<Request>& requests() { static std::vector<Request> list; return list; }
    // Guards the request list, which may be filled on another thread than the one that reads it.
    static std::mutex& lock() { static std::mutex m; return m; }
    // Selects the outcome of later fetches: true hands out a small grey picture, false an error.
    static bool& answers() { static bool value = true; return value; }

    void fetchProfilePictureForFamilyMember(const pf::FamilyMember& member, double diameter, int style,
                                            Completion completion) override {
        {
            // The lock is released before the completion runs, so the completion may take it or
            // fetch again without a deadlock.
            std::lock_guard guard(lock());
            requests().push_back({member, diameter, style});
        }
        std::vector<uint32_t> pixels(9, 0xFF808080u);
        // The completion runs exactly once and before fetch returns, with either a picture or an
        // error and null for the other.
        if (answers()) completion(pf::Image::imageWithPixels(3, 3, pixels.data()), nullptr);
        else completion(nullptr, pf::Error::withDescription("Test", 7, "no picture"));
    }

private:
    ~RecordingPictureStore() override = default;
    // The private destructor would keep pf::make from building the object, hence the friend
    // declaration.
    template <typename T, typename... Args> friend pf::Ref<T> pf::make(Args&&... args);
};

TEST_F(GXImageVariantsTest, ProfilePicturesAreAskedOfTheAccountsStore) {
    FakeSettingsFacade settings;
    LogCapture log({kKRXSystemLog});
    pf::Ref<GXImageManager> manager = privateManager("People");
    std::vector<std::string> updated, unavailable;
    auto* center = pf::NotificationCenter::defaultCenter().get();
    // Both blocks refer to local vectors, so the observers must be removed before the test
    // returns.
    auto t1 = center->addObserverForNameObjectQueueUsingBlock(GXImageUpdated, nullptr, nullptr, [&](pf::Notification* n) {
        updated.push_back(n->userInfo().objectForKey(GXImageIDKey).stringValue());
    });
    auto t2 = center->addObserverForNameObjectQueueUsingBlock(GXImageNotAvailable, nullptr, nullptr, [&](pf::Notification* n) {
        unavailable.push_back(n->object()->description());
    });
    // Takes a factory, not an instance. It must be set before the first load that should reach the
    // recording store.
    pf::ProfilePictureStore::setShared([] { return pf::make<RecordingPictureStore>(); });

    const std::string full = "x-zelto-identity-image:?firstName=A&lastName=B&email=a%40b.c&dsid=42";
    // The display height decides the diameter requested: 178 at 1080 and 118 at 720, as checked
    // below.
    settings.displayHeight = "1080";
    std::optional<std::string> id = manager->writeImageFromURLHeaderFields(pf::URL::URLWithString(full), pf::Value());
    runUntil([&] { return updated.size() == 1; });
    ASSERT_EQ(updated.size(), 1u);
    EXPECT_EQ(updated[0], *id);
    // The update is announced separately from the file, and the folder can't be listed before the
    // file exists.
    runUntil([&] { return manager->isImageWritten(*id); });
    // The id holds an e-mail: its file is named by a digest.
    EXPECT_EQ(pf::contentsOfDirectory(manager->cachePath())->at(0).find("a@b.c"), std::string::npos);
    EXPECT_EQ(pf::contentsOfDirectory(manager->cachePath())->at(0).front(), '#');

    settings.displayHeight = "720";
    RecordingPictureStore::answers() = false;
    // Lets the first load finish before the next one starts under the new height and answer.
    runUntil([&] { return manager->loadJobCount() == 0; });
    // Without a query the member has no fields: the account identifier arrives empty and the
    // person ID as 0, and the store is still asked.
    manager->writeImageFromURLHeaderFields(pf::URL::URLWithString("x-zelto-identity-image:"), pf::Value());
    runUntil([&] { return unavailable.size() == 1; });
    ASSERT_EQ(unavailable.size(), 1u);
    EXPECT_TRUE(log.contains(3, kKRXSystemLog, "GXZeltoIDImageLoadJob failed: " +
                                                   pf::Error::withDescription("Test", 7, "no picture")->description()));
    {
        // Held while the list is read, as the store does when it adds to it.
        std::lock_guard guard(RecordingPictureStore::lock());
        auto& requests = RecordingPictureStore::requests();
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[0].member.firstName, "A");
        EXPECT_EQ(requests[0].member.lastName, "B");
        // The escaped %40 of the address has been decoded to @ by the time the store sees it.
        EXPECT_EQ(requests[0].member.accountIdentifier, "a@b.c");
        EXPECT_EQ(requests[0].member.personID, 42);
        EXPECT_EQ(requests[0].diameter, 178);
        EXPECT_EQ(requests[0].style, 0);
        EXPECT_EQ(requests[1].member.accountIdentifier, "");
        EXPECT_EQ(requests[1].member.personID, 0);
        EXPECT_EQ(requests[1].diameter, 118);
    }

    // A store that cannot be made.
    pf::ProfilePictureStore::setShared([] { return pf::Ref<pf::ProfilePictureStore>(); });
    runUntil([&] { return manager->loadJobCount() == 0; });
    // With no store to ask, the request must still end in a notice, or whoever waits for the
    // picture would never hear back.
    manager->writeImageFromURLHeaderFields(pf::URL::URLWithString("x-zelto-identity-image:?dsid=9"), pf::Value());
    runUntil([&] { return unavailable.size() == 2; });
    EXPECT_EQ(unavailable.size(), 2u);
    // Takes the recording factory away; the next test depends on the regular store being asked.
    pf::ProfilePictureStore::setShared(nullptr);
    center->removeObserver(t1.get());
    center->removeObserver(t2.get());
}

TEST_F(GXImageVariantsTest, TheBoxsPictureStoreAsksTheAccountService) {
    FakeSettingsFacade settings;
    settings.displayHeight = "1080";
    // The service knows a picture for one account, so any other address gets the answer for a
    // missing one.
    vtest::FakeCloud cloud(pf::Value::dictionary(
        {{"account", pf::Value::dictionary({{"pictures", pf::Value::dictionary({{"a@b.c", "face.png"}})}})}}));
    ASSERT_TRUE(cloud.isRunning());
    cloud.writeFile("face.png", vtest::markedPNG(400, 300));
    pf::SystemAccountStore::sharedInstance()->setServiceURL(cloud.url(""));
    // Clears the service address on every way out, early returns from ASSERT included. Declared
    // after the cloud, it is destroyed first, so the address is gone before the server is.
    struct ServiceBack {
        ~ServiceBack() { pf::SystemAccountStore::sharedInstance()->setServiceURL(""); }
    } back;
    pf::Ref<GXImageManager> manager = privateManager("Faces");
    std::vector<pf::Value> updated;
    std::vector<std::string> unavailable;
    auto* center = pf::NotificationCenter::defaultCenter().get();
    auto t1 = center->addObserverForNameObjectQueueUsingBlock(GXImageUpdated, nullptr, nullptr,
                                                              [&](pf::Notification* n) { updated.push_back(n->userInfo()); });
    auto t2 = center->addObserverForNameObjectQueueUsingBlock(GXImageNotAvailable, nullptr, nullptr, [&](pf::Notification* n) {
        unavailable.push_back(n->userInfo().objectForKey(GXImageIDKey).stringValue());
    });

    // A member the service has a picture of gets it, fitted to the diameter.
    std::optional<std::string> id = manager->writeImageFromURLHeaderFields(
        pf::URL::URLWithString("x-zelto-identity-image:?firstName=A&lastName=B&email=a%40b.c&dsid=42"), pf::Value());
    // Waits for either outcome, so that a failed load is seen at once and not after the time
    // limit.
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return !updated.empty() || !unavailable.empty(); }));
    ASSERT_EQ(updated.size(), 1u);
    EXPECT_EQ(updated[0].objectForKey(GXImageIDKey).stringValue(), *id);
    // The update carries the picture itself next to its identifier.
    pf::Ref<KRXImage> picture = updated[0].objectForKey(GXImageKey).objectValueAs<KRXImage>();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pixelBounds().size.width, 178);
    // 400 x 300 fitted to a width of 178 gives 178 * 300 / 400 = 133.5, rounded up to 134.
    EXPECT_EQ(picture->pixelBounds().size.height, 134);
    std::vector<vtest::FakeCloud::Request> asked = cloud.requestsEndingWith("/account/picture");
    // One load must cause one request, whose JSON body is then compared with the fields of the URL
    // and the computed diameter.
    ASSERT_EQ(asked.size(), 1u);
    std::optional<pf::Value> body = pf::JSONObjectWithData(pf::Bytes(asked[0].body.begin(), asked[0].body.end()));
    ASSERT_TRUE(body);
    EXPECT_EQ((*body)["accountIdentifier"].stringValue(), "a@b.c");
    EXPECT_EQ((*body)["personID"].stringValue(), "42");
    EXPECT_EQ((*body)["diameter"].doubleValue(), 178);

    // One it has none of is told there is no picture.
    std::optional<std::string> other = manager->writeImageFromURLHeaderFields(
        pf::URL::URLWithString("x-zelto-identity-image:?email=nobody%40b.c"), pf::Value());
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return !unavailable.empty(); }));
    // Holds the second identifier and nothing else, which also shows that the first load didn't
    // report a failure.
    EXPECT_EQ(unavailable, std::vector<std::string>{*other});
    EXPECT_EQ(updated.size(), 1u);
    center->removeObserver(t1.get());
    center->removeObserver(t2.get());
}

}  // namespace

namespace {

// White times red, 0xFFFFFFFF by (1, 0, 0, 1), gives 0xFFFF0000. The transparent pixel must stay
// 0, which tells multiplying the icon apart from filling the rectangle with the tint.
TEST(KRXImageTinting, MultipliesOpaquePixelsAndLeavesTransparentOnes) {
    // Left pixel opaque white, right pixel transparent.
    const uint32_t pixels[] = {0xFFFFFFFFu, 0x00000000u};
    // Alpha has to be preserved here, or the right pixel would lose the transparency the test is
    // about.
    pf::Ref<KRXImage> icon = KRXImage::imageWithCGImageRefPreserveAlpha(pf::Image::imageWithPixels(2, 1, pixels), true);
    struct Case { const char* label; pf::Ref<PFColor> tint; uint32_t left; } cases[] = {
        {"red", PFColor::colorWithRGBA(1, 0, 0, 1), 0xFFFF0000u},
        {"none", nullptr, 0xFFFFFFFFu},
    };
    for (const auto& c : cases) {
        // A fresh context for each case, so no colour carries over from the one before.
        pf::Ref<pf::GraphicsContext> context = pf::GraphicsContext::bitmapContext(2, 1);
        // A null tint is allowed and draws the icon in its own colours.
        drawTintedImageInContextRectTintColor(*icon, *context, pf::Rect(0, 0, 2, 1), c.tint.get());
        pf::Ref<pf::Image> drawn = context->makeImage();
        EXPECT_EQ(drawn->pixelAt(0, 0), c.left) << c.label;
        EXPECT_EQ(drawn->pixelAt(1, 0), 0u) << c.label;
    }
}

}  // namespace
