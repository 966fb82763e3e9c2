// Asks the cloud photo data client by hand, against the stand-in service:
//   halvern-query --root R --url http://127.0.0.1:PORT [--person ID] collections | items ID | like ID | delete ID
// signs the person in with both cloud photo switches on, connects, runs the query (a like or a
// delete finds its photo among the recent updates first) and prints each result's properties,
// then every data-update notification's records as they arrive.
#include "photos/KRXHalvernAOSynchronizer.h"
#include "photos/KRXHalvernDataClient.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataObject.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "settings/store/KRXSettingsFacade.h"
#include "tests/photos/HalvernTestSupport.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Printed in this order for each object. Media items are left out because print() gives their
// number instead of their contents.
constexpr const char* kShown[] = {
    kKRXDataPropertyID, kKRXDataPropertyName, kKRXDataPropertyFotorillCollectionType,
    kKRXDataPropertyCollectionItemCount, kKRXDataPropertyHasNewContent, kKRXDataPropertyParentContainerID,
    kKRXDataPropertyDateCreated, kKRXDataPropertyFotorillBatchID, kKRXDataPropertyFullName,
    kKRXDataPropertyCanBeDeleted, kKRXDataPropertyLikesCount, kKRXDataPropertyLiked, kKRXDataPropertyTotalCommentCount,
};

// Works on the array that a finished query holds. Null properties are passed over, so collections
// and photos can share one list although they carry different properties.
void print(const pf::Value& results) {
    for (const auto& entry : results.arrayValue()) {
        pf::Ref<KRXDataObject> object = entry.objectValueAs<KRXDataObject>();
        // An entry that is not a KRXDataObject is skipped without a line of its own.
        if (!object) continue;
        printf("-\n");
        for (const char* property : kShown) {
            pf::Value value = object->valueForProperty(property);
            if (!value.isNull()) printf("  %s = %s\n", property, value.description().c_str());
        }
        size_t items = object->valueForProperty(kKRXDataPropertyCollectionMediaItems).count();
        if (items) printf("  media items: %zu\n", items);
    }
}

// Turns the client's asynchronous call into a blocking one: the handler sets the flag on the
// global queue while this thread waits, for up to 60 seconds. The status is printed whatever it
// is, and the same query object is handed back so that the caller can read its results.
pf::Ref<KRXDataQuery> run(KRXHalvernDataClient* client, pf::Ref<KRXDataQuery> query) {
    std::atomic<bool> done{false};
    client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(query, 0, pf::DispatchQueue::global(),
                                                                        [&] { done = true; });
    vtest::spinUntil([&] { return done.load(); }, 60);
    printf("query %d: status %d\n", int(query->queryType()), int(query->status()));
    return query;
}

// Builds a query with a single filter. The value is an ID string when items are asked for, and an
// array holding the photo object for a like or a delete.
pf::Ref<KRXDataQuery> query(int32_t type, const char* property, pf::Value value) {
    auto q = pf::make<KRXDataQuery>(type);
    q->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(property, 0, std::move(value)));
    return q;
}

}  // namespace

