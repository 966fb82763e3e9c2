/*
 * Runs a shared-album model for one account against a fake cloud server and checks the reports it
 * sends to its observer. A test puts a change set on the server, asks the model to refresh or act,
 * and waits until the observer has logged enough lines. Those lines, the model's lookups and the
 * requests the server received are then compared with the change set. Reports may arrive on
 * another thread, so the log is guarded by a mutex and the tests poll instead of reading at once.
 */
#include "photos/KRXHalvernSharedZFAccessObject.h"
#include "platform/base/Error.h"
#include "platform/cloudphotos/CloudAlbumModelObserver.h"
#include "platform/cloudphotos/CloudAlbumObjects.h"
#include "platform/cloudphotos/CloudAlbumPlatform.h"
#include "platform/cloudphotos/CloudAlbumServiceModel.h"
#include "platform/cloudphotos/CloudStreamAsset.h"
#include "platform/foundation/FileSystem.h"
#include "tests/photos/HalvernTestSupport.h"
#include "tests/support/TestImages.h"
#include "tests/support/TestRoot.h"
#include "tests/support/cloudphotos/FakeCloud.h"

#include <gtest/gtest.h>

#include <mutex>

namespace {

// Records the model's reports as lines.
class ReportLog final : public pf::Object, public pf::CloudAlbumModelObserver {
public:
    using Model = pf::CloudAlbumModel;
    void modelDidFindNewAlbums(Model*, const std::vector<pf::Ref<pf::CloudAlbum>>& a) override { add("newAlbums", a.size()); }
    void modelDidFindDeletedAlbums(Model*, const std::vector<pf::Ref<pf::CloudAlbum>>& a) override { add("deletedAlbums", a.size()); }
    void modelDidFindAlbumMetadataChange(Model*, const pf::Ref<pf::CloudAlbum>& a) override { add("metadata " + a->GUID); }
    void modelDidFindNewAccessControlsForAlbum(Model*, const std::vector<pf::Ref<pf::CloudAccessControl>>& c,
                                               const pf::Ref<pf::CloudAlbum>&) override { add("newControls", c.size()); }
    void modelDidFindDeletedAccessControlsForAlbum(Model*, const std::vector<pf::Ref<pf::CloudAccessControl>>& c,
                                                   const pf::Ref<pf::CloudAlbum>&) override { add("deletedControls", c.size()); }
    void modelDidFindAccessControlChangeForAlbum(Model*, const pf::Ref<pf::CloudAccessControl>&,
                                                 const pf::Ref<pf::CloudAlbum>&) override { add("controlChange"); }
    void modelDidMarkAlbumAsHavingUnreadContent(Model*, const pf::Ref<pf::CloudAlbum>& a, bool u) override {
        add("albumUnread " + a->GUID + (u ? " YES" : " NO"));
    }
    // The album's GUID goes before the count, so one new collection in album A reads "newAssets A
    // x1".
    void modelDidFindNewAssetCollectionsForAlbum(Model*, const std::vector<pf::Ref<pf::CloudAlbumAssetCollection>>& c,
                                                 const pf::Ref<pf::CloudAlbum>& a) override { add("newAssets " + a->GUID, c.size()); }
    void modelDidFindDeletedAssetCollectionsForAlbum(Model*, const std::vector<pf::Ref<pf::CloudAlbumAssetCollection>>& c,
                                                     const pf::Ref<pf::CloudAlbum>& a) override {
        add("deletedAssets " + a->GUID, c.size());
    }
    void modelDidMarkAssetCollectionAsHavingUnreadComments(Model*, const pf::Ref<pf::CloudAlbumAssetCollection>& c,
                                                           const pf::Ref<pf::CloudAlbum>&, bool) override { add("unreadComments " + c->GUID); }
    void modelDidFindDeletedCommentsForAssetCollection(Model*, const std::vector<pf::Ref<pf::CloudComment>>& c,
                                                       const pf::Ref<pf::CloudAlbumAssetCollection>&,
                                                       const pf::Ref<pf::CloudAlbum>&) override { add("deletedComments", c.size()); }
    void modelDidFindNewCommentsForAssetCollection(Model*, const std::vector<pf::Ref<pf::CloudComment>>& c,
                                                   const pf::Ref<pf::CloudAlbumAssetCollection>& a,
                                                   const pf::Ref<pf::CloudAlbum>&) override { add("newComments " + a->GUID, c.size()); }
    void modelDidFindCommentChangeForAssetCollection(Model*, const pf::Ref<pf::CloudComment>&,
                                                     const pf::Ref<pf::CloudAlbumAssetCollection>&,
                                                     const pf::Ref<pf::CloudAlbum>&) override { add("commentChange"); }
    // The album is written as received, even when empty: an error without an album gives "accepted
    // error" with two spaces.
    void modelDidFinishAcceptingInvitationForAlbumError(Model*, const std::string& album, const pf::Ref<pf::Error>& e) override {
        add("accepted " + album + (e ? " error" : ""));
    }
    void modelDidFinishRetrievingAssetInAlbumError(Model*, const pf::Ref<pf::CloudStreamAsset>& asset,
                                                   const pf::Ref<pf::CloudAlbum>&, const pf::Ref<pf::Error>& e) override {
        // Locks here because it does not go through add(). Calling add() under this lock would
        // deadlock, as std::mutex is not recursive. Retrievals therefore leave no line, and
        // waitForReports() does not count them. The path is read only when there was no error.
        std::lock_guard lock(mutex);
        retrievedPaths.push_back(e ? "error" : asset->path());
    }
    // Returns a copy made under the lock, so callers can compare it while more reports arrive. It
    // must not be called with the mutex already held.
    std::vector<std::string> lines() {
        std::lock_guard lock(mutex);
        return _lines;
    }
    // Guards both vectors. It is public because tests read `retrievedPaths` directly and have to
    // take the lock themselves.
    std::mutex mutex;
    std::vector<std::string> retrievedPaths;

private:
    // A count of zero adds no suffix: ("newAlbums", 2) becomes "newAlbums x2", while a report
    // about a single object keeps its bare text.
    void add(const std::string& line, size_t count = 0) {
        std::lock_guard lock(mutex);
        _lines.push_back(count ? line + " x" + std::to_string(count) : line);
    }
    std::vector<std::string> _lines;
};

// Returns the complete set each time, not a difference. The entries refer to each other by GUID:
// invitation "inv" belongs to album P, while the access control and collection a1 belong to album
// A. With a comment, the only addition is k1 on a1, so a second refresh has exactly one new thing
// to find.
pf::Value changes(bool withComment) {
    pf::Value comments = pf::Value::array();
    if (withComment)
        comments.append(pf::Value::dictionary(
            {{"guid", "k1"}, {"assetCollectionGUID", "a1"}, {"text", "nice"}, {"isLike", false}}));
    return pf::Value::dictionary({
        {"albums", pf::Value::array({pf::Value::dictionary({{"guid", "A"}, {"name", "Trip"}, {"relationshipState", 0}}),
                                     pf::Value::dictionary({{"guid", "P"}, {"name", "Party"}, {"relationshipState", 1}})})},
        {"invitations", pf::Value::array({pf::Value::dictionary({{"guid", "inv"}, {"albumGUID", "P"}})})},
        {"accessControls", pf::Value::array({pf::Value::dictionary({{"guid", "ac"}, {"albumGUID", "A"}, {"personID", "123"}})})},
        {"assetCollections",
         pf::Value::array({pf::Value::dictionary(
             {{"guid", "a1"},
              {"albumGUID", "A"},
              {"caption", "beach"},
              {"assets", pf::Value::array({vtest::fixtureAsset("a1a1", 64, 48, 100, "2014-01-01T00:00:00Z")})}})})},
        {"comments", comments},
    });
}

class HalvernAlbumServiceTest : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so nothing runs against a
        // server that did not start. The server also has to be up first because the sign-in below
        // uses its URL.
        ASSERT_TRUE(cloud.isRunning());
        // Called for its effect only; the returned object is not used.
        KRXHalvernSharedZFAccessObject::albumSharingDaemon();
        vtest::signInCloudAccount(accounts, "123", cloud.url(""));
        // Shares the name a1a1 and the 64 by 48 size with the asset described in changes(), so the
        // retrieval test has an image to fetch.
        cloud.writeFile("a1a1.jpg", vtest::markedJPEG(64, 48));
        setChanges(false);
        // The model is given only a weak reference, so the fixture's own `reports` member is what
        // keeps the log alive.
        model->addObserver(pf::IWeak<pf::CloudAlbumModelObserver>(reports));
    }
    void TearDown() override { accounts.setCurrentAccount(nullptr); }
    // Builds the whole fixture anew, so the video URL answer has to be included each time along
    // with the changes.
    void setChanges(bool withComment) {
        cloud.setFixture(pf::Value::dictionary({{"sharedstreams", pf::Value::dictionary(
            {{"changes", changes(withComment)},
             {"videourl", pf::Value::dictionary({{"urls", pf::Value::array({"https://v.example/1"})},
                                                 {"expiry", "2030-01-01T00:00:00Z"}})}})}}));
    }
    // Counts all lines since the test began, not those since the last wait: after three lines from
    // a refresh, waiting for one more means passing 4.
    bool waitForReports(size_t count) {
        return vtest::spinUntil([&] { return reports->lines().size() >= count; });
    }

    vtest::TestRoot root;
    vtest::CloudAccountManager accounts;
    vtest::FakeCloud cloud;
    // Made during fixture construction, before SetUp signs the account in, so refreshes and
    // actions belong in the test body. Members are destroyed in reverse order, so this handle is
    // released while the server still exists.
    pf::Ref<pf::CloudAlbumServiceModel> model = pf::make<pf::CloudAlbumServiceModel>("123");
    pf::Ref<ReportLog> reports = pf::make<ReportLog>();
};

