/*
 * Checks which control a photo factory makes for a datum and a requester, what that control shows
 * and how tall it is, and then how a cork board lays out its texture. Helpers build collections of
 * photos and videos in memory, and the tests read the finished controls back through their
 * getters. The factory fixture loads the shipped strings before it makes its factory, because
 * counts are compared as English text. The height and cork board tests run in the UI harness
 * instead, where the screen size or the texture file has to be in place before a control is
 * measured or laid out.
 */
#include "photos/GXPhotoControlFactory.h"

#include "media/images/GXImageProxy.h"
#include "media/model/GXMediaCollectionType.h"
#include "media/model/GXMediaType.h"
#include "media/model/GXPhotoMediaAsset.h"
#include "media/model/GXPhotoMediaCollection.h"
#include "media/model/GXStreamingPhotoCollection.h"
#include "photos/GXPhotoBrowserCorkBoardControl.h"
#include "photos/GXPhotoCollectionDataSource.h"
#include "platform/foundation/FileSystem.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/PFLayer.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXImage.h"
#include "tests/photos/ShippedStrings.h"
#include "tests/support/TestImages.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXMenuController.h"
#include "ui/controls/GXAsyncImageControl.h"
#include "ui/controls/GXCyclerControl.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXPosterControl.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/core/window/GXScreen.h"
#include "ui/lists/GXGridControl.h"
#include "ui/lists/GXGridView.h"
#include "ui/lists/GXListControl.h"
#include "ui/lists/GXMediaShelfView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/widgets/KRXResourceImageProxy.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// A photo-library video: the same asset kind, of the movie type.
class Video final : public GXPhotoMediaAsset {
public:
    // The type alone makes this asset a video: photoAssets below filters by it, and the play badge
    // tests rely on it.
    pf::Ref<GXMediaType> mediaType() const override { return GXMediaType::movie(); }
};

// A photo of a face album: it answers one face rectangle and records what was cut from it.
class FacePhoto final : public GXPhotoMediaAsset {
public:
    pf::Rect faceRectForFaceCollectionID(const std::string& id) const override {
        // The ID is kept so that a test can see which one the factory asked with. It has to be the
        // collection's ID, which is "7" for collections built here.
        askedFace = id;
        return {10, 20, 30, 40};
    }
    pf::IRef<GXImageProxy> subImageProxyWithRect(const pf::Rect& rect) const override {
        // The whole picture is handed back whatever the rectangle; tests compare the recorded
        // rectangle and not pixels.
        cut = rect;
        return imageProxy();
    }
    // Both overrides are const, so what they record has to be mutable.
    mutable std::string askedFace;
    mutable pf::Rect cut;
};

// A collection whose photoAssets leave its videos out, as the library's collections do.
class MixedCollection final : public GXPhotoMediaCollection {
public:
    MixedCollection() : GXPhotoMediaCollection(pf::Value::dictionary()) {}
    // mediaAssets() still holds the videos: for 3 photos and 2 videos it has 5 entries while this
    // returns 3. That difference lets a test tell a count of the media from a count of the photos.
    std::vector<pf::IRef<GXMediaAsset>> photoAssets() const override {
        std::vector<pf::IRef<GXMediaAsset>> photos;
        for (auto& asset : mediaAssets())
            if (!asset->mediaType()->isKindOfMediaType(GXMediaType::movie().get())) photos.push_back(asset);
        return photos;
    }
};

pf::Ref<GXPhotoMediaAsset> photo(const std::string& id) {
    auto asset = pf::make<GXPhotoMediaAsset>();
    asset->setArtID(id);
    asset->setTitle("Photo " + id);
    return asset;
}

