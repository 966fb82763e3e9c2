#include "ui/lists/GXMenuItemLayerFactory.h"

#include "media/model/GXBaseMediaCollection.h"
#include "media/model/GXDownload.h"
#include "media/model/GXMediaCollectionType.h"
#include "tests/media/doubles/PlayableAssets.h"
#include "tests/media/doubles/PlayerDoubles.h"
#include "tests/ui/doubles/MainStackScope.h"
#include "tests/ui/lists/MenuTestSupport.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/lists/GXMenuItem.h"

#include <gtest/gtest.h>

namespace {

class Song : public PlayableAsset {
public:
    Song(std::string title, int32_t seconds) : PlayableAsset(GXMediaType::song()), name(std::move(title)), length(seconds) {}
    std::optional<std::string> title() const override { return name; }
    std::optional<std::string> artist() const override { return std::string("Artist"); }
    int32_t duration() const override { return length; }
    bool playable() const override { return canPlay; }
    std::string name;
    int32_t length;
    bool canPlay = true;
};

class DownloadingSong final : public Song, public GXDownload {
public:
    DownloadingSong() : Song("Coming", 10) { canPlay = false; }
    int32_t downloadState() const override { return 0; }
    int32_t qualifiedDownloadState() const override { return 2; }
    void resume() override {}
};

class Collection final : public GXBaseMediaCollection {
public:
    Collection(pf::Ref<GXMediaCollectionType> t, std::optional<std::string> name, int32_t n)
        : GXBaseMediaCollection(nullptr), type(std::move(t)), title_(std::move(name)), items(n) {}
    pf::Ref<GXMediaCollectionType> collectionType() const override { return type; }
    std::optional<std::string> title() const override { return title_; }
    int32_t count() const override { return items; }
    pf::Ref<GXMediaCollectionType> type;
    std::optional<std::string> title_;
    int32_t items;
};

class Account final : public pf::Object, public GXMenuItemAccountNaming {
public:
    std::string accountName() const override { return "me@example.com"; }
};

// A more specialised plain-row populator, asked before its parent.
class LoudSimplePopulator final : public GXSimpleMenuItemPopulator {
public:
    static constexpr uint32_t kMatchOrder = GXSimpleMenuItemPopulator::kMatchOrder + 10;
    LoudSimplePopulator() : GXSimpleMenuItemPopulator(kMatchOrder) {}
    pf::Ref<GXMenuItem> menuItem() override {
        auto row = GXSimpleMenuItemPopulator::menuItem();
        row->setText("LOUD");
        return row;
    }
};

class Delegate final : public GXMenuItemLayerPopulatorDelegate {
public:
    std::optional<bool> shouldUseMultilineItems() override { return multiline; }
    bool multiline = false;
};

struct SongTag {
    static std::vector<pf::Ref<GXMediaType>> types() { return {GXMediaType::song()}; }
    static constexpr bool multiple = false, video = false;
};

pf::Value wrap(pf::Ref<pf::Object> object) { return pf::Value(std::move(object)); }

class LayerFactoryScreen : public vtest::MenuScreen {
protected:
    void SetUp() override {
        writeStrings("Localizable", "\"TrailerMinuteSecondFormat\" = \"%@%ld:%02ld\";\n"
                                    "\"TrailerHourMinuteSecondFormat\" = \"%@%ld:%02ld:%02ld\";\n"
                                    "\"TrailerNegativeTimeChar\" = \"-\";\n"
                                    "\"MusicSingleItem\" = \"One item\";\n"
                                    "\"MusicNumberOfItemsFormat\" = \"%ld items\";\n");
    }
    GXMenuItemLayerFactory& factory() { return *GXMenuItemLayerFactory::sharedInstance(); }
};

}  // namespace

