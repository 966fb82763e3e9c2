#include "ui/lists/GXHarbexNetworksControlFactory.h"
#include "ui/lists/GXMainMenuControlFactory.h"
#include "ui/lists/GXMediaObjectControlFactory.h"
#include "ui/lists/GXMediaPreviewControlFactory.h"
#include "ui/lists/GXMetadataPreviewControlFactory.h"
#include "ui/lists/GXPosterControlFactory.h"
#include "ui/lists/GXTextMenuItemControlFactory.h"

#include "media/images/GXImageProxy.h"
#include "media/model/GXBaseMediaAsset.h"
#include "media/model/GXBaseMediaCollection.h"
#include "media/model/GXMediaCollectionType.h"
#include "media/model/GXMediaType.h"
#include "media/player/GXNowPlayingControlFactory.h"
#include "media/trailers/GXMovieTrailer.h"
#include "media/trailers/GXMovieTrailerCollection.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/PFLayer.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXImage.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "tests/ui/lists/ProviderTestSupport.h"
#include "ui/controllers/GXViewController.h"
#include "ui/controls/GXCoverArtPreviewControl.h"
#include "ui/controls/GXMediaParadeControl.h"
#include "ui/controls/GXPosterControl.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXControlMediator.h"
#include "ui/lists/GXGridControl.h"
#include "ui/lists/GXGridView.h"
#include "ui/lists/GXListControl.h"
#include "ui/lists/GXMainMenuSelectionHandler.h"
#include "ui/lists/GXMediaListControl.h"
#include "ui/lists/GXMediaObjectButtonSelectionHandler.h"
#include "ui/lists/GXMediaShelfView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMetadataPreviewControl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Artwork with one medium-size id (or none); records which ids were asked for, so a test sees
// which items a factory looked at.
class Art final : public pf::Object, public GXImageProxy {
public:
    // The log is borrowed, not owned: the vector has to outlive the Art, and may be shared by many
    // of them so that one log shows the order across items.
    explicit Art(std::optional<std::string> id, std::vector<std::string>* asked = nullptr, bool medium = true)
        : id(std::move(id)), asked(asked), medium(medium) {}
    // Answers the same id whatever size is asked for. Art without an id leaves no trace in the
    // log, so an empty log does not prove that such an item was skipped.
    std::optional<std::string> imageIDForImageSize(GXImageSize) const override {
        if (asked && id) asked->push_back(*id);
        return id;
    }
    pf::Ref<KRXImage> imageForImageSize(GXImageSize) const override { return nullptr; }
    pf::Ref<KRXImage> defaultImageForImageSize(GXImageSize) const override { return nullptr; }
    // Turning medium off denies the medium size and no other; the id is still answered, so a
    // factory has to ask this question to reject the picture.
    bool supportsImageForImageSize(GXImageSize size) const override { return medium || size != GXImageSizeMedium; }
    void cancelImageRequestsForImageSizes(GXImageSize) override {}
    pf::Ref<pf::Object> object() const override { return nullptr; }

    std::optional<std::string> id;
    std::vector<std::string>* asked;
    bool medium;
};

// An asset reduced to what the factories read: name, artist, type and art. The private destructor
// rules out locals and a plain delete, so instances come from pf::make and live in Refs.
class ArtAsset final : public GXBaseMediaAsset {
public:
    ArtAsset(std::string name, pf::Ref<Art> art, pf::Ref<GXMediaType> type = GXMediaType::song())
        : GXBaseMediaAsset(nullptr), name(std::move(name)), art(std::move(art)), type(std::move(type)) {}
    std::optional<std::string> title() const override { return name; }
    std::optional<std::string> artist() const override { return artistName; }
    pf::Ref<GXMediaType> mediaType() const override { return type; }
    // An asset made with null art answers a null proxy instead of wrapping the null pointer.
    pf::IRef<GXImageProxy> imageProxy() const override { return art ? pf::IRef<GXImageProxy>(art) : nullptr; }

    std::string name;
    // Stays empty unless a test fills it in; the radio station case does, to tell the artist apart
    // from the name.
    std::optional<std::string> artistName;
    pf::Ref<Art> art;
    pf::Ref<GXMediaType> type;

private:
    ~ArtAsset() override = default;
};