TEST_F(HalvernAlbumServiceTest, ARefreshReportsWhatChangedSinceTheLastOne) {
    model->refreshWithReset(false);
    ASSERT_TRUE(waitForReports(3));
    // Against an empty model everything counts as new: two albums, one access control and one
    // collection. The invitation produces no line of its own and is checked through the lookup
    // below. The comparison fixes the order of the reports as well.
    EXPECT_EQ(reports->lines(), (std::vector<std::string>{"newAlbums x2", "newControls x1", "newAssets A x1"}));
    EXPECT_EQ(model->albumGUIDs(), (std::vector<std::string>{"A", "P"}));
    EXPECT_EQ(model->invitationForAlbumWithGUID("P")->GUID, "inv");
    EXPECT_EQ(model->assetCollectionWithGUID("a1")->caption, "beach");
    auto posts = cloud.requestsEndingWith("/123/sharedstreams/changes");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].header("Authorization"), "Token token-123");

    setChanges(true);
    // Without a reset the model keeps what it learned, so the resent albums, control and
    // collection are not reported again and the comment is the only fourth line.
    model->refreshWithReset(false);
    ASSERT_TRUE(waitForReports(4));
    EXPECT_EQ(reports->lines().back(), "newComments a1 x1");
}

TEST_F(HalvernAlbumServiceTest, ActionsRetrievalsAndVideoURLsGoToTheSharingURL) {
    model->refreshWithReset(false);
    ASSERT_TRUE(waitForReports(3));
    model->acceptInvitationWithGUID("inv");
    ASSERT_TRUE(waitForReports(4));
    // The call named the invitation but the report names its album. The model can make that link
    // only because the refresh delivered "inv" with album P.
    EXPECT_EQ(reports->lines().back(), "accepted P");
    // The quotes are part of the search, so the GUID must appear as a complete JSON string and not
    // as part of a longer word.
    EXPECT_NE(cloud.requestsEndingWith("/sharedstreams/acceptInvitation")[0].body.find("\"inv\""), std::string::npos);

    model->retrieveAssetsInAlbumWithGUID(model->assetCollectionWithGUID("a1")->assets, "A");
    ASSERT_TRUE(vtest::spinUntil([&] {
        // The list may be filled from another thread, so the condition takes the log's mutex on
        // each poll.
        std::lock_guard lock(reports->mutex);
        return !reports->retrievedPaths.empty();
    }));
    std::string path = reports->retrievedPaths[0];
    ASSERT_NE(path, "error");
    EXPECT_NE(path.find("/Halvern/albumshare/"), std::string::npos);
    // Compares the stored file's byte count with a newly made image of the same dimensions, so a
    // cut-off download would fail here.
    EXPECT_EQ(pf::readFile(path)->size(), vtest::markedJPEG(64, 48).size());

    // The flag is set after the list is written, so once the wait sees true, the list is complete
    // and visible to this thread. The block captures these locals by reference, so they must still
    // exist when it runs.
    std::atomic<bool> answered{false};
    std::vector<std::string> urls;
    model->videoURLsForAssetCollectionWithGUIDForMediaAssetTypeCompletionBlock(
        "a1", 7, [&](pf::Ref<pf::Error> error, std::vector<std::string> list, pf::Date) {
            urls = list;
            answered = true;
        });
    ASSERT_TRUE(vtest::spinUntil([&] { return answered.load(); }));
    EXPECT_EQ(urls, std::vector<std::string>{"https://v.example/1"});
}

TEST_F(HalvernAlbumServiceTest, ARefusedAcceptanceReportsItsError) {
    // Must be in place before the call, so that the acceptance is answered with status 401.
    cloud.setScript(pf::Value::dictionary({{"acceptInvitation", pf::Value::dictionary({{"status", 401}})}}));
    model->acceptInvitationWithGUID("inv");
    ASSERT_TRUE(waitForReports(1));
    // No refresh ran in this test, so the model knows no album for "inv" and the name is empty,
    // which leaves two spaces before "error".
    EXPECT_EQ(reports->lines().back(), "accepted  error");
}

}  // namespace
