#pragma once

#include "photos/KRXHalvernAccessObject.h"
#include "photos/KRXHalvernMyZFImageLoadTask.h"
#include "platform/base/Date.h"
#include "platform/base/Value.h"
#include "platform/cloudphotos/CloudStreamSubscriberPlugin.h"
#include "platform/services/KRXPushNotificationListener.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
namespace pf {
class CloudStreamDaemon;
class CloudStreamSubscriber;
}  // namespace pf
class GXImageManager;
class KRXHalvernMyZFAccessObject;
class KRXHalvernMyZFAsset;

class KRXHalvernMyZFAccessObjectDelegate {
public:
    virtual ~KRXHalvernMyZFAccessObjectDelegate() = default;
    // On the synchronizer's queue, after every retrieval request and every deletion.
    virtual void assetsDidChangeForMyZFAccessObject(KRXHalvernMyZFAccessObject* accessObject) = 0;
};

// The box's side of the personal stream of the signed-in cloud account: the stream daemon's
// subscriber and deleter plug-in, the list of asset records (newest 1000 within 280 MiB), their
// SQLite database and the image cache of display-sized photos under the cache folder. Every
// operation runs on the synchronizers' shared queue.
class KRXHalvernMyZFAccessObject final : public KRXHalvernAccessObject,
                                         public pf::CloudStreamSubscriberPlugin,
                                         public pf::CloudStreamDeleterPlugin,
                                         public KRXHalvernMyZFImageLoadTaskDelegate,
                                         public KRXPushNotificationListener {
public:
    static constexpr const char* kSubscriptionPushTopic = "com.zelto.mediastream";
    static constexpr size_t kMaximumAssetCount = 1000;
    static constexpr uint64_t kMaximumAssetBytes = 293601280;

    // The current instance; a new one (the old one torn down) for another person identifier.
    static pf::Ref<KRXHalvernMyZFAccessObject> accessObjectWithZeltoAccount(const pf::Ref<pf::SystemAccount>& account);
    static pf::Ref<KRXHalvernMyZFAccessObject> currentInstance();
    static pf::IRef<pf::CloudStreamSubscriberPlugin> subscriberPluginForPersonID(const std::string& personID);
    static pf::IRef<pf::CloudStreamDeleterPlugin> deleterPluginForPersonID(const std::string& personID);
    static std::optional<std::vector<std::string>> personIDsForPollingTriggeredByPushNotification();

    explicit KRXHalvernMyZFAccessObject(pf::Ref<pf::SystemAccount> zeltoAccount);

    const std::vector<pf::Ref<KRXHalvernMyZFAsset>>& assets() const { return _assets; }
    const pf::Ref<GXImageManager>& imageManager() const { return _imageManager; }
    void removeAssetForAssetID(const std::string& assetID);
    void setDelegate(const pf::IWeak<KRXHalvernMyZFAccessObjectDelegate>& delegate) { _delegate = delegate; }
    // Acts only on the current instance.
    void tearDown() override;
    pf::Ref<pf::CloudStreamSubscriber> subscriber() const;
    const pf::Ref<KRXHalvernMyZFImageLoadTask>& imageLoadTask() const { return _imageLoadTask; }

    // The stream daemon's callbacks; each goes through _queueOperation.
    void subscriberWillAssignPluginAsDelegateOfSubscriber(pf::CloudStreamSubscriber* subscriber) override;
    void subscriberDidRequestAssetRetrievalForAssetCollectionsStreamID(
        pf::CloudStreamSubscriber* subscriber, const std::vector<pf::Ref<pf::CloudAssetCollection>>& collections,
        const std::string& streamID) override;
    void subscriberDidFinishRetrievingAssetError(pf::CloudStreamSubscriber* subscriber,
                                                 const pf::Ref<pf::CloudStreamAsset>& asset,
                                                 const pf::Ref<pf::Error>& error) override;
    void subscriberDidReceiveDeleteForAssetCollectionsStreamID(
        pf::CloudStreamSubscriber* subscriber, const std::vector<pf::Ref<pf::CloudAssetCollection>>& collections,
        const std::string& streamID) override;
    void subscriberDidFinishRequestingAssetRetrievalForStreamID(pf::CloudStreamSubscriber*, const std::string&) override {}
    void subscriberDidFailToRetriveSubscriptionUpdateWithError(pf::CloudStreamSubscriber*,
                                                              const pf::Ref<pf::Error>&) override {}
    void deleterDidFinishDeletingAssetCollectionError(pf::CloudStreamDaemon* deleter,
                                                      const pf::Ref<pf::CloudAssetCollection>& collection,
                                                      const pf::Ref<pf::Error>& error) override;

    void pushNotificationServerDidReceiveMessageForTopicUserInfo(KRXPushNotificationServer* server,
                                                                const std::string& topic,
                                                                const pf::Value& userInfo) override;
    void imageLoadTaskDidChangeShouldPerformLoad(KRXHalvernMyZFImageLoadTask* task) override;

    // The asset database.
    void _createOrOpenDB();
    // Null when the rows cannot be read; empty without a database.
    std::optional<std::vector<pf::Ref<KRXHalvernMyZFAsset>>> _loadAssetsFromDB();
    void _insertDBAssets(const std::vector<pf::Ref<KRXHalvernMyZFAsset>>& records);
    void _insertDBAsset(const KRXHalvernMyZFAsset& record);
    void _updateDBAssetNewState(const KRXHalvernMyZFAsset& record, int32_t state);
    void _removeDBAssets(const std::vector<pf::Ref<KRXHalvernMyZFAsset>>& records);
    void _removeDBAsset(const KRXHalvernMyZFAsset& record);
    void _removeDB();
    static std::string _dbCachePathForPersonID(const std::string& personID);
    // "yyyy-MM-dd HH:mm:ss" in UTC.
    static std::string formatDatabaseDate(const pf::Date& date);
    static std::optional<pf::Date> parseDatabaseDate(const std::string& text);
    // The stored form of a stream asset: a binary property list of fixed keys, its file named
    // inside the stream folder. Null for a blob that fails the checks.
    static std::optional<pf::Bytes> encodeStreamAsset(const pf::CloudStreamAsset& asset, const std::string& streamFolder);
    static pf::Ref<pf::CloudStreamAsset> decodeStreamAsset(const pf::Bytes& blob, const std::string& streamFolder);
    // The person identifier as a file name: itself when only letters, digits, "-" and "_",
    // else its lower-case hex SHA-256.
    static std::string fileNameForPersonID(const std::string& personID);

    // The image cache.
    void _loadImages();
    pf::Ref<KRXImage> _imageForAssetID(const std::string& assetID);
    std::optional<std::string> _imagePathForAssetID(const std::string& assetID);
    void _purgeImageForAssetID(const std::string&) {}
    void _purgeImages();
    void _writeImageFromImageDataAssetIDCompletionHandler(const pf::Bytes& data, const std::string& assetID,
                                                         std::function<void(std::optional<std::string> path)> handler);
    static std::string _imageCachePathForPersonID(const std::string& personID);

    // Tests: the daemon the object talks to (the platform's by default).
    static void setDaemonForTesting(pf::Ref<pf::CloudStreamDaemon> daemon);

    void _runSetup() override;
    void _tearDown() override;
    pf::Ref<KRXImage> _imageForAssetIDCanLoad(const std::string& assetID, bool* canLoad) override;
    pf::Ref<KRXHalvernAsset> _imageTokenForAssetID(const std::string& assetID) override;
    void _loadImageForImageTokens(const std::vector<pf::Ref<KRXHalvernAsset>>& tokens) override;

protected:
    ~KRXHalvernMyZFAccessObject() override;

private:
    pf::Ref<pf::CloudStreamDaemon> daemon() const;
    pf::Ref<KRXHalvernMyZFAsset> _assetForAssetID(const std::string& assetID) const;
    void _didRequestAssetRetrievalForAssetCollections(const std::vector<pf::Ref<pf::CloudAssetCollection>>& collections);
    std::vector<pf::Ref<KRXHalvernMyZFAsset>> trimmedAssets() const;
    void _didFinishRetrievingAssetImageDataError(const pf::Ref<pf::CloudStreamAsset>& asset,
                                                 const std::optional<pf::Bytes>& imageData, pf::Ref<pf::Error> error);
    void _didReceiveDeleteForAssetCollections(const std::vector<pf::Ref<pf::CloudAssetCollection>>& collections);
    void _didFinishDeletingAssetCollectionError(const pf::Ref<pf::CloudAssetCollection>& collection);
    void _removeAssets(const std::vector<pf::Ref<KRXHalvernMyZFAsset>>& records);
    void removeAssetsWithMasterHashes(const std::vector<pf::Bytes>& hashes);
    void _imageLoadTaskPerform();
    void tellDelegate();
    // Runs on the shared queue whether or not the object is still set up.
    void runOnSharedQueue(std::function<void()> block);
    sqlite3_stmt* statement(sqlite3_stmt** slot, const char* text);
    void sortAssets();
    // Finalises the statements and closes the connection; the file stays.
    void closeDB();

    std::vector<pf::Ref<KRXHalvernMyZFAsset>> _assets;
    pf::Ref<GXImageManager> _imageManager;
    pf::IWeak<KRXHalvernMyZFAccessObjectDelegate> _delegate;
    pf::Weak<pf::CloudStreamSubscriber> _subscriber;
    pf::Ref<KRXHalvernMyZFImageLoadTask> _imageLoadTask;
    sqlite3* _db = nullptr;
    sqlite3_stmt* _selectStatement = nullptr;
    sqlite3_stmt* _insertStatement = nullptr;
    sqlite3_stmt* _updateStatement = nullptr;
    sqlite3_stmt* _deleteStatement = nullptr;
};