class Album final : public GXBaseMediaCollection {
public:
    Album() : GXBaseMediaCollection(nullptr) {}
    std::vector<pf::IRef<GXMediaAsset>> mediaAssets() const override { return assets; }
    // Public so that a test can fill the album after making it; mediaAssets() hands out a copy of
    // the list as it stands at the time of the call.
    std::vector<pf::IRef<GXMediaAsset>> assets;

private:
    ~Album() override = default;
};

pf::IRef<GXMediaAsset> assetWithArt(const std::string& id, std::vector<std::string>* asked = nullptr) {
    return pf::IRef<GXMediaAsset>(pf::make<ArtAsset>("Song " + id, pf::make<Art>(id, asked)));
}

// The ids are the positions, "0" up to count - 1, so a log or an id list reads directly as the
// positions that were picked.
std::vector<pf::IRef<GXMediaAsset>> assetsWithArt(size_t count, std::vector<std::string>* asked = nullptr) {
    std::vector<pf::IRef<GXMediaAsset>> assets;
    for (size_t i = 0; i < count; ++i) assets.push_back(assetWithArt(std::to_string(i), asked));
    return assets;
}

// A different first value gives a list whose ids cannot be confused with an earlier one:
// proxies(6, 10) carries "10" to "15". That is how the update tests tell new pictures from old.
GXMediaPreviewControlFactory::ProxyList proxies(size_t count, size_t first = 0) {
    GXMediaPreviewControlFactory::ProxyList list;
    for (size_t i = first; i < first + count; ++i) list.push_back(pf::IRef<GXImageProxy>(pf::make<Art>(std::to_string(i))));
    return list;
}

// Dereferences the id unchecked, so it is meant for lists in which each proxy has one, as those
// from proxies() do.
std::vector<std::string> idsOf(const GXMediaPreviewControlFactory::ProxyList& list) {
    std::vector<std::string> ids;
    for (const auto& proxy : list) ids.push_back(*proxy->imageIDForImageSize(GXImageSizeMedium));
    return ids;
}

// The object a metadata pane shows, however the pane keeps it.
[[maybe_unused]] pf::Object* objectOf(const pf::Value& asset) { return asset.objectValue().get(); }
// The overload that does not match the return type of asset() is never called, and maybe_unused
// keeps the compiler quiet about it.
[[maybe_unused]] pf::Object* objectOf(const pf::Ref<pf::Object>& asset) { return asset.get(); }

// The placeholder is a plain GXControl, so the exact type is compared: a subclass with the same
// background does not pass, as it would with dynamic_cast. The null test has to come first because
// typeid looks at the object itself. The colour parts get a tolerance of 1e-6, since 0.9 kept in
// single precision is already off by about 2e-8.
bool isOrangePlaceholder(const pf::Ref<GXControl>& control) {
    if (!control || typeid(*control) != typeid(GXControl)) return false;
    PFColor* colour = control->backgroundColor();
    auto near = [](double a, double b) { return std::abs(a - b) < 1e-6; };
    return colour && near(colour->red(), 0.9) && near(colour->green(), 0.6) && near(colour->blue(), 0.3) &&
           near(colour->alpha(), 0.5);
}

// Makes one trailer per title and adds them in the order given, so the first title belongs to the
// trailer that was added first.
pf::Ref<GXMovieTrailerCollection> trailersOf(std::vector<std::string> titles) {
    auto collection = pf::make<GXMovieTrailerCollection>(nullptr);
    for (const auto& title : titles) {
        auto trailer = pf::make<GXMovieTrailer>(nullptr);
        trailer->setObjectForKey(pf::Value(title), "title");
        collection->addObject(trailer);
    }
    return collection;
}

class ControlFactoryTest : public vtest::UIHarnessTest {
protected:
    // Called for its effect alone: the harness is up before a test makes its first factory or
    // control.
    void SetUp() override { ui(); }
};

}  // namespace

// MARK: Media previews