TEST_F(LayerFactoryScreen, PopulatorsAreAskedByOrderAndRegisteredOnce) {
    auto plain = GXSimpleMenuItem::simpleMenuItemWithTitleTitlePositionMenuItemType("Plain", 0, 1);
    size_t before = factory().populators().size();
    EXPECT_EQ(before, 4u);
    factory().registerPopulator<GXSimpleMenuItemPopulator>();
    EXPECT_EQ(factory().populators().size(), before) << "a class is registered once";

    EXPECT_EQ(factory().menuItemForObject(wrap(plain))->text(), "Plain");
    factory().registerPopulator<LoudSimplePopulator>();
    EXPECT_EQ(factory().populators().front()->matchOrder(), 30u);
    EXPECT_EQ(factory().menuItemForObject(wrap(plain))->text(), "LOUD") << "the subclass is asked first";
    factory().unregisterPopulatorForTesting<LoudSimplePopulator>();
    EXPECT_EQ(factory().populators().size(), before);
    EXPECT_EQ(factory().menuItemForObject(wrap(plain))->text(), "Plain");

    EXPECT_FALSE(factory().menuItemForObject(pf::Value("nobody takes a string")));
    EXPECT_EQ(factory().menuItemHeightForObject(pf::Value(3)), 0);
    EXPECT_FALSE(factory().titleForObject(pf::Value()));
    EXPECT_EQ(factory().titleForObject(wrap(pf::make<Account>())), "me@example.com");
}

TEST_F(LayerFactoryScreen, PlainRowsTakeTheirAccessoryAndPlace) {
    struct Case {
        int32_t type;
        std::set<int32_t> accessories;
    };
    const Case cases[] = {{1, {1}}, {2, {}}, {3, {6}}, {4, {6}}, {5, {2}}, {9, {}}};
    for (const auto& c : cases) {
        auto datum = GXSimpleMenuItem::simpleMenuItemWithTitleRightJustifiedTextTitlePositionMenuItemType(
            "Title", "Right", 0, c.type);
        auto row = pf::make<GXSimpleMenuItemPopulator>()->menuItemForObjectDelegate(wrap(datum), nullptr);
        EXPECT_EQ(row->accessories(), c.accessories) << c.type;
        EXPECT_EQ(row->rightJustifiedText(), "Right");
        EXPECT_EQ(row->spinner() != nullptr, c.type == 3 || c.type == 4);
    }
    auto centred = GXSimpleMenuItem::simpleMenuItemWithTitleTitlePositionMenuItemType("Centred", 1, 2);
    // Asked directly: another test may have put a specialised populator in the shared factory.
    auto row = pf::make<GXSimpleMenuItemPopulator>()->menuItemForObjectDelegate(wrap(centred), nullptr);
    EXPECT_EQ(row->textAttributes()[GXTextAlignmentKey].intValue(), kGXStoredTextAlignmentCenter);
    EXPECT_EQ(factory().titleForObject(wrap(centred)), "Centred");
}

TEST_F(LayerFactoryScreen, SongsShowTheirTimeOrThatTheyPlayOrDownload) {
    MainStackScope mainStack;
    MusicSettings settings;
    ManagerScope scope;
    scope.manager->registerPlayerClass<TaggedPlayer<SongTag>>();

    auto stopped = pf::make<Song>("Stopped", 0);
    stopped->length = 245;
    auto row = factory().menuItemForObject(wrap(stopped));
    EXPECT_EQ(row->text(), "Stopped");
    EXPECT_EQ(row->rightJustifiedText(), "4:05");
    EXPECT_EQ(factory().titleForObject(wrap(stopped)), std::nullopt);

    Delegate delegate;
    delegate.multiline = true;
    row = factory().menuItemForObjectDelegate(wrap(stopped), &delegate);
    EXPECT_EQ(row->detailedText(), "Artist");
    EXPECT_EQ(factory().menuItemHeightForObjectDelegate(wrap(stopped), &delegate),
              GXThemeInfo::sharedTheme()->textImageNoThumbnailRowHeight());
    EXPECT_EQ(factory().menuItemHeightForObject(wrap(stopped)), GXThemeInfo::sharedTheme()->listRowHeight());

    auto downloading = pf::make<DownloadingSong>();
    row = factory().menuItemForObject(wrap(downloading));
    EXPECT_TRUE(row->dimmed());
    EXPECT_TRUE(row->spinner());

    // The active player's own song shows the now-playing mark while it plays or pauses.
    for (int32_t state : {kGXMediaPlayerStatePlaying, kGXMediaPlayerStatePaused}) {
        auto playing = pf::make<Song>("Playing", 100);
        auto player = pf::dynamicCast<ScriptedPlayer>(scope.manager->playerForMediaAsset(playing, nullptr));
        ASSERT_TRUE(player);
        player->item = pf::IRef<GXMediaAsset>(playing);
        player->list = {player->item};
        player->state = state;
        scope.manager->presentPlayer(player);
        ui().runUntilIdle();
        row = factory().menuItemForObject(wrap(playing));
        EXPECT_TRUE(row->accessories().count(kGXMenuItemAccessoryNowPlaying)) << state;
        EXPECT_EQ(row->rightJustifiedText(), "") << state;
        scope.manager->endPresentation();
        ui().runUntilIdle();
    }
}

