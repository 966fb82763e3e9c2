#include "sharing/library/KRXDatabasesResponse.h"

#include "platform/services/KRXCloudDataClient.h"
#include "platform/services/KRXDMAPBuffer.h"
#include "platform/services/KRXStoreAccountManager.h"
#include "platform/store/QVAccount.h"
#include "radio/service/KRXRadioDataClientInterface.h"

namespace {

struct Database {
    int64_t itemID;
    int64_t databaseKind;
};

void addDatabase(KRXDMAPBuffer& buffer, const Database& database, const int32_t* cloudStatus) {
    size_t item = buffer.addHeader("mlit");
    // 'miid' is a four-byte number in the content codes every DAAP client reads by; eight bytes
    // here made clients that read by type find database 0.
    buffer.addInt32DataToAdd("miid", int32_t(database.itemID));
    buffer.addInt64DataToAdd("mper", database.itemID);
    buffer.addInt64DataToAdd("mdbk", database.databaseKind);
    if (cloudStatus) buffer.addInt32DataToAdd("aeCs", *cloudStatus);
    (void)buffer.updateHeaderAtOffset(item);  // opened just above
}

}  // namespace

int32_t KRXDatabasesResponse::cloudStatus() {
    pf::Ref<KRXCloudDataClient> cloud = KRXCloudDataClient::cloudDataClient();
    int64_t sync = cloud->musicSyncStatus();
    int32_t syncValue = sync == 3 ? 3 : sync == 2 ? 2 : 1;
    if (cloud->isFennickAvailableInStoreFront() && cloud->isFennickPurchased())
        return cloud->isFennickEnabled() ? syncValue : 1;
    if (!cloud->isVerdanzaAvailableInStoreFront()) return 5;
    if (!KRXStoreAccountManager::sharedInstance()->activeAccount()) return 4;
    return syncValue;
}

pf::Bytes KRXDatabasesResponse::responseBody() const {
    auto buffer = pf::make<KRXDMAPBuffer>();
    size_t databases = buffer->addHeader("avdb");
    buffer->addInt32DataToAdd("mstt", 200);
    size_t listing = buffer->addHeader("mlcl");
    int32_t count = 0;
    const int32_t status = cloudStatus();
    addDatabase(*buffer, {1, 1}, &status);
    ++count;
    if (KRXRadioDataClientInterface::isRadioConnected()) {
        addDatabase(*buffer, {2, 101}, nullptr);
        ++count;
    }
    addDatabase(*buffer, {3, 102}, nullptr);
    ++count;
    (void)buffer->updateHeaderAtOffset(listing);  // opened above
    buffer->addInt32DataToAdd("mtco", count);
    buffer->addInt32DataToAdd("mrco", count);
    (void)buffer->updateHeaderAtOffset(databases);
    return buffer->bufferData();
}