TEST_F(ControlFactoryTest, GXMediaPreviewControlFactoryThinsLargeSetsEvenlyBeforeFiltering) {
    struct Case {
        size_t count;
        std::vector<std::string> expected;
    };
    std::vector<Case> cases;
    // 120 items leave 60, the even ids "0" to "118". More than 50 may therefore survive, and 50 is
    // not a flat cap.
    Case even{120, {}};
    for (size_t i = 0; i < 120; i += 2) even.expected.push_back(std::to_string(i));
    cases.push_back(even);
    // A step that is not whole: 75 items over 50 places is 1.5, and rounding down gives 0, 1, 3,
    // 4, 6, 7 and so on up to 73 (49 * 1.5 = 73.5). Each third item drops out. Rounding to nearest
    // would pick 2 instead of 1 and fail here.
    Case fractional{75, {}};
    for (size_t k = 0; k < 50; ++k) fractional.expected.push_back(std::to_string(size_t(std::floor(1.5 * double(k)))));
    cases.push_back(fractional);
    // 50 items pass through untouched, which fixes the near side of the limit.
    Case small{50, {}};
    for (size_t i = 0; i < 50; ++i) small.expected.push_back(std::to_string(i));
    cases.push_back(small);

    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(idsOf(GXMediaPreviewControlFactory::filterProxies(proxies(c.count))), c.expected);
        // The assets of a preview are thinned the same way: the left-out ones are never looked at.
        std::vector<std::string> asked;
        // The log is declared before the preview, so it is destroyed after it and the art held by
        // the preview does not outlive the vector it writes to.
        auto preview = GXMediaPreviewControlFactory::factory()->previewControlForAssets(assetsWithArt(c.count, &asked));
        // Later steps may ask for the same ids again, so just the opening stretch of the log is
        // compared. The min keeps the end iterator inside the log when too few were asked; the
        // comparison then fails cleanly on the shorter list.
        std::vector<std::string> firstLooks(asked.begin(), asked.begin() + std::min(asked.size(), c.expected.size()));
        EXPECT_EQ(firstLooks, c.expected);
        EXPECT_TRUE(dynamic_cast<GXMediaParadeControl*>(preview.get()));
    }
}

TEST_F(ControlFactoryTest, GXMediaPreviewControlFactoryCountsEachPictureOnceAndChoosesByWhatIsLeft) {
    auto factory = GXMediaPreviewControlFactory::factory();
    // Four assets, two pictures: a cover-art control of the two, not a parade.
    std::vector<pf::IRef<GXMediaAsset>> shared{assetWithArt("a"), assetWithArt("b"), assetWithArt("a"), assetWithArt("b")};
    // Both "a" assets hold their own Art object, so the count of two shows that pictures are
    // matched by id and not by pointer. Counting the four assets themselves would not give away
    // the difference in type, since four pictures are cover art too; the proxy count does.
    auto coverArt = pf::dynamicCast<GXCoverArtPreviewControl>(factory->previewControlForAssets(shared));
    ASSERT_TRUE(coverArt);
    EXPECT_EQ(coverArt->imageProxies().size(), 2u);

    // Art without a medium size, or without an id, is not worth showing.
    auto noMedium = pf::IRef<GXMediaAsset>(pf::make<ArtAsset>("Flat", pf::make<Art>("m", nullptr, false)));
    auto noID = pf::IRef<GXMediaAsset>(pf::make<ArtAsset>("Blank", pf::make<Art>(std::nullopt)));
    // Assets were given but no picture is left: the answer is an empty cover-art control, not
    // null. Null is kept for the case further down where the asset list itself is empty.
    auto none = pf::dynamicCast<GXCoverArtPreviewControl>(factory->previewControlForAssets({noMedium, noID}));
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->imageProxies().empty());

    // One asset: the cover art unless the metadata pane is asked for.
    auto single = assetWithArt("solo");
    EXPECT_TRUE(dynamic_cast<GXCoverArtPreviewControl*>(factory->previewControlForAsset(single).get()));
    // Both switches are set on a factory that has already answered once, so they have to be read
    // at the time of the call. The metadata switch touches the single-asset path; the lists of
    // five and six below still get cover art and a parade while it is on.
    factory->setPreviewShouldShowMetadata(true);
    factory->setShouldDeletterboxArtwork(true);
    auto pane = pf::dynamicCast<GXMetadataPreviewControl>(factory->previewControlForAsset(single));
    ASSERT_TRUE(pane);
    // Compared by pointer: the pane shows the very asset it was asked for, not an equal one.
    EXPECT_EQ(objectOf(pane->asset()), single.object().get());
    EXPECT_TRUE(pane->deletterboxAssetArtwork());

    // Four to five pictures are cover art, six and more a parade.
    EXPECT_TRUE(dynamic_cast<GXCoverArtPreviewControl*>(factory->previewControlForAssets(assetsWithArt(5)).get()));
    EXPECT_TRUE(dynamic_cast<GXMediaParadeControl*>(factory->previewControlForAssets(assetsWithArt(6)).get()));
    // An empty list and a null asset both give null, so callers have to be ready for no control at
    // all.
    EXPECT_FALSE(factory->previewControlForAssets({}));
    EXPECT_FALSE(factory->previewControlForAsset(nullptr));
}