// Photos come first as p0, p1 and so on, followed by the videos as v0, v1. A photo's number is
// therefore also its index, which the key photo test uses. Name and ID are the same for each
// collection made here, and tests compare against "Holidays" and "7".
pf::Ref<MixedCollection> collection(int photos, int videos, pf::Ref<GXMediaCollectionType> type = GXMediaCollectionType::pixendraAlbum()) {
    auto made = pf::make<MixedCollection>();
    std::vector<pf::IRef<GXMediaAsset>> assets;
    for (int i = 0; i < photos; ++i) assets.emplace_back(photo("p" + std::to_string(i)));
    for (int i = 0; i < videos; ++i) {
        auto video = pf::make<Video>();
        video->setArtID("v" + std::to_string(i));
        assets.emplace_back(video);
    }
    made->setMediaAssets(std::move(assets));
    made->setCollectionType(std::move(type));
    made->setCollectionName("Holidays");
    made->setCollectionID("7");
    return made;
}

pf::Value value(const pf::Ref<pf::Object>& object) { return pf::Value(object); }

// A dash stands both for a control that is no poster and for a poster without a subtitle, so a
// missing subtitle cannot be mistaken for an empty one.
std::string subtitleOf(GXControl* control) {
    auto* poster = dynamic_cast<GXPosterControl*>(control);
    return poster && poster->subtitle() ? poster->subtitle()->string() : "-";
}

// A factory whose cyclers' items are counted: it shows which factory a provider cycler was given.
class CountingFactory final : public GXPhotoControlFactory {
public:
    // The base class answers with a factory that is no CountingFactory. Without this override the
    // items of a provider cycler would be made elsewhere and the count would stay at 0.
    pf::Ref<GXPhotoControlFactory> newStandardFactory() const override { return pf::make<CountingFactory>(); }
    pf::Ref<GXControl> controlForData(const pf::Value& datum, GXControl* current, GXControl* requester) override {
        // Counted before the base class is asked, so a request that yields no control counts as
        // well.
        ++made;
        return GXPhotoControlFactory::controlForData(datum, current, requester);
    }
    // Shared by every instance, because the cycler's items come from a second factory made by
    // newStandardFactory and not from the one the test holds. A test has to set it to 0 before it
    // counts.
    static inline int made = 0;
};

class GXPhotoControlFactoryTest : public ShippedStringsTest {
protected:
    void SetUp() override {
        // The strings come first: tests expect finished texts such as "3 Photos, 2 Videos", which
        // need the shipped string table.
        loadShippedStrings();
        factory = GXPhotoControlFactory::make();
    }
    // A cycler over the collection, as the grid's factory makes it.
    pf::Ref<GXCyclerControl> cyclerOver(const pf::Ref<GXPhotoMediaCollection>& shown, pf::Value metadata = {}) {
        // For a cycler's item the factory takes the title and count from the cycler's object and
        // the look from its metadata, so both are set before the cycler is used as a requester. By
        // default the metadata is a null value, which leaves the poster's look to the factory.
        auto cycler = pf::make<GXCyclerControl>();
        cycler->setObject(value(shown));
        cycler->setSubcontrolMetaData(std::move(metadata));
        return cycler;
    }
    pf::Ref<GXPhotoControlFactory> factory;
};

}  // namespace

TEST_F(GXPhotoControlFactoryTest, TheCountUnderATitleNamesPhotosAndVideos) {
    struct Case {
        int photos, videos;
        std::optional<std::string> text;
    };
    // Photos and videos choose singular or plural independently, as in "1 Photo, 2 Videos", and a
    // part that counts zero is left out together with its comma. With neither there is no text at
    // all, which is different from an empty string.
    const std::vector<Case> cases = {
        {0, 0, std::nullopt},        {1, 0, "1 Photo"},          {5, 0, "5 Photos"},
        {0, 1, "1 Video"},           {1, 1, "1 Photo, 1 Video"}, {4, 1, "4 Photos, 1 Video"},
        {0, 2, "2 Videos"},          {1, 2, "1 Photo, 2 Videos"}, {3, 2, "3 Photos, 2 Videos"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.photos) + " photos, " + std::to_string(c.videos) + " videos");
        EXPECT_EQ(c.text, GXPhotoControlFactory::_subtitleForCollection(*collection(c.photos, c.videos)));
    }
}

