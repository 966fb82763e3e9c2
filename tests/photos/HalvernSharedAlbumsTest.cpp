#include "photos/KRXHalvernAOSynchronizer.h"
#include "photos/KRXHalvernAsset.h"
#include "photos/KRXHalvernImageFetchRecord.h"
#include "photos/KRXHalvernSharedZFAccessObject.h"
#include "photos/KRXHalvernSharedZFPlatform.h"
#include "platform/accounts/SystemAccount.h"
#include "platform/base/Error.h"
#include "platform/cloudphotos/CloudAlbumModel.h"
#include "platform/cloudphotos/CloudAlbumObjects.h"
#include "platform/cloudphotos/CloudAlbumPlatform.h"
#include "platform/cloudphotos/CloudStreamAsset.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileSystem.h"
#include "platform/graphics/Image.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXPushNotificationServer.h"
#include "tests/photos/HalvernTestSupport.h"
#include "tests/support/TestRoot.h"
#include "tests/ui/doubles/LogCapture.h"
#include "tests/ui/doubles/ManualClockScope.h"

#include <gtest/gtest.h>

#include <mutex>

namespace {

pf::Ref<pf::CloudAlbum> album(const std::string& guid, int relationshipState) {
    auto a = pf::make<pf::CloudAlbum>();
    a->GUID = guid;
    a->relationshipState = relationshipState;
    return a;
}

pf::Ref<pf::CloudAlbumAssetCollection> photo(const std::string& guid, const std::string& albumGUID) {
    auto c = pf::make<pf::CloudAlbumAssetCollection>();
    c->GUID = guid;
    c->albumGUID = albumGUID;
    auto asset = pf::make<pf::CloudStreamAsset>();
    asset->setPixelSize(640, 480);
    asset->setMediaAssetType(1);
    asset->setFileHash({uint8_t(guid.size()), uint8_t(guid.back())});
    asset->setAssetCollectionGUID(guid);
    asset->setAlbumGUID(albumGUID);
    c->assets.push_back(asset);
    return c;
}

// A server-side model that answers from what the test put in and records the calls.
class RecordingModel final : public pf::CloudAlbumModel {
public:
    const std::string& personID() const override { return _person; }
    void refreshWithReset(bool reset) override { record("refresh"); }
    std::vector<std::string> albumGUIDs() const override {
        std::vector<std::string> guids;
        for (const auto& a : albumList) guids.push_back(a->GUID);
        return guids;
    }
    std::vector<pf::Ref<pf::CloudAlbum>> albums() const override { return albumList; }
    pf::Ref<pf::CloudAlbum> albumWithGUID(const std::string& guid) const override {
        for (const auto& a : albumList)
            if (a->GUID == guid) return a;
        return nullptr;
    }
    void deleteAlbumWithGUID(const std::string& guid) override { record("deleteAlbum " + guid); }
    pf::Ref<pf::CloudAlbumInvitation> invitationForAlbumWithGUID(const std::string& guid) const override {
        if (guid == withdrawn) return nullptr;
        auto invitation = pf::make<pf::CloudAlbumInvitation>();
        invitation->GUID = "inv-" + guid;
        invitation->albumGUID = guid;
        return invitation;
    }
    std::vector<pf::Ref<pf::CloudAccessControl>> accessControlsForAlbumWithGUID(const std::string&) const override { return {}; }
    bool isAlbumWithGUIDMarkedAsUnviewed(const std::string&) const override { return false; }
    void markAlbumGUIDAsViewed(const std::string& guid) override { record("viewed " + guid); }
    void acceptInvitationWithGUID(const std::string& guid) override { record("accept " + guid); }
    void rejectInvitationWithGUID(const std::string& guid) override { record("reject " + guid); }
    void unsubscribeFromAlbumWithGUID(const std::string& guid) override { record("unsubscribe " + guid); }
    std::vector<std::string> assetCollectionGUIDsInAlbumWithGUID(const std::string& guid) const override {
        std::vector<std::string> guids;
        for (const auto& c : assetCollectionsInAlbumWithGUID(guid)) guids.push_back(c->GUID);
        return guids;
    }
    pf::Ref<pf::CloudAlbumAssetCollection> assetCollectionWithGUID(const std::string& guid) const override {
        for (const auto& c : collections)
            if (c->GUID == guid) return c;
        return nullptr;
    }
    std::vector<pf::Ref<pf::CloudAlbumAssetCollection>> assetCollectionsInAlbumWithGUID(const std::string& guid) const override {
        std::vector<pf::Ref<pf::CloudAlbumAssetCollection>> result;
        for (const auto& c : collections)
            if (c->albumGUID == guid) result.push_back(c);
        return result;
    }
    void deleteAssetCollectionWithGUID(const std::string& guid) override { record("deleteAsset " + guid); }
    bool isAssetCollectionWithGUIDMarkedAsUnviewed(const std::string&) const override { return false; }
    void addCommentsToAssetCollectionWithGUID(const std::vector<pf::Ref<pf::CloudComment>>& comments,
                                              const std::string& guid) override {
        record("comment " + guid + " " + std::to_string(comments.size()));
    }
    void deleteCommentWithGUID(const std::string& guid) override { record("deleteComment " + guid); }
    std::optional<pf::Date> lastViewedCommentDateForAssetCollectionWithGUID(const std::string&) const override {
        return std::nullopt;
    }
    void markCommentsForAssetCollectionWithGUIDAsViewedWithLastViewedDate(const std::string& guid, const pf::Date&) override {
        record("commentsViewed " + guid);
    }
    void retrieveAssetsInAlbumWithGUID(const std::vector<pf::Ref<pf::CloudStreamAsset>>& assets,
                                       const std::string& albumGUID) override {
        std::string line = "retrieve " + albumGUID;
        for (const auto& asset : assets) line += " " + asset->assetCollectionGUID();
        record(line);
    }
    void videoURLsForAssetCollectionWithGUIDForMediaAssetTypeCompletionBlock(const std::string& guid, int type,
                                                                             VideoURLsHandler handler) override {
        record("videoURL " + guid + " " + std::to_string(type));
        handler(nullptr, {"https://video.example/" + guid, "https://video.example/second"}, videoExpiry);
    }
    void addObserver(const pf::IWeak<pf::CloudAlbumModelObserver>&) override {}
    void removeObserver(const pf::CloudAlbumModelObserver*) override {}