TEST_F(ControlFactoryTest, GXMediaPreviewControlFactoryUpdatesAControlOnlyWhileItCanShowTheNewPictures) {
    auto factory = GXMediaPreviewControlFactory::factory();
    auto fiveCovers = factory->previewControlForImageProxies(proxies(5));
    ASSERT_TRUE(dynamic_cast<GXCoverArtPreviewControl*>(fiveCovers.get()));
    // Six pictures are past what cover art takes, so the old control is left alone and a new
    // parade comes back. The caller has to use the returned control and not the one it passed in.
    auto grown = factory->updatePreviewControlImageProxies(fiveCovers.get(), proxies(6, 10));
    EXPECT_NE(grown, fiveCovers);
    EXPECT_TRUE(dynamic_cast<GXMediaParadeControl*>(grown.get()));

    auto parade = factory->previewControlForImageProxies(proxies(8));
    // Six are enough to make a parade but not to keep one: the answer is again a parade, yet a new
    // instance. From seven on, the next case, the existing parade is kept.
    auto six = factory->updatePreviewControlImageProxies(parade.get(), proxies(6, 20));
    EXPECT_NE(six, parade);
    EXPECT_TRUE(dynamic_cast<GXMediaParadeControl*>(six.get()));
    auto seven = factory->updatePreviewControlImageProxies(parade.get(), proxies(7, 30));
    EXPECT_EQ(seven, parade);
    // The same control is not proof enough; its ids have to be "30" to "36", which shows that the
    // pictures were exchanged in place.
    EXPECT_EQ(idsOf(pf::dynamicCast<GXMediaParadeControl>(parade)->imageProxies()), idsOf(proxies(7, 30)));

    auto one = pf::dynamicCast<GXCoverArtPreviewControl>(factory->previewControlForImageProxies(proxies(1)));
    ASSERT_TRUE(one);
    // Cover art stays in place both for one new picture and when it grows from one to three; the
    // id "40" shows that the old picture "0" is gone.
    EXPECT_EQ(factory->updatePreviewControlImageProxies(one.get(), proxies(1, 40)), one);
    EXPECT_EQ(idsOf(one->imageProxies()), std::vector<std::string>{"40"});
    EXPECT_EQ(factory->updatePreviewControlImageProxies(one.get(), proxies(3, 50)), one);
    EXPECT_EQ(one->imageProxies().size(), 3u);

    // No pictures: nothing is shown.
    EXPECT_FALSE(factory->updatePreviewControlImageProxies(one.get(), {}));
    EXPECT_FALSE(factory->updatePreviewControlImageProxies(parade.get(), {}));
    // With no current control to update, the call makes one just as previewControlForImageProxies
    // would.
    EXPECT_TRUE(dynamic_cast<GXCoverArtPreviewControl*>(factory->updatePreviewControlImageProxies(nullptr, proxies(2)).get()));
}

TEST_F(ControlFactoryTest, GXMediaPreviewControlFactoryAnswersByKindOfDatum) {
    auto factory = GXMediaPreviewControlFactory::factory();
    auto album = pf::make<Album>();
    album->assets = assetsWithArt(7);
    // A collection is opened up into its assets: seven different pictures are enough for a parade.
    // This factory needs neither a current control nor a requester.
    EXPECT_TRUE(dynamic_cast<GXMediaParadeControl*>(factory->controlForData(pf::Value(album), nullptr, nullptr).get()));

    auto mediator = GXControlMediator::mediator();
    auto preview = GXControl::control();
    mediator->setPreviewControl(preview);
    // A mediator brings its own preview, which is returned as it is; nothing is built around it.
    EXPECT_EQ(factory->controlForData(pf::Value(mediator), nullptr, nullptr), preview);

    // Data of a kind the factory does not know gives the visible placeholder, where the text and
    // metadata factories below give null.
    EXPECT_TRUE(isOrangePlaceholder(factory->controlForData(pf::Value("text"), nullptr, nullptr)));
    // Compared by pointer, which relies on GXMediaType::song() handing out one shared instance.
    EXPECT_EQ(factory->missingType(), GXMediaType::song().get());
}