TEST_F(GXPhotoControlFactoryTest, TheRequesterChoosesTheKindOfControl) {
    auto album = collection(3, 2);
    const pf::Value aPhoto = value(photo("a"));
    auto video = pf::make<Video>();
    const pf::Value aVideo = value(video);
    auto shelf = pf::make<GXMediaShelfView>();
    auto menu = pf::make<GXMenuController>();
    auto cycler = cyclerOver(album);
    using Check = std::function<bool(GXControl*)>;
    // Builds a check from a typed null pointer. Only the pointer's type is used, to name the class
    // for the dynamic_cast; the pointer itself is never followed. A null control fails such a
    // check, so a row expecting a class also expects that something was made.
    auto is = [](auto* sample) -> Check {
        using T = std::remove_pointer_t<decltype(sample)>;
        return [](GXControl* c) { return dynamic_cast<T*>(c) != nullptr; };
    };
    const Check none = [](GXControl* c) { return c == nullptr; };
    struct Case {
        const char* what;
        pf::Ref<GXControl> requester;
        pf::Value datum;
        Check expected;
    };
    // The same datum gives different results by requester: a photo becomes an image in a grid, a
    // poster in a cycler or a shelf, and nothing in a list. The rows that expect none matter as
    // much as the others, since they pin down which pairs the factory refuses.
    const std::vector<Case> cases = {
        {"list row of a collection", GXListControl::listControl(), value(album), is((GXMenuItem*)nullptr)},
        {"list row of a photo", GXListControl::listControl(), aPhoto, none},
        {"grid cell of a photo", GXGridControl::gridControl(), aPhoto, is((GXAsyncImageControl*)nullptr)},
        {"grid view cell of a video", pf::make<GXGridView>(), aVideo, is((GXAsyncImageControl*)nullptr)},
        {"grid cell of a collection", GXGridControl::gridControl(), value(album), is((GXCyclerControl*)nullptr)},
        {"grid cell of something else", GXGridControl::gridControl(), pf::Value("text"), none},
        {"cycler item", cycler, aPhoto, is((GXPosterControl*)nullptr)},
        {"cycler item of something else", cycler, value(album), none},
        {"preview", menu, value(album), [](GXControl* c) { return c != nullptr; }},
        {"preview of a photo", menu, aPhoto, none},
        {"shelf poster", shelf, aPhoto, is((GXPosterControl*)nullptr)},
        {"shelf of a collection", shelf, value(album), none},
        {"another requester", GXControl::control(), aPhoto, none},
        {"no requester", nullptr, aPhoto, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // No current control is offered for reuse, so each row sees a freshly made one.
        pf::Ref<GXControl> made = factory->controlForData(c.datum, nullptr, c.requester.get());
        EXPECT_TRUE(c.expected(made.get()));
        // A made control carries either its datum or, for a cycler's item, the collection the
        // cycler shows. The preview made for a menu is left out of this check, and so are the rows
        // that make nothing.
        if (made && c.requester && !dynamic_cast<GXMenuController*>(c.requester.get())) {
            EXPECT_TRUE(made->object() == c.datum || made->object() == value(album));
        }
    }
}

TEST_F(GXPhotoControlFactoryTest, AListRowCountsTheCollectionsMedia) {
    auto list = GXListControl::listControl();
    auto empty = factory->controlForData(value(collection(0, 0)), nullptr, list.get());
    auto* emptyRow = dynamic_cast<GXMenuItem*>(empty.get());
    ASSERT_NE(emptyRow, nullptr);
    // An empty collection shows no count at all, not "(0)".
    EXPECT_EQ("", emptyRow->rightJustifiedText());
    // Ten photos and two videos give "(12)": the row counts the media, not just the photos. The
    // key asset p4 is one of the ten, so the row has a picture to show.
    auto full = collection(10, 2);
    full->setKeyAssetID("p4");
    auto row = factory->controlForData(value(full), nullptr, list.get());
    auto* fullRow = dynamic_cast<GXMenuItem*>(row.get());
    ASSERT_NE(fullRow, nullptr);
    EXPECT_EQ("(12)", fullRow->rightJustifiedText());
    EXPECT_EQ("Holidays", fullRow->text());
    EXPECT_TRUE(bool(fullRow->imageProxy()));
    // Light rows go without the key photo.
    factory->setUseMinimumImages(true);
    // Same collection and same requester as before, so the setting is the one thing that can take
    // the picture away.
    auto light = factory->controlForData(value(full), nullptr, list.get());
    EXPECT_FALSE(bool(static_cast<GXMenuItem*>(light.get())->imageProxy()));
}

TEST_F(GXPhotoControlFactoryTest, AVideoWearsThePlayBadgeUntilTheCellShowsAPhoto) {
    auto grid = GXGridControl::gridControl();
    auto cell = factory->controlForData(value(pf::make<Video>()), nullptr, grid.get());
    auto* image = dynamic_cast<GXAsyncImageControl*>(cell.get());
    ASSERT_NE(image, nullptr);
    auto* badge = dynamic_cast<GXImageControl*>(image->badgeAtPosition(GXAsyncImageControl::BadgeCenter));
    ASSERT_NE(badge, nullptr);
    auto* icon = dynamic_cast<KRXResourceImageProxy*>(badge->imageProxy().get());
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ("PlayIndicator", icon->imageName());
    // The same control is decorated a second time, as happens when a cell is reused. The badge has
    // to be taken off for a photo and not merely left unset, or a reused cell would still mark it
    // as a video.
    GXPhotoControlFactory::_decorateControlWithPlayIconForMediaObject(image, value(photo("b")));
    EXPECT_EQ(nullptr, image->badgeAtPosition(GXAsyncImageControl::BadgeCenter));
    EXPECT_TRUE(image->acceptsFocus());

    // A poster the same way; a video collection counts as a video.
    auto poster = GXPosterControl::control();
    auto videos = collection(0, 2, GXMediaCollectionType::video());
    // Here the datum is a collection and not an asset. Two videos in a collection of the video
    // type bring the badge, and an album of two photos then removes it from the same poster.
    GXPhotoControlFactory::_decorateControlWithPlayIconForMediaObject(poster.get(), value(videos));
    EXPECT_NE(nullptr, poster->badgeAtPosition(0));
    GXPhotoControlFactory::_decorateControlWithPlayIconForMediaObject(poster.get(), value(collection(2, 0)));
    EXPECT_EQ(nullptr, poster->badgeAtPosition(0));
}

TEST_F(GXPhotoControlFactoryTest, CyclerItemsArePostersOfTheCollectionsKind) {
    auto album = collection(3, 2);
    // The keys are spelled like the poster's setters. Each value is read back below through the
    // matching getter, and the numbers differ from one another so that a mix-up between two keys
    // would show.
    auto metadata = pf::Value::dictionary(
        {{"setAlwaysShowTitles", true}, {"setReflectionAmount", 0.25}, {"setReflectionBaseline", 0.5}, {"setTitleWidthScale", 1.5}});
    auto cycler = cyclerOver(album, metadata);
    // The datum is a video without a title. The title and the subtitle expected below therefore
    // come from the album the cycler shows, while the play badge comes from the datum.
    auto made = factory->controlForData(value(pf::make<Video>()), nullptr, cycler.get());
    auto* poster = dynamic_cast<GXPosterControl*>(made.get());
    ASSERT_NE(poster, nullptr);
    EXPECT_EQ("Holidays", poster->title()->string());
    EXPECT_EQ("3 Photos, 2 Videos", subtitleOf(poster));
    EXPECT_TRUE(poster->alwaysShowTitles());
    EXPECT_DOUBLE_EQ(0.25, poster->reflectionAmount());
    EXPECT_DOUBLE_EQ(0.5, poster->reflectionBaseline());
    EXPECT_DOUBLE_EQ(1.5, poster->titleWidthScale());
    EXPECT_FLOAT_EQ(1.0f, poster->cropAspectRatio());
    EXPECT_NE(nullptr, poster->badgeAtPosition(0));
    // The poster's object is the whole album, not the video it pictures, so code that reads the
    // object gets the collection.
    EXPECT_TRUE(poster->object() == value(album));

    // The poster shown is reused for the next photo: new picture, no badge.
    auto next = photo("n");
    // The earlier poster goes in as the current control and the very same object has to come back.
    // Its picture and badge must then follow the new photo, as nothing else clears what the video
    // left there.
    auto reused = factory->controlForData(value(next), poster, cycler.get());
    EXPECT_EQ(poster, reused.get());
    EXPECT_EQ(nullptr, poster->badgeAtPosition(0));
    ASSERT_TRUE(bool(poster->imageProxy()));
    EXPECT_EQ(next.get(), poster->imageProxy()->object().get());

    // A face album shows the face, without a count.
    auto faces = collection(2, 0, GXMediaCollectionType::pixendraFaces());
    auto face = pf::make<FacePhoto>();
    auto faceCycler = cyclerOver(faces);
    auto facePoster = factory->controlForData(value(face), nullptr, faceCycler.get());
    auto* facesPoster = dynamic_cast<GXPosterControl*>(facePoster.get());
    ASSERT_NE(facesPoster, nullptr);
    // The path of a face tile: the album's ID goes to the photo, the photo answers a rectangle,
    // and exactly that rectangle is cut out of its picture.
    EXPECT_EQ("7", face->askedFace);
    EXPECT_EQ((pf::Rect{10, 20, 30, 40}), face->cut);
    EXPECT_EQ("-", subtitleOf(facesPoster));
    // This cycler was given no metadata, so these are values the factory settles on itself, unlike
    // the 0.25 and 0.5 that were passed in above.
    EXPECT_DOUBLE_EQ(0.001, facesPoster->reflectionAmount());
    EXPECT_DOUBLE_EQ(0.14, facesPoster->reflectionBaseline());
    EXPECT_EQ(8u, facesPoster->imageSize());
    EXPECT_FALSE(facesPoster->alwaysShowTitles());

    // Folders get no tile.
    auto folderCycler = cyclerOver(collection(2, 0, GXMediaCollectionType::pixendraFolder()));
    EXPECT_EQ(nullptr, factory->controlForData(value(photo("f")), nullptr, folderCycler.get()));
}

TEST_F(GXPhotoControlFactoryTest, ACollectionCellCyclesFromItsKeyPhoto) {
    // The collection of no computer: a provider of its photos, starting at the key photo.
    auto album = collection(4, 0);
    album->setKeyAssetID("p2");
    auto grid = GXGridControl::gridControl();
    auto cell = factory->controlForData(value(album), nullptr, grid.get());
    auto* cycler = dynamic_cast<GXCyclerControl*>(cell.get());
    ASSERT_NE(cycler, nullptr);
    // Photos are numbered from p0, so the key photo p2 sits at index 2.
    EXPECT_EQ(2, cycler->startIndex());
    EXPECT_TRUE(cycler->acceptsFocus());
    EXPECT_TRUE(cycler->subcontrolMetadata()["setAlwaysShowTitles"].boolValue());
    // A collection held in memory has no data source stored on its cycler; the shared library
    // further down does, under the same key.
    EXPECT_TRUE(cycler->valueForKey("GXPhotoCollectionDataSource").isNull());
    // A key photo that is not among the photos leaves the start alone.
    album->setKeyAssetID("elsewhere");
    // The cycler is asked for directly, without a grid as requester. An unknown key ID falls back
    // to index 0, the first photo.
    EXPECT_EQ(0, factory->_cyclerForData(value(album))->startIndex());

    // A computer's shared photo library: the collection's data source feeds the cycler.
    auto client = pf::make<KRXDataClient>("library", kKRXDataClientTypePhotoApp);
    auto shared = pf::make<GXStreamingPhotoCollection>(pf::make<KRXDataCollection>(client), client);
    auto sharedCycler = factory->_cyclerForData(value(shared));
    ASSERT_NE(sharedCycler, nullptr);
    pf::Ref<pf::Object> source = sharedCycler->valueForKey("GXPhotoCollectionDataSource").objectValue();
    EXPECT_NE(nullptr, dynamic_cast<GXPhotoCollectionDataSource*>(source.get()));
}

TEST_F(GXPhotoControlFactoryTest, AFactoryOfASubclassMakesItsCyclersItemsWithTheSubclass) {
    pf::Ref<GXPhotoControlFactory> counting = pf::make<CountingFactory>();
    EXPECT_NE(nullptr, dynamic_cast<CountingFactory*>(counting->newStandardFactory().get()));
    EXPECT_EQ(nullptr, dynamic_cast<CountingFactory*>(factory->newStandardFactory().get()));
    CountingFactory::made = 0;
    // The control handed to the grid is a cycler whose items are made later, by a factory it was
    // given. One cycle() needs one item, so the count goes from 0 to 1 if that factory is a
    // CountingFactory and stays at 0 otherwise.
    auto cycler = counting->_cyclerForData(value(collection(3, 0)));
    ASSERT_NE(cycler, nullptr);
    cycler->cycle();
    EXPECT_EQ(1, CountingFactory::made);
    EXPECT_NE(nullptr, dynamic_cast<GXPosterControl*>(cycler->shownControl()));

    // The installed maker is what the screen saver's archiver reaches.
    GXInstallStandardPhotoControlFactory();
    auto standard = GXPhotoControlFactory::standardFactory();
    EXPECT_NE(nullptr, dynamic_cast<GXPhotoControlFactory*>(standard.get()));
    // The maker is held by the class and not by an instance, so removing it both checks the null
    // answer and keeps it from reaching later tests.
    GXPhotoControlFactory::setMaker(nullptr);
    EXPECT_EQ(nullptr, GXPhotoControlFactory::standardFactory());
}

namespace {

class GXPhotoControlFactoryHeights : public vtest::UIHarnessTest, public testing::WithParamInterface<int> {
protected:
    // The width follows from the line count at 16:9: 720 lines give 1280 and 1080 give 1920. The
    // size is set here, before the test first calls ui().
    void SetUp() override { useSize(GetParam() * 16 / 9, GetParam()); }
};

}  // namespace

TEST_P(GXPhotoControlFactoryHeights, HeightsFollowTheRequesterAndTheScreen) {
    ui();
    // Dividing by 720.0 keeps the fraction: 1080 lines give 1.5, where whole numbers would give 1.
    const double scale = GetParam() / 720.0;
    auto factory = GXPhotoControlFactory::make();
    auto grid = GXGridControl::gridControl();
    auto list = GXListControl::listControl();
    struct Case {
        const char* what;
        pf::Ref<GXControl> requester;
        pf::Value datum;
        double height;
    };
    // At 1080 lines an album tile is 259 * 1.5 = 388.5 high and a photo 146 * 1.5 = 219. The list
    // row is not scaled here because the theme supplies its height. A grid view gets 0 although
    // the factory does make cells for it, so a height of 0 does not mean that there is no control.
    const std::vector<Case> cases = {
        {"faces tile", grid, value(collection(1, 0, GXMediaCollectionType::pixendraFaces())), 202 * scale},
        {"album tile", grid, value(collection(1, 0)), 259 * scale},
        {"event tile", grid, value(collection(1, 0, GXMediaCollectionType::pixendraEvent())), 259 * scale},
        {"photo", grid, value(photo("a")), 146 * scale},
        {"shelf", pf::make<GXMediaShelfView>(), value(photo("a")), 252 * scale},
        {"list row", list, value(collection(1, 0)), GXThemeInfo::sharedTheme()->textImageRowHeight()},
        {"another requester", GXControl::control(), value(photo("a")), 0},
        {"grid view", pf::make<GXGridView>(), value(photo("a")), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FLOAT_EQ(float(c.height), factory->heightForControlForData(c.datum, c.requester.get()));
    }
    factory->setUseMinimumImages(true);
    EXPECT_FLOAT_EQ(GXThemeInfo::sharedTheme()->textImageNoThumbnailRowHeight(),
                    factory->heightForControlForData(value(collection(1, 0)), list.get()));
}

INSTANTIATE_TEST_SUITE_P(Lines, GXPhotoControlFactoryHeights, testing::Values(720, 1080));

namespace {

class GXPhotoBrowserCorkBoardTest : public vtest::UIHarnessTest {
protected:
    // ui() comes first, as the file goes into the application folder under the harness's root. A
    // test has to call this before board(), whose layout needs the texture.
    void useTile(int width, int height) {
        ui();
        const std::string path = root().path() + "/Applications/Vimmera.app/CorkTile.png";
        ASSERT_TRUE(pf::writeFileAtomically(path, vtest::markedPNG(width, height)));
    }
    pf::Ref<GXPhotoBrowserCorkBoardControl> board(pf::Size size) {
        auto made = pf::make<GXPhotoBrowserCorkBoardControl>();
        made->setFrame({0, 0, size.width, size.height});
        // Layout is run by hand, so the tiles can be inspected as soon as the board is returned.
        made->layoutSubcontrols();
        return made;
    }
};

}  // namespace

TEST_F(GXPhotoBrowserCorkBoardTest, TheTextureTilesTheBoardRowByRow) {
    useTile(256, 256);
    auto tiled = board({1280, 720});
    const auto tiles = tiled->subviews();
    // 1280 / 256 is exactly 5 columns, and 720 / 256 is about 2.8, rounded up to 3 rows, which
    // makes 15 tiles. The last row starts at 512 and reaches 768, past the board's lower edge:
    // tiles keep their full size and are not trimmed.
    ASSERT_EQ(15u, tiles.size());
    EXPECT_EQ((pf::Rect{0, 0, 256, 256}), tiles[0]->frame());
    EXPECT_EQ((pf::Rect{1024, 0, 256, 256}), tiles[4]->frame());
    EXPECT_EQ((pf::Rect{0, 256, 256, 256}), tiles[5]->frame());
    EXPECT_EQ((pf::Rect{1024, 512, 256, 256}), tiles[14]->frame());
    for (const auto& tile : tiles) {
        EXPECT_NE(nullptr, tile->layer()->contents());
        EXPECT_EQ(0u, tile->layer()->edgeAntialiasingMask());
    }
    // The board's own layer stays empty while tiles cover it; the small board below has it the
    // other way round.
    EXPECT_EQ(nullptr, tiled->layer()->contents());

    // One texture larger than the board is the board's own picture.
    auto small = board({200, 100});
    EXPECT_TRUE(small->subviews().empty());
    EXPECT_NE(nullptr, small->layer()->contents());
    // Nothing to cover, nothing laid.
    EXPECT_TRUE(board({0, 720})->subviews().empty());
}

TEST_F(GXPhotoBrowserCorkBoardTest, WithoutTheTextureTheBoardStaysEmpty) {
    ui();
    // No tile was written for this test, so the missing picture must lead to a plain board and not
    // to empty tiles.
    auto empty = board({1280, 720});
    EXPECT_EQ(nullptr, empty->image());
    EXPECT_TRUE(empty->subviews().empty());
    EXPECT_EQ(nullptr, empty->layer()->contents());
}