    std::vector<std::string> calls() {
        std::lock_guard lock(_mutex);
        return _calls;
    }

    // The album whose invitation its owner took back.
    std::string withdrawn;
    std::vector<pf::Ref<pf::CloudAlbum>> albumList;
    std::vector<pf::Ref<pf::CloudAlbumAssetCollection>> collections;
    pf::Date videoExpiry;

private:
    void record(std::string call) {
        std::lock_guard lock(_mutex);
        _calls.push_back(std::move(call));
    }
    std::mutex _mutex;
    std::string _person = "123";
    std::vector<std::string> _calls;
};

class RecordingDelegate final : public pf::Object, public KRXHalvernSharedZFAccessObjectDelegate {
public:
    void sharedZFAccessObjectAlbumsDidAddByAlsoAddingViewableAlbums(KRXHalvernSharedZFAccessObject*, bool viewable) override {
        add(std::string("albumsAdded ") + (viewable ? "YES" : "NO"));
    }
    void sharedZFAccessObjectAlbumsDidRemoveForAlbumIDsByAlsoRemovingViewableAlbums(KRXHalvernSharedZFAccessObject*, const std::vector<std::string>& ids,
                                                                                 bool viewable) override {
        add("albumsRemoved " + join(ids) + (viewable ? " YES" : " NO"));
    }
    void sharedZFAccessObjectAlbumMetadataDidChangeForAlbumID(KRXHalvernSharedZFAccessObject*, const std::string& id) override { add("metadata " + id); }
    void sharedZFAccessObjectSubsribersDidChangeForAlbumIDSubscriptionStatusDidChange(KRXHalvernSharedZFAccessObject*, const std::string& id,
                                                                                    bool mine) override {
        add("subscribers " + id + (mine ? " YES" : " NO"));
    }
    void sharedZFAccessObjectIsAlbumUnviewedDidChangeForAlbumID(KRXHalvernSharedZFAccessObject*, const std::string& id) override { add("unviewed " + id); }
    void sharedZFAccessObjectAssetsDidAddForAlbumID(KRXHalvernSharedZFAccessObject*, const std::string& id) override { add("assetsAdded " + id); }
    void sharedZFAccessObjectAssetsDidRemoveForAssetIDsAlbumID(KRXHalvernSharedZFAccessObject*, const std::vector<std::string>& ids,
                                                              const std::string& id) override {
        add("assetsRemoved " + join(ids) + " " + id);
    }
    void sharedZFAccessObjectCommentsDidChangeForAssetIDAlbumIDLikeStatusDidChange(KRXHalvernSharedZFAccessObject*, const std::string& asset,
                                                                                 const std::string& id, bool like) override {
        add("comments " + asset + " " + id + (like ? " YES" : " NO"));
    }
    void sharedZFAccessObjectIsAssetUnviewedDidChangeForAssetIDAlbumID(KRXHalvernSharedZFAccessObject*, const std::string& asset,
                                                                      const std::string& id) override {
        add("assetUnviewed " + asset + " " + id);
    }
    std::vector<std::string> calls() {
        std::lock_guard lock(_mutex);
        return _calls;
    }

private:
    static std::string join(const std::vector<std::string>& ids) {
        std::string out;
        for (const auto& id : ids) out += (out.empty() ? "" : ",") + id;
        return out;
    }
    void add(std::string call) {
        std::lock_guard lock(_mutex);
        _calls.push_back(std::move(call));
    }
    std::mutex _mutex;
    std::vector<std::string> _calls;
};

class HalvernSharedAlbumsTest : public testing::Test {
protected:
    void SetUp() override {
        KRXHalvernAccessObject::resetFetchQueueForTesting();
        KRXPushNotificationServer::sharedInstance()->start(false);
        vtest::writeDeviceFile(true);
        account = vtest::signInCloudAccount(accounts, "123", "https://cloud.example");
        model->albumList = {album("A", 0), album("B", 2), album("P", 1)};
        model->collections = {photo("a1", "A"), photo("a2", "A"), photo("b1", "B"), photo("orphan", "gone")};
        KRXHalvernSharedZFAccessObject::albumSharingDaemon()->setModelForPersonIDForTesting(model, "123");
        pf::Ref<pf::SystemAccount> record = account->zeltoAccount();
        pf::Ref<RecordingDelegate> listener = delegate;
        sync = KRXHalvernAOSynchronizer::syncAccessObjectWithFactory([record, listener] {
            auto object = KRXHalvernSharedZFAccessObject::accessObjectWithZeltoAccount(record);
            object->setDelegate(pf::IWeak<KRXHalvernSharedZFAccessObjectDelegate>(listener));
            return pf::Ref<KRXHalvernAccessObject>(object);
        });
        albums = pf::dynamicCast<KRXHalvernSharedZFAccessObject>(sync->accessObject());
    }
    void TearDown() override {
        sync->tearDownWithHandler(nullptr);
        KRXHalvernSharedZFAccessObject::albumSharingDaemon()->setModelForPersonIDForTesting(nullptr, "123");
        accounts.setCurrentAccount(nullptr);
    }
    // What the queued steps so far have told the delegate.
    std::vector<std::string> delegateCalls() {
        KRXHalvernAOSynchronizer::sharedQueue()->sync([] {});
        return delegate->calls();
    }
    pf::Ref<pf::CloudAccessControl> control(const std::string& person) {
        auto c = pf::make<pf::CloudAccessControl>();
        c->personID = person;
        return c;
    }
    pf::Ref<pf::CloudComment> comment(bool like) {
        auto c = pf::make<pf::CloudComment>();
        c->isLike = like;
        return c;
    }