// MARK: Requesters

TEST_F(ControlFactoryTest, GXMediaObjectControlFactoryAnswersByRequester) {
    auto factory = GXMediaObjectControlFactory::factory();
    auto asset = assetWithArt("x");
    pf::Value datum(asset.object());

    // The datum stays the same through the whole test and the requester alone decides. A grid gets
    // the placeholder and a height of 0.
    auto grid = pf::make<GXGridControl>();
    EXPECT_TRUE(isOrangePlaceholder(factory->controlForData(datum, nullptr, grid.get())));
    EXPECT_EQ(factory->heightForControlForData(datum, grid.get()), 0);

    // A list gets a menu row that carries the asset, with the theme's row height.
    auto list = pf::make<GXListControl>();
    auto row = pf::dynamicCast<GXMenuItem>(factory->controlForData(datum, nullptr, list.get()));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->object().objectValue(), asset.object());
    EXPECT_EQ(factory->heightForControlForData(datum, list.get()), GXThemeInfo::sharedTheme()->listRowHeight());

    // A media list gets the metadata pane for its preview side, and a height of 0 because the pane
    // is not a row.
    auto mediaList = pf::make<GXMediaListControl>();
    auto pane = pf::dynamicCast<GXMetadataPreviewControl>(factory->controlForData(datum, nullptr, mediaList.get()));
    ASSERT_TRUE(pane);
    EXPECT_EQ(objectOf(pane->asset()), asset.object().get());
    EXPECT_EQ(factory->heightForControlForData(datum, mediaList.get()), 0);
}

TEST_F(ControlFactoryTest, AMediaListPageReadsTheSelectedAssetsPreviewAfterItsRow) {
    // The provider answers with the real factory, so the rows and the preview both come from
    // GXMediaObjectControlFactory.
    auto provider = vtest::TestProvider::withData({pf::Value(assetWithArt("one").object()), pf::Value(assetWithArt("two").object())},
                                                  pf::IRef<GXControlFactory>(GXMediaObjectControlFactory::factory()));
    auto page = GXMediaListControl::mediaListControl();
    page->setListProviders({vtest::asProvider(provider)});
    auto screen = pf::make<GXViewController>();
    screen->setView(page);
    ui().pushController(screen);
    ui().settle();
    // Selection counts from 0, so 1 is the asset "two", whose title assetWithArt makes into "Song
    // two".
    page->setSelection(1);
    ui().settle();
    // Fetched after the second settle, once the page has caught up with the new selection; a
    // pointer taken earlier could belong to the preview of the first row.
    auto* pane = dynamic_cast<GXMetadataPreviewControl*>(page->preview());
    ASSERT_NE(pane, nullptr);
    EXPECT_NE(pane->accessibilityScreenContent().find("Song two"), std::string::npos);
    EXPECT_EQ(page->accessibilityScreenContent(), pane->accessibilityScreenContent());
}

TEST_F(ControlFactoryTest, GXTextAndMetadataPreviewControlFactoriesServeAssetsAndTrailersOnly) {
    auto text = GXTextMenuItemControlFactory::factory();
    auto metadata = GXMetadataPreviewControlFactory::factory();
    auto list = pf::make<GXListControl>();
    EXPECT_FALSE(text->controlForData(pf::Value("a string"), nullptr, list.get()));
    EXPECT_FALSE(metadata->controlForData(pf::Value("a string"), nullptr, nullptr));

    auto asset = assetWithArt("t");
    auto current = GXMenuItem::control();
    // A fitting current control is filled again and handed back, so scrolling through a list need
    // not make a new row for each datum.
    EXPECT_EQ(text->controlForData(pf::Value(asset.object()), current.get(), list.get()), current);
    EXPECT_EQ(current->text(), "Song t");
    // Without a requester the height is 0; asked by a list, the same factory answers a real row
    // height, as the sized suite at the end checks.
    EXPECT_EQ(text->heightForControlForData(pf::Value(asset.object()), nullptr), 0);

    auto trailers = trailersOf({"Teaser", "Full"});
    auto row = pf::dynamicCast<GXMenuItem>(text->controlForData(pf::Value(trailers), nullptr, list.get()));
    ASSERT_TRUE(row);
    // The row stands for the whole collection, not for its first trailer, so a selection can still
    // reach all the trailers.
    EXPECT_EQ(row->object().objectValue().get(), trailers.get());

    auto pane = pf::make<GXMetadataPreviewControl>();
    EXPECT_EQ(metadata->controlForData(pf::Value(trailers), pane.get(), nullptr), pane);
    // The pane differs from the row here: it can describe one asset, so it takes the first of the
    // collection.
    EXPECT_EQ(objectOf(pane->asset()), trailers->mediaAssets().front().object().get());
}