TEST_F(LayerFactoryScreen, CollectionsCountTheirItemsAndMarkTheirKind) {
    auto untitled = pf::make<Collection>(GXMediaCollectionType::lumoraPlaylist(), std::nullopt, 60);
    auto row = factory().menuItemForObject(wrap(untitled));
    EXPECT_FALSE(row->accessories().count(kGXMenuItemAccessoryMenuArrow)) << "no title, no arrow";
    EXPECT_TRUE(row->accessories().count(kGXMenuItemAccessoryPlaylist));
    EXPECT_EQ(row->detailedText(), "60 items") << "not counted again";

    auto single = pf::make<Collection>(GXMediaCollectionType::lumoraSmartPlaylist(), "Smart", 1);
    row = factory().menuItemForObject(wrap(single));
    EXPECT_EQ(row->detailedText(), "One item");
    EXPECT_TRUE(row->accessories().count(kGXMenuItemAccessoryMenuArrow));
    EXPECT_TRUE(row->accessories().count(kGXMenuItemAccessorySmartPlaylist));

    auto few = pf::make<Collection>(GXMediaCollectionType::lumoraPlaylist(), "Few", 5);
    EXPECT_EQ(factory().menuItemForObject(wrap(few))->detailedText(), "0 items") << "recounted: no assets";

    auto artist = pf::make<Collection>(GXMediaCollectionType::lumoraArtist(), "Artist", 3);
    row = factory().menuItemForObject(wrap(artist));
    EXPECT_EQ(row->text(), "Artist");
    EXPECT_EQ(row->detailedText(), "");
    EXPECT_EQ(factory().menuItemHeightForObject(wrap(artist)), GXThemeInfo::sharedTheme()->listRowHeight());
    auto album = pf::make<Collection>(GXMediaCollectionType::lumoraAlbum(), "Album", 3);
    EXPECT_EQ(factory().menuItemHeightForObject(wrap(album)), GXThemeInfo::sharedTheme()->textImageRowHeight());
    EXPECT_FALSE(factory().titleForObject(wrap(album)));
}

TEST_F(LayerFactoryScreen, APopulatorLetsGoOfItsDatumWhenTheEventIsOver) {
    pf::Weak<GXSimpleMenuItem> datum;
    pf::Ref<GXMenuItem> row;
    {
        auto plain = GXSimpleMenuItem::simpleMenuItemWithTitleTitlePositionMenuItemType("Passing", 0, 1);
        datum = plain;
        row = factory().menuItemForObject(wrap(plain));
    }
    ASSERT_TRUE(row);
    EXPECT_TRUE(datum.strongRef()) << "still there for the rest of the event";
    EXPECT_EQ(factory().titleForObject(wrap(GXSimpleMenuItem::simpleMenuItemWithTitleTitlePositionMenuItemType("Next", 0, 1))),
              "Next");
    EXPECT_TRUE(datum.strongRef()) << "a later request in the same event does not end it";
    ui().runUntilIdle();
    EXPECT_FALSE(datum.strongRef());
}
