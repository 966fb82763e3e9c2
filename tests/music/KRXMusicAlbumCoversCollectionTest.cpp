// The album covers of a library as a screen-saver photo collection: its title, its albums query
// and the photos built from the albums given to it.
#include "music/KRXMusicAlbumCoversCollection.h"

#include "media/model/GXMediaType.h"
#include "media/model/GXStreamingPhotoAsset.h"
#include "platform/services/KRXCloudDataClient.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataServer.h"
#include "tests/music/support/MusicLibraryFixture.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <gtest/gtest.h>

namespace {

// Provides libraries that hang off one registered server, and albums to feed to the collection.
// The server lives as long as the test, so titles taken from it stay available.
class AlbumCoversTest : public vtest::UIHarnessTest {
protected:
    // Registration ties the client to the server, whose name becomes the collection's title. The
    // client's own name, "Den", differs from it on purpose, so a title taken from the wrong object
    // would show.
    pf::Ref<KRXDataClient> computerLibrary(uint32_t type) {
        auto client = pf::make<KRXDataClient>("Den", type);
        server->registerDataClient(client);
        return client;
    }
    pf::Value albums(std::initializer_list<const char*> names, pf::Ref<KRXDataClient> client) {
        pf::Value list = pf::Value::array();
        for (const char* name : names)
            list.append(pf::Value(musictest::collection(pf::Value::dictionary({{kKRXDataPropertyName, name}}), client)));
        return list;
    }
    // Asking for the media assets is what makes the collection build its photos, so calling this
    // also triggers a build if albums were just set. An asset of another type fails the
    // expectation and is skipped, which keeps the null pointer from being used and leaves the
    // returned list short.
    static std::vector<std::string> assetTitles(const KRXMusicAlbumCoversCollection& covers) {
        std::vector<std::string> titles;
        for (const auto& asset : covers.mediaAssets()) {
            auto* photo = dynamic_cast<GXStreamingPhotoAsset*>(asset.get());
            EXPECT_TRUE(photo && photo->useForScreenSaver());
            if (photo) titles.push_back(photo->mediaCollection()->valueForProperty(kKRXDataPropertyName).stringValue());
        }
        return titles;
    }

    pf::Ref<KRXDataServer> server = pf::make<KRXDataServer>("Den's Mac", pf::Value("den"), kKRXDataServerTypeLibrary);
};

}  // namespace

// The cloud library takes its title from a localized store string and not from its server, while a
// type 2 library uses its server's name. In both cases the collection id equals the title.
TEST_F(AlbumCoversTest, TheCloudLibraryIsTitledByTheStoreAndOthersByTheirServer) {
    (void)ui();
    pf::Ref<KRXDataClient> cloud = KRXCloudDataClient::cloudDataClient();
    // Stops the test here if there is no server, since its name is read further down.
    ASSERT_TRUE(cloud->dataServer());
    auto covers = KRXMusicAlbumCoversCollection::initWithDataClient(cloud);
    EXPECT_EQ(covers->dataClientType(), 32u);
    EXPECT_EQ(covers->title(), localizedStoreString("LumoraMatchTitle"));
    EXPECT_NE(covers->title(), cloud->dataServer()->name());
    EXPECT_EQ(covers->collectionID(), covers->title());
    auto shared = KRXMusicAlbumCoversCollection::initWithDataClient(computerLibrary(2));
    EXPECT_EQ(shared->title(), std::optional<std::string>("Den's Mac"));
    EXPECT_EQ(shared->collectionID(), shared->title());
    ASSERT_EQ(shared->mediaTypes().size(), 1u);
    EXPECT_EQ(shared->mediaTypes()[0], GXMediaType::photo());
    EXPECT_TRUE(shared->archivableCollectionInfo().isNull());
}

// Types 2, 32 and 6 are limited to songs, while 1 and 4 get no media type condition. The range is
// the same for all five: it starts at 0 and covers 750 albums.
TEST_F(AlbumCoversTest, TheAlbumsQueryAsksForTheFirst750AlbumsOfSongsInMusicLibraries) {
    struct Case { uint32_t type; const char* query; };
    for (Case c : {Case{2, "type 2: MediaType=Song"}, Case{32, "type 2: MediaType=Song"}, Case{6, "type 2: MediaType=Song"},
                   Case{1, "type 2:"}, Case{4, "type 2:"}}) {
        SCOPED_TRACE(c.type);
        auto covers = KRXMusicAlbumCoversCollection::initWithDataClient(computerLibrary(c.type));
        pf::Ref<KRXDataQuery> query = covers->newAlbumsQuery();
        EXPECT_EQ(musictest::describe(query), c.query);
        EXPECT_EQ(query->range(), KRXDataQueryMakeRange(0, 750));
        // The first query is still held at this point, so a different pointer really means a
        // second object and not reused memory.
        EXPECT_NE(covers->newAlbumsQuery(), query) << "a new query for each caller";
    }
}

// Follows one collection through its states: no albums yet, two albums, a replacement, unusable
// entries and an empty list. Setting albums discards the photos built from the previous ones, and
// the next read builds from the new list, so "Tide" stands alone and is not appended to "Blue" and
// "Harbour".
TEST_F(AlbumCoversTest, AlbumsBecomeScreenSaverPhotosBuiltOnceUntilNewAlbumsCome) {
    auto client = computerLibrary(2);
    auto covers = KRXMusicAlbumCoversCollection::initWithDataClient(client);
    EXPECT_TRUE(covers->mediaAssets().empty());
    EXPECT_FALSE(covers->hasMediaAssets());
    covers->setAlbums(albums({"Blue", "Harbour"}, client));
    EXPECT_EQ(assetTitles(*covers), (std::vector<std::string>{"Blue", "Harbour"}));
    EXPECT_TRUE(covers->hasMediaAssets());
    auto first = covers->mediaAssets();
    // Compares the addresses of the photo objects, not their contents: a rebuild on each read
    // would give equal titles but different objects.
    EXPECT_EQ(covers->mediaAssets()[0].get(), first[0].get()) << "built once";
    EXPECT_EQ(covers->photoAssets().size(), 2u);

    covers->setAlbums(albums({"Tide"}, client));
    EXPECT_EQ(assetTitles(*covers), (std::vector<std::string>{"Tide"}));

    // Nothing that makes a photo: the list stays empty and is kept.
    covers->setAlbums(pf::Value::array({pf::Value("not an album"), pf::Value()}));
    EXPECT_TRUE(covers->mediaAssets().empty());
    EXPECT_FALSE(covers->hasMediaAssets());
    covers->setAlbums(pf::Value::array());
    EXPECT_TRUE(covers->mediaAssets().empty());
}
