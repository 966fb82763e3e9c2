// The built-in photo sets over a resource folder of the test's own: what counts as a photo, and
// that each set is read once and kept.
#include "photos/KRXDefaultPhotosCollection.h"

#include "media/model/GXPhotoMediaAsset.h"
#include "photos/KRXBuiltInPhotoSets.h"
#include "platform/foundation/Bundle.h"
#include "tests/support/TestImages.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Sets = KRXDefaultPhotosCollection;

// The folders are made first because an ofstream opens no file in a missing folder. The stream is
// a temporary, so it is flushed and closed by the end of its statement and the bytes are on disk
// when the call returns.
void writeBytes(const fs::path& path, const pf::Bytes& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

class KRXDefaultPhotosCollectionTest : public testing::Test {
protected:
    void SetUp() override {
        // The folder mixes what must be found with what must not. Three photos count: one with an
        // upper-case extension, one a folder deeper and one plain. The text file, the folder named
        // folder.png and the link must be left out.
        resources = root.path() + "/Resources";
        const fs::path nature = resources + "/DefaultNaturePhotos";
        writeBytes(nature / "b-lake.png", vtest::markedPNG(16, 9));
        writeBytes(nature / "a-hill.JPG", vtest::markedJPEG(16, 9));
        writeBytes(nature / "deeper" / "c-woods.jpeg", vtest::markedJPEG(16, 9));
        writeBytes(nature / "notes.txt", pf::Bytes{'h', 'i'});
        // A folder named like a photo, and a link to a photo outside the set.
        fs::create_directories(nature / "folder.png");
        writeBytes(resources + "/elsewhere.png", vtest::markedPNG(4, 4));
        fs::create_symlink(resources + "/elsewhere.png", nature / "linked.png");
        // The animal folder exists but is empty, and no flower folder is made, so the tests can
        // tell an empty set from a missing one.
        fs::create_directories(resources + "/DefaultAnimalPhotos");
        // Both the bundle path and the sets already read are process-wide. Without the reset, a
        // set read by an earlier test would still be answered here, with paths in that test's
        // folder.
        pf::Bundle::setMainBundlePath(resources);
        Sets::resetSetsForTesting();
    }
    void TearDown() override {
        // Sets read from this test's folder are dropped along with the path, so that a later test
        // in the same process reads its own.
        Sets::resetSetsForTesting();
        pf::Bundle::setMainBundlePath("");
    }
    // Gives bare file names in the order of the set. A photo without a URL yields an empty name
    // instead of being skipped, so it would still upset the comparison.
    static std::vector<std::string> names(const Sets::Photos& photos) {
        std::vector<std::string> found;
        for (const auto& photo : photos) found.push_back(fs::path(photo->fullURL().value_or("")).filename().string());
        return found;
    }

    vtest::TestRoot root;
    std::string resources;
};

TEST_F(KRXDefaultPhotosCollectionTest, OnlyPhotoFilesOfTheSetsFolderAndBelowArePhotos) {
    const Sets::Photos& photos = Sets::zeltoDefaultPhotos(Sets::kNaturePhotos);
    // The order is compared too: b-lake.png was written first, yet a-hill.JPG leads, and the photo
    // from the subfolder is listed with the others.
    EXPECT_EQ((std::vector<std::string>{"a-hill.JPG", "b-lake.png", "c-woods.jpeg"}), names(photos));
    for (const auto& photo : photos) {
        EXPECT_EQ(photo->fullURL(), photo->thumbURL());
        EXPECT_EQ(photo->fullURL(), photo->coverArtURL());
        // A reverse search starting at position 0 can match only at the very beginning, so the
        // result 0 means that the URL starts with the folder. The URLs are therefore plain paths
        // without a scheme.
        EXPECT_EQ(0u, photo->fullURL()->rfind(resources + "/DefaultNaturePhotos/", 0)) << *photo->fullURL();
    }
    // The collection's assets are the set's photos.
    auto nature = Sets::zeltoDefaultPhotosCollection(Sets::kNaturePhotos);
    ASSERT_TRUE(nature);
    EXPECT_EQ(3u, nature->mediaAssets().size());
    EXPECT_EQ(3u, nature->photoAssets().size());
}

TEST_F(KRXDefaultPhotosCollectionTest, EachSetIsReadOnceAndSharedForTheProcess) {
    const Sets::Photos& first = Sets::zeltoDefaultPhotos(Sets::kNaturePhotos);
    // A second scan of the folder would now find four photos, so the count of three below shows
    // that the folder was not read again.
    writeBytes(resources + "/DefaultNaturePhotos/z-late.png", vtest::markedPNG(4, 4));
    const Sets::Photos& again = Sets::zeltoDefaultPhotos(Sets::kNaturePhotos);
    // Addresses are compared, not contents: callers may hold the reference, and a later call must
    // answer the very same list.
    EXPECT_EQ(&first, &again);
    EXPECT_EQ(3u, again.size());
    EXPECT_EQ(Sets::zeltoDefaultPhotosCollection(1), Sets::zeltoDefaultPhotosCollection(1));

    // An empty folder and a missing one give empty sets, kept like any other.
    const Sets::Photos& animals = Sets::zeltoDefaultPhotos(Sets::kAnimalPhotos);
    EXPECT_TRUE(animals.empty());
    writeBytes(resources + "/DefaultAnimalPhotos/late.png", vtest::markedPNG(4, 4));
    EXPECT_TRUE(Sets::zeltoDefaultPhotos(Sets::kAnimalPhotos).empty());
    // The same address after a photo was added shows that an empty result is remembered as well
    // and does not count as not yet read.
    EXPECT_EQ(&animals, &Sets::zeltoDefaultPhotos(Sets::kAnimalPhotos));
    EXPECT_TRUE(Sets::zeltoDefaultPhotos(Sets::kFlowerPhotos).empty());
}

TEST_F(KRXDefaultPhotosCollectionTest, CollectionsCarryTheirNameAndIDAndUnknownTypesHaveNone) {
    struct Row {
        int64_t type;
        const char* id;
        const char* nameKey;
    } rows[] = {
        {0, "WQUScreenSaverDefaultNaturePhotoCollection", "WQUSettingScreenSaverDefaultNaturePhotos"},
        {1, "WQUScreenSaverDefaultAnimalPhotoCollection", "WQUSettingScreenSaverDefaultAnimalPhotos"},
        {2, "WQUScreenSaverDefaultFlowerPhotoCollection", "WQUSettingScreenSaverDefaultFlowersPhotos"},
    };
    for (const Row& row : rows) {
        auto collection = Sets::zeltoDefaultPhotosCollection(row.type);
        ASSERT_TRUE(collection) << row.type;
        EXPECT_EQ(row.type, collection->photosType());
        EXPECT_EQ(std::optional<std::string>(row.id), collection->collectionID());
        // No string table here: the lookup answers the key.
        EXPECT_EQ(std::optional<std::string>(row.nameKey), collection->collectionName());
    }
    // The types run from 0 to 2, so 3 and -1 lie just outside either end. They give a null
    // collection and an empty list.
    for (int64_t type : {int64_t(3), int64_t(-1)}) {
        EXPECT_FALSE(Sets::zeltoDefaultPhotosCollection(type)) << type;
        EXPECT_TRUE(Sets::zeltoDefaultPhotos(type).empty()) << type;
    }
    EXPECT_EQ(0, Sets::unsetDefaultPhotosType());

    // The settings' seam answers the nature set where none was chosen.
    KRXBuiltInPhotoSets seam;
    // The seam answers a plain object reference, so the collection is converted to that type
    // before the two are compared. The unset type is 0, which is the nature set.
    EXPECT_EQ(pf::Ref<pf::Object>(Sets::zeltoDefaultPhotosCollection(0)),
              seam.zeltoDefaultPhotosCollection(seam.unsetDefaultPhotosType()));
    EXPECT_FALSE(seam.zeltoDefaultPhotosCollection(3));
}

}  // namespace