int main(int argc, char** argv) {
    std::string root, url, person = "123", command, target;
    // The first bare word is the command and a later one the target; with several, the last wins,
    // so "like A B" is about B. The i + 1 < argc tests keep argv[++i] inside the arguments.
    for (int i = 1; i < argc; ++i) {
        if (!strcmp(argv[i], "--root") && i + 1 < argc) root = argv[++i];
        else if (!strcmp(argv[i], "--url") && i + 1 < argc) url = argv[++i];
        else if (!strcmp(argv[i], "--person") && i + 1 < argc) person = argv[++i];
        else if (command.empty()) command = argv[i];
        else target = argv[i];
    }
    // Collections needs no target; the other three commands do, so "items" alone prints the usage
    // and ends with 2.
    bool known = command == "collections" || ((command == "items" || command == "like" || command == "delete") && !target.empty());
    if (root.empty() || url.empty() || !known) {
        fprintf(stderr, "usage: halvern-query --root R --url http://127.0.0.1:PORT [--person ID] "
                        "collections | items ID | like ID | delete ID\n");
        return 2;
    }
    (void)pf::createDirectory(root, true);
    // Set ahead of the accounts, the settings and the client, so that none of them is used before
    // the root is in place.
    pf::setBoxRoot(root);
    vtest::CloudAccountManager accounts;
    vtest::signInCloudAccount(accounts, person, url)->markAccountOptionsAsSet();
    // Both features are switched on before connect(), and the wait after it counts on a report
    // from each. With one of them off, that wait could last its full 30 seconds.
    KRXSettingsFacade::sharedInstance()->setParvelPhotosFeatureEnabled(KRXHalvernDataClient::kFeaturePersonalStream, true);
    KRXSettingsFacade::sharedInstance()->setParvelPhotosFeatureEnabled(KRXHalvernDataClient::kFeatureSharedAlbums, true);

    auto client = pf::make<KRXHalvernDataClient>();
    // Atomic because the count may be raised on another thread while main polls it.
    std::atomic<int> notifications{0};
    // Registered before connect() so that the first reports are counted too. Passing the client as
    // the object limits the block to this client's notifications.
    pf::Ref<pf::Object> token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        kKRXDataClientDataUpdateNotification, client.get(), nullptr, [&](pf::Notification* n) {
            printf("notification: %s\n", n->userInfo()[kKRXDataClientDataUpdateDataInfo].description().c_str());
            ++notifications;
        });
    client->connect();
    if (client->status() != kKRXDataClientStatusConnected) {
        fprintf(stderr, "cannot connect\n");
        return 1;
    }
    // Both services have answered once their first reports are in.
    vtest::spinUntil([&] { return notifications.load() >= 2; }, 30);

    if (command == "collections") {
        auto q = pf::make<KRXDataQuery>(kKRXDataQueryTypeCollections);
        // The media items are asked for by name here, since print() counts them for each
        // collection.
        q->addProperty(kKRXDataPropertyCollectionMediaItems);
        print(run(client.get(), q)->results());
    } else if (command == "items") {
        print(run(client.get(), query(kKRXDataQueryTypeItems, kKRXDataPropertyID, target))->results());
    } else {
        // A like or a delete is sent with the photo object itself, not its ID, so the object has
        // to be found first.
        pf::Ref<KRXDataObject> found;
        // For person 123 this looks in "Recents_123" and then in "123". The search does not stop
        // at a match, so a photo listed in both is taken from the second, and both queries print
        // their status lines.
        for (std::string id : {"Recents_" + person, person}) {
            for (const auto& entry : run(client.get(), query(kKRXDataQueryTypeItems, kKRXDataPropertyID, id))->results().arrayValue())
                if (auto object = entry.objectValueAs<KRXDataObject>();
                    object && object->valueForProperty(kKRXDataPropertyID).stringValue() == target)
                    found = object;
        }
        // Nothing is changed in this case: the tool ends with 1 before the like or delete is
        // built.
        if (!found) {
            fprintf(stderr, "no photo %s\n", target.c_str());
            return 1;
        }
        int32_t type = command == "like" ? KRXHalvernDataClient::kQueryTypeUpdate : KRXHalvernDataClient::kQueryTypeDelete;
        auto q = query(type, kKRXDataPropertyAssets, pf::Value::array({pf::Value(found)}));
        // A delete is told by its query type alone, while a like also carries the new value of the
        // property. It is set to true whatever the photo's present state, so repeating the command
        // does not take the like back.
        if (command == "like") q->setObjectForKey(true, kKRXDataPropertyLiked);
        run(client.get(), q);
        // The albums' model hears of the change at its next refresh, as after a push.
        if (auto sync = client->sharedZFAOSynchronizer())
            if (auto albums = pf::dynamicCast<KRXHalvernSharedZFAccessObject>(sync->accessObject()))
                albums->pushNotificationServerDidReceiveMessageForTopicUserInfo(
                    nullptr, KRXHalvernSharedZFAccessObject::kSharedStreamsPushTopic, pf::Value());
    }
    // Reports the change brings, for a moment.
    int seen = notifications.load();
    vtest::spinUntil([&] { return notifications.load() > seen; }, 3);
    // _exit() does not flush stdio, so without this line output sent to a pipe or a file could be
    // lost.
    fflush(stdout);
    _exit(0);
}