TEST_F(ControlFactoryTest, GXPosterControlFactoryMakesShelfAndGridPostersAndPlaceholdersElsewhere) {
    auto factory = GXPosterControlFactory::factory();
    auto asset = assetWithArt("p");
    pf::Value datum(asset.object());
    auto shelf = pf::make<GXMediaShelfView>();
    auto grid = pf::make<GXGridView>();

    // The shelf's title offset, title width and reflection differ from the grid's settings; a
    // change to one requester's look should leave the other's checks standing.
    auto shelfPoster = pf::dynamicCast<GXPosterControl>(factory->controlForData(datum, nullptr, shelf.get()));
    ASSERT_TRUE(shelfPoster);
    EXPECT_DOUBLE_EQ(shelfPoster->titleVerticalOffset(), -0.055);
    EXPECT_DOUBLE_EQ(shelfPoster->titleWidthScale(), 1.4);
    EXPECT_DOUBLE_EQ(shelfPoster->reflectionAmount(), 0.14);
    EXPECT_EQ(shelfPoster->object().objectValue(), asset.object());

    auto gridPoster = pf::dynamicCast<GXPosterControl>(factory->controlForData(datum, nullptr, grid.get()));
    ASSERT_TRUE(gridPoster);
    EXPECT_TRUE(gridPoster->acceptsFocus());
    EXPECT_DOUBLE_EQ(gridPoster->titleWidthScale(), 1.0);

    auto list = pf::make<GXListControl>();
    // Two ways to a placeholder: a good asset asked for by a view the factory does not serve, then
    // a served view with a number for a datum.
    EXPECT_TRUE(isOrangePlaceholder(factory->controlForData(datum, nullptr, list.get())));
    EXPECT_TRUE(isOrangePlaceholder(factory->controlForData(pf::Value(7), nullptr, shelf.get())));

    // One movie's trailers: the first trailer's poster, standing for the collection.
    auto trailers = trailersOf({"Teaser"});
    auto trailerPoster = pf::dynamicCast<GXPosterControl>(factory->controlForData(pf::Value(trailers), nullptr, grid.get()));
    ASSERT_TRUE(trailerPoster);
    EXPECT_EQ(trailerPoster->object().objectValue().get(), trailers.get());
    // 205.2 is 0.285 of a 720-point screen height. Both grid classes count as a grid here, while a
    // shelf, and a plain asset in a grid, get 0.
    EXPECT_FLOAT_EQ(factory->heightForControlForData(pf::Value(trailers), grid.get()), 205.2f);
    EXPECT_FLOAT_EQ(factory->heightForControlForData(pf::Value(trailers), pf::make<GXGridControl>().get()), 205.2f);
    EXPECT_EQ(factory->heightForControlForData(pf::Value(trailers), shelf.get()), 0);
    EXPECT_EQ(factory->heightForControlForData(datum, grid.get()), 0);
}

TEST_F(ControlFactoryTest, GXHarbexNetworksControlFactoryShowsNetworkNamesAndPassesControlsThrough) {
    auto factory = pf::make<GXHarbexNetworksControlFactory>();
    auto extra = GXControl::control();
    // A datum that already is a control comes back as the same instance, so ready-made rows can be
    // mixed in with the networks.
    EXPECT_EQ(factory->controlForData(pf::Value(extra), nullptr, nullptr), extra);
    // A network is a dictionary, and the row's text is the value under "name".
    auto row = pf::dynamicCast<GXMenuItem>(
        factory->controlForData(pf::Value::dictionary({{"name", "Home"}}), nullptr, nullptr));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->text(), "Home");
    EXPECT_EQ(factory->heightForControlForData(pf::Value(), nullptr), 0);
}

// MARK: Main menu and now playing