    vtest::TestRoot root;
    vtest::CloudAccountManager accounts;
    pf::Ref<KRXParvelAccount> account;
    pf::Ref<RecordingModel> model = pf::make<RecordingModel>();
    pf::Ref<RecordingDelegate> delegate = pf::make<RecordingDelegate>();
    pf::Ref<KRXHalvernAOSynchronizer> sync;
    pf::Ref<KRXHalvernSharedZFAccessObject> albums;
};

TEST_F(HalvernSharedAlbumsTest, SetUpListensForTheTopicAndRefreshesAndAPushRefreshesAgain) {
    EXPECT_EQ(model->calls(), std::vector<std::string>{"refresh"});
    EXPECT_TRUE(albums->hasMediaURLCache());
    EXPECT_TRUE(KRXPushNotificationServer::sharedInstance()->deliverMessageForTopicUserInfo(
        KRXHalvernSharedZFAccessObject::kSharedStreamsPushTopic, pf::Value::dictionary()));
    EXPECT_TRUE(vtest::spinUntil([&] { return model->calls().size() == 2; }));
}

TEST_F(HalvernSharedAlbumsTest, ReportsAboutAlbumsThatAreNotViewableAreDroppedUnlessTheyAlwaysPass) {
    LogCapture log({"HALVERN"});
    pf::Ref<pf::CloudAlbum> pending = model->albumList[2];
    pf::Ref<pf::CloudAlbum> shared = model->albumList[0];
    albums->modelDidFindNewAssetCollectionsForAlbum(model.get(), {photo("p1", "P")}, pending);
    albums->modelDidFindAlbumMetadataChange(model.get(), pending);
    albums->modelDidFindNewCommentsForAssetCollection(model.get(), {comment(true)}, photo("p1", "P"), pending);
    EXPECT_TRUE(delegateCalls().empty());
    EXPECT_TRUE(log.linesOf("HALVERN").empty());

    // The new-albums report reaches the delegate at once, and says whether any can be shown.
    albums->modelDidFindNewAlbums(model.get(), {pending});
    EXPECT_EQ(delegate->calls(), std::vector<std::string>{"albumsAdded NO"});
    albums->modelDidFindNewAlbums(model.get(), {pending, shared});
    albums->modelDidFindDeletedAlbums(model.get(), {pending, shared});
    albums->modelDidFindNewAssetCollectionsForAlbum(model.get(), {photo("a3", "A")}, shared);
    albums->modelDidFindDeletedAssetCollectionsForAlbum(model.get(), {photo("a1", "A"), photo("a2", "A")}, shared);
    albums->modelDidMarkAssetCollectionAsHavingUnreadComments(model.get(), photo("a1", "A"), shared, true);
    albums->modelDidMarkAlbumAsHavingUnreadContent(model.get(), shared, false);
    EXPECT_EQ(delegateCalls(), (std::vector<std::string>{"albumsAdded NO", "albumsAdded YES", "albumsRemoved P,A YES",
                                                          "assetsAdded A", "assetsRemoved a1,a2 A", "assetUnviewed a1 A",
                                                          "unviewed A"}));
    EXPECT_TRUE(log.contains(5, "HALVERN", "didFindNewAssetCollections albumID: A"));
    EXPECT_TRUE(log.contains(5, "HALVERN", "didMarkAssetCollectionAsHavingUnreadComments assetID: a1 albumID: A"));
}

TEST_F(HalvernSharedAlbumsTest, SubscriberAndCommentReportsSayWhetherTheUserOrALikeIsAmongThem) {
    pf::Ref<pf::CloudAlbum> shared = model->albumList[0];
    albums->modelDidFindNewAccessControlsForAlbum(model.get(), {control("999"), control("123")}, shared);
    albums->modelDidFindDeletedAccessControlsForAlbum(model.get(), {control("999")}, shared);
    albums->modelDidFindAccessControlChangeForAlbum(model.get(), control("123"), shared);
    albums->modelDidFindNewCommentsForAssetCollection(model.get(), {comment(false), comment(true)}, photo("a1", "A"), shared);
    albums->modelDidFindDeletedCommentsForAssetCollection(model.get(), {comment(false)}, photo("a1", "A"), shared);
    albums->modelDidFindCommentChangeForAssetCollection(model.get(), comment(true), photo("a1", "A"), shared);
    EXPECT_EQ(delegateCalls(), (std::vector<std::string>{"subscribers A YES", "subscribers A NO", "subscribers A YES",
                                                          "comments a1 A YES", "comments a1 A NO", "comments a1 A YES"}));
}

TEST_F(HalvernSharedAlbumsTest, ImagesOfOneAlbumGoToTheModelInOneBatch) {
    std::vector<pf::Ref<KRXHalvernAsset>> tokens;
    for (const char* id : {"a1", "b1", "a2", "orphan"}) tokens.push_back(albums->_imageTokenForAssetID(id));
    ASSERT_TRUE(tokens[3]);
    std::vector<std::string> completions;
    KRXHalvernAOSynchronizer::sharedQueue()->sync([&] {
        KRXHalvernAccessObject::_fetchImageForAccessObjectAssetIDPriorityCompletionHandler(
            albums.get(), "orphan", 1, [&](pf::Ref<KRXImage> image) { completions.push_back(image ? "image" : "nil"); });
        albums->_loadImageForImageTokens(tokens);
    });
    std::vector<std::string> calls = model->calls();
    ASSERT_GE(calls.size(), 3u);
    // The orphan's fetch went to the model through the queue first, then the batch.
    EXPECT_EQ(std::vector<std::string>(calls.end() - 2, calls.end()),
              (std::vector<std::string>{"retrieve A a1 a2", "retrieve B b1"}));
    // An asset of no album is cancelled: its waiting handler gets nil.
    EXPECT_EQ(completions, std::vector<std::string>{"nil"});
    EXPECT_FALSE(albums->_imageTokenForAssetID("nothing"));
}

TEST_F(HalvernSharedAlbumsTest, ARetrievedImageCompletesItsFetchAndAFailureCompletesItWithNil) {
    LogCapture log({"HALVERN"});
    std::vector<std::string> completions;
    KRXHalvernAOSynchronizer::sharedQueue()->sync([&] {
        for (const char* id : {"a1", "b1"})
            albums->fetchImageForAssetIDCompletionHandler(id, [&completions, id](pf::Ref<KRXImage> image) {
                completions.push_back(std::string(id) + (image ? ":image" : ":nil"));
            });
    });
    pf::Ref<pf::CloudStreamAsset> a1 = model->collections[0]->assets[0]->copy();
    std::string file = root.pathFor("a1.jpg");
    pf::Bytes jpeg = *pf::Image::imageWithPixels(2, 2, std::vector<uint32_t>(4, 0xFF0000FFu).data())->jpegData(0.9);
    ASSERT_TRUE(pf::writeFileAtomically(file, jpeg));
    a1->setPath(file);
    albums->modelDidFinishRetrievingAssetInAlbumError(model.get(), a1, model->albumList[0], nullptr);
    albums->modelDidFinishRetrievingAssetInAlbumError(
        model.get(), model->collections[2]->assets[0], model->albumList[1],
        pf::Error::withDescription("CloudPhotoErrorDomain", 500, "broken"));
    KRXHalvernAOSynchronizer::sharedQueue()->sync([] {});
    EXPECT_EQ(completions, (std::vector<std::string>{"a1:image", "b1:nil"}));
    ASSERT_EQ(log.linesOf("HALVERN").size() >= 1, true);
    bool logged = false;
    for (const auto& line : log.linesOf("HALVERN")) logged |= line.rfind("Couldn't retrieve image for asset b1: ", 0) == 0;
    EXPECT_TRUE(logged);
}

TEST_F(HalvernSharedAlbumsTest, AVideoURLIsAnsweredFromTheCacheUntilItExpires) {
    ManualClockScope clock;
    model->videoExpiry = pf::Clock::currentDate().dateByAddingTimeInterval(60);
    pf::Ref<pf::CloudStreamAsset> video = model->collections[0]->assets[0]->copy();
    video->setMediaAssetType(7);
    std::vector<std::string> answers;
    auto resolve = [&] {
        KRXHalvernAOSynchronizer::sharedQueue()->sync([&] {
            albums->resolveMediaURLForStreamAssetCompletionHandler(video, [&](std::optional<std::string> url, pf::Ref<pf::Error> error) {
                answers.push_back(url.value_or("none") + (error ? " error" : ""));
            });
        });
        KRXHalvernAOSynchronizer::sharedQueue()->sync([] {});
    };
    resolve();
    resolve();
    EXPECT_EQ(answers, (std::vector<std::string>{"https://video.example/a1", "https://video.example/a1"}));
    EXPECT_EQ(model->calls().size(), 2u);  // the refresh and one video URL question
    EXPECT_EQ(model->calls().back(), "videoURL a1 7");
    clock.advance(61);
    resolve();
    EXPECT_EQ(model->calls().size(), 3u);

    KRXHalvernAOSynchronizer::sharedQueue()->sync([&] {
        albums->resolveMediaURLForStreamAssetCompletionHandler(nullptr, [&](std::optional<std::string> url, pf::Ref<pf::Error> error) {
            answers.push_back(url.value_or("none") + (error ? " error " + std::to_string(error->code()) : ""));
        });
    });
    EXPECT_EQ(answers.back(), "none error 300");
}

TEST_F(HalvernSharedAlbumsTest, EveryAcceptanceIsAnsweredOnceEvenWhenNothingIsLeftToAccept) {
    std::vector<std::string> finished;
    auto recorder = [&](const std::string& name) {
        return [&finished, name](pf::Ref<pf::Error> error) {
            finished.push_back(name + (error ? " error " + std::to_string(error->code()) : " done"));
        };
    };
    // A later acceptance answers the one it takes the place of; the model's first finish then
    // answers the later one, and the second finish finds nobody waiting.
    KRXHalvernAOSynchronizer::sharedQueue()->sync([&] {
        albums->acceptInvitationForAlbumIDCompletionHandler("P", recorder("first"));
        albums->acceptInvitationForAlbumIDCompletionHandler("B", recorder("second"));
    });
    EXPECT_EQ(finished, std::vector<std::string>{"first error " + std::to_string(kKRXHalvernInvitationErrorReplaced)});
    albums->modelDidFinishAcceptingInvitationForAlbumError(model.get(), "P", nullptr);
    albums->modelDidFinishAcceptingInvitationForAlbumError(model.get(), "B", nullptr);
    KRXHalvernAOSynchronizer::sharedQueue()->sync([] {});
    EXPECT_EQ(finished.size(), 2u);
    EXPECT_EQ(finished.back(), "second done");
    std::vector<std::string> calls = model->calls();
    EXPECT_EQ(std::vector<std::string>(calls.end() - 2, calls.end()),
              (std::vector<std::string>{"accept inv-P", "accept inv-B"}));

    // A withdrawn invitation, or no model at all: answered at once, nothing asked of the service,
    // and an acceptance still waiting keeps its place.
    finished.clear();
    KRXHalvernAOSynchronizer::sharedQueue()->sync([&] { albums->acceptInvitationForAlbumIDCompletionHandler("P", recorder("waiting")); });
    model->withdrawn = "B";
    const size_t asked = model->calls().size();
    KRXHalvernAOSynchronizer::sharedQueue()->sync([&] { albums->acceptInvitationForAlbumIDCompletionHandler("B", recorder("withdrawn")); });
    KRXHalvernSharedZFAccessObject::albumSharingDaemon()->setModelForPersonIDForTesting(nullptr, "123");
    KRXHalvernAOSynchronizer::sharedQueue()->sync([&] { albums->acceptInvitationForAlbumIDCompletionHandler("P", recorder("no model")); });
    const std::string gone = " error " + std::to_string(kKRXHalvernInvitationErrorGone);
    EXPECT_EQ(finished, (std::vector<std::string>{"withdrawn" + gone, "no model" + gone}));
    EXPECT_EQ(model->calls().size(), asked);
    albums->modelDidFinishAcceptingInvitationForAlbumError(model.get(), "P", nullptr);
    KRXHalvernAOSynchronizer::sharedQueue()->sync([] {});
    EXPECT_EQ(finished.back(), "waiting done");
}

TEST_F(HalvernSharedAlbumsTest, QueriesAnswerFromTheModel) {
    KRXHalvernAOSynchronizer::sharedQueue()->sync([&] {
        EXPECT_EQ(albums->albumIDs(), (std::vector<std::string>{"A", "B", "P"}));
        EXPECT_EQ(albums->numberOfAssetsForAlbumID("A"), 2u);
        EXPECT_EQ(albums->latestAssetForAlbumID("A")->GUID, "a2");
        EXPECT_FALSE(albums->latestAssetForAlbumID("empty"));
        albums->unsubsribeFromAlbumForAlbumID("B");
        albums->rejectInvitationForAlbumID("P");
        albums->removeAssetForAssetID("a1");
    });
    std::vector<std::string> calls = model->calls();
    EXPECT_EQ(std::vector<std::string>(calls.end() - 3, calls.end()),
              (std::vector<std::string>{"unsubscribe B", "reject inv-P", "deleteAsset a1"}));
}

TEST_F(HalvernSharedAlbumsTest, TheSharingURLIsTheSignedInAccountsOnly) {
    auto platform = pf::make<KRXHalvernSharedZFPlatform>();
    EXPECT_EQ(platform->baseSharingURLForPersonID("123"), "https://cloud.example/123/sharedstreams");
    EXPECT_EQ(platform->baseSharingURLForPersonID("456"), std::nullopt);
    EXPECT_EQ(platform->personIDsEnabledForAlbumSharing(), std::vector<std::string>{"123"});
    EXPECT_TRUE(platform->personIDUsesProductionPushEnvironment("123"));
    EXPECT_FALSE(platform->personIDEnabledForAlbumSharing("456"));
    EXPECT_EQ(platform->pathAlbumSharingDir().substr(platform->pathAlbumSharingDir().size() - 19), "/Halvern/albumshare");
}

}  // namespace