TEST_F(ControlFactoryTest, GXMainMenuControlFactoryPostersWrapTheirSelectionHandler) {
    auto factory = GXMainMenuControlFactory::factory();
    auto movie = pf::make<ArtAsset>("Film", pf::make<Art>("f"), GXMediaType::movie());
    auto poster = pf::dynamicCast<GXPosterControl>(factory->controlForData(pf::Value(movie), nullptr, nullptr));
    ASSERT_TRUE(poster);
    EXPECT_FLOAT_EQ(poster->cropAspectRatio(), 0.66470599f);
    EXPECT_DOUBLE_EQ(poster->reflectionAmount(), 0.1);
    EXPECT_FALSE(poster->alwaysShowTitles());
    // The poster's handler is a main-menu wrapper, and the handler that does the work for the
    // media sits inside it. With none set on the factory, the inner one is a
    // GXMediaObjectButtonSelectionHandler.
    auto* wrapper = dynamic_cast<GXMainMenuSelectionHandler*>(poster->selectionHandler().get());
    ASSERT_TRUE(wrapper);
    EXPECT_TRUE(dynamic_cast<GXMediaObjectButtonSelectionHandler*>(wrapper->handler().get()));

    auto own = pf::make<GXMediaObjectButtonSelectionHandler>();
    // A handler set on the factory takes the inner place; the wrapper stays around it for posters
    // made afterwards.
    factory->setSelectionHandler(own);
    auto song = pf::make<ArtAsset>("Tune", pf::make<Art>("s"));
    poster = pf::dynamicCast<GXPosterControl>(factory->controlForData(pf::Value(song), nullptr, nullptr));
    ASSERT_TRUE(poster);
    // A song's poster is square, where the movie above is narrower than it is high.
    EXPECT_FLOAT_EQ(poster->cropAspectRatio(), 1.0f);
    EXPECT_DOUBLE_EQ(poster->titleVerticalOffset(), 0.04);
    // The raw pointer is borrowed from the poster, so it is fetched again after poster has been
    // reassigned.
    wrapper = dynamic_cast<GXMainMenuSelectionHandler*>(poster->selectionHandler().get());
    ASSERT_TRUE(wrapper);
    // The cast brings both sides to the base class, so that the two pointers to one object compare
    // equal.
    EXPECT_EQ(wrapper->handler().get(), static_cast<GXSelectionHandler*>(own.get()));

    // Unlike the poster factory, this one answers null for data it cannot show.
    EXPECT_FALSE(factory->controlForData(pf::Value("text"), nullptr, nullptr));
}

TEST_F(ControlFactoryTest, GXMainMenuControlFactoryTitlesASongItemWithoutAlbumAsUnknown) {
    auto factory = GXMainMenuControlFactory::factory();
    auto song = pf::make<KRXDataItem>(nullptr);
    // The item is given a type and a name but no collection name, so the title check below can
    // show that a song is not titled by its own name.
    song->setObjectForKey(pf::Value(pf::Ref<pf::Object>(kKRXDataTypeSong)), kKRXDataPropertyMediaType);
    song->setObjectForKey(pf::Value("Track name"), kKRXDataPropertyName);
    auto poster = pf::dynamicCast<GXPosterControl>(factory->controlForData(pf::Value(song), nullptr, nullptr));
    ASSERT_TRUE(poster);
    ASSERT_TRUE(poster->title());
    EXPECT_EQ(poster->title()->string(), "UnknownAlbumTopShelfTitle");
    EXPECT_EQ(poster->posterStyle(), 1);
    EXPECT_FLOAT_EQ(poster->cropAspectRatio(), 1.0f);

    // The item is changed and asked for again: a new poster picks up the collection name "Blue",
    // still not "Track name".
    song->setObjectForKey(pf::Value("Blue"), kKRXDataPropertyCollectionName);
    poster = pf::dynamicCast<GXPosterControl>(factory->controlForData(pf::Value(song), nullptr, nullptr));
    ASSERT_TRUE(poster && poster->title());
    EXPECT_EQ(poster->title()->string(), "Blue");

    // A movie is titled by its own name and needs no collection name for it.
    auto film = pf::make<KRXDataItem>(nullptr);
    film->setObjectForKey(pf::Value(pf::Ref<pf::Object>(kKRXDataTypeMovie)), kKRXDataPropertyMediaType);
    film->setObjectForKey(pf::Value("Film"), kKRXDataPropertyName);
    poster = pf::dynamicCast<GXPosterControl>(factory->controlForData(pf::Value(film), nullptr, nullptr));
    ASSERT_TRUE(poster && poster->title());
    EXPECT_EQ(poster->title()->string(), "Film");
    EXPECT_FLOAT_EQ(poster->cropAspectRatio(), 0.66470599f);
}

TEST_F(ControlFactoryTest, GXNowPlayingControlFactoryMarksItsShelfPosterAndNamesItsRow) {
    auto factory = GXNowPlayingControlFactory::factory();
    auto playing = pf::make<ArtAsset>("Tune", pf::make<Art>("n"));
    pf::Value datum(playing);

    // The shelf is a temporary that dies at the end of this statement, so the poster checked below
    // has to manage without its requester.
    auto poster = pf::dynamicCast<GXPosterControl>(factory->controlForData(datum, nullptr, pf::make<GXMediaShelfView>().get()));
    ASSERT_TRUE(poster);
    EXPECT_EQ(poster->layer()->valueForKey("nowPlayingKey").stringValue(), "now-playing");
    EXPECT_TRUE(poster->alwaysShowTitles());
    EXPECT_EQ(poster->title()->string(), "Tune");
    EXPECT_EQ(poster->object().objectValue().get(), playing.get());

    // The station has both a name and an artist, and the title has to be the artist: "Singer", not
    // "Station".
    auto station = pf::make<ArtAsset>("Station", pf::make<Art>("r"), GXMediaType::radioStation());
    station->artistName = "Singer";
    auto radioPoster =
        pf::dynamicCast<GXPosterControl>(factory->controlForData(pf::Value(station), nullptr, pf::make<GXMediaShelfView>().get()));
    ASSERT_TRUE(radioPoster && radioPoster->title());
    EXPECT_EQ(radioPoster->title()->string(), "Singer");
    EXPECT_EQ(radioPoster->imageSize(), 2u);

    auto row = pf::dynamicCast<GXMenuItem>(factory->controlForData(datum, nullptr, pf::make<GXListControl>().get()));
    ASSERT_TRUE(row);
    // The row is named by a fixed string and not by the asset; the poster above shows "Tune" for
    // the same datum.
    EXPECT_EQ(row->text(), "MusicNowPlayingMenuItem");
    ASSERT_TRUE(row->selectionHandler());
    EXPECT_TRUE(row->selectionHandler()->handleSelectionForControl(*row));
    // The sound is read once the harness has gone idle. Comparing the whole list also catches a
    // second sound from the same selection.
    ui().runUntilIdle();
    EXPECT_EQ(ui().soundsPlayed(), std::vector<int32_t>{1});

    // With no requester the factory falls back to the metadata pane, so null is a valid way to ask
    // for a preview.
    auto pane = pf::dynamicCast<GXMetadataPreviewControl>(factory->controlForData(datum, nullptr, nullptr));
    ASSERT_TRUE(pane);
    EXPECT_EQ(objectOf(pane->asset()), playing.get());
}

namespace {

// Derives from the harness directly because ControlFactoryTest already calls ui() in its SetUp,
// and the size has to be chosen ahead of that call.
class ControlFactorySizes : public vtest::UIHarnessTest, public testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        // Integer arithmetic, so the multiplication goes first: 720 * 16 / 9 = 1280 and 1080 * 16
        // / 9 = 1920, both exact. Dividing 16 by 9 first would give 1 and a square screen.
        useSize(GetParam() * 16 / 9, GetParam());
        ui();
    }
};

}  // namespace

TEST_P(ControlFactorySizes, GXPosterControlFactoryTrailerRowsInAGridFollowTheScreenHeight) {
    auto factory = GXPosterControlFactory::factory();
    // 205.2 at 720 and 307.8 at 1080.
    EXPECT_FLOAT_EQ(factory->heightForControlForData(pf::Value(trailersOf({"Teaser"})), pf::make<GXGridView>().get()),
                    float(0.285 * GetParam()));
    // Text rows are cut to whole points: 720 / 13.6 is 52.9 and gives 52, 1080 / 13.6 is 79.4 and
    // gives 79.
    EXPECT_EQ(GXTextMenuItemControlFactory::factory()->heightForControlForData(pf::Value(assetWithArt("h").object()),
                                                                               pf::make<GXListControl>().get()),
              std::floor(GetParam() / 13.6f));
}

INSTANTIATE_TEST_SUITE_P(BothSizes, ControlFactorySizes, testing::Values(720, 1080));
