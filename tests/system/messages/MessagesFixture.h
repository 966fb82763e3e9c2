/*
 * Supplies what the message service tests share: a delegate that records deliveries, a gate that
 * stalls a dispatch queue, and a fixture that joins a scripted store, a picture server and a real
 * message store. A test normally scripts the store with loadBag, creates the service with
 * makeService, then spins the main loop until the service reaches a state and inspects the
 * delegate. Teardown detaches the delegate, drains the work queue and closes the store, in that
 * order.
 */
#pragma once

#include "media/images/GXImageManager.h"
#include "media/images/GXURLImageProxy.h"
#include "merchants/GXMerchant.h"
#include "merchants/GXMerchantInfo.h"
#include "merchants/KRXMerchantCoordinator.h"
#include "merchants/KRXVendorBag.h"
#include "platform/base/Value.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/store/QVURLBag.h"
#include "system/messages/KRXMessage.h"
#include "system/messages/KRXMessageService.h"
#include "system/messages/KRXMessageServiceDelegate.h"
#include "system/messages/KRXMessagesDB.h"
#include "ui/core/foundation/FileManagerGXAdditions.h"

#include "tests/support/ArtServer.h"
#include "tests/support/TestImages.h"
#include "tests/support/fakestore/FakeStoreTest.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace messagestest {

// What the service handed over, with the blocks to say the user saw it.
class RecordingDelegate final : public pf::Object, public KRXMessageServiceDelegate {
public:
    void messageServiceDidReceiveMessageUserSawMessageBlock(KRXMessageService&, const pf::Ref<KRXMessage>& message,
                                                            UserSawMessageBlock block) override {
        messages.push_back(message);
        // Blocks of both kinds of delivery go into one list in order of arrival. They match
        // messages by index only as long as no URL base has been delivered: after one URL base and
        // one message, the message is at 0 and its block at 1.
        blocks.push_back(std::move(block));
    }
    void messageServiceDidReceiveURLBaseUserSawMessageBlock(KRXMessageService&, const std::string& urlBase,
                                                            UserSawMessageBlock block) override {
        urlBases.push_back(urlBase);
        blocks.push_back(std::move(block));
    }
    std::vector<std::string> identifiers() const {
        std::vector<std::string> ids;
        for (const auto& message : messages) ids.push_back(message->identifier());
        return ids;
    }
    std::vector<pf::Ref<KRXMessage>> messages;
    std::vector<std::string> urlBases;
    std::vector<UserSawMessageBlock> blocks;
};

// Keeps a queue busy until released, so that work posted meanwhile waits behind it.
class QueueGate {
public:
    // The posted block holds its own reference to the state, because the gate's destructor opens
    // it without waiting and may finish before the block wakes up.
    explicit QueueGate(pf::DispatchQueue& queue) : _state(std::make_shared<State>()) {
        auto state = _state;
        queue.async([state] {
            std::unique_lock lock(state->mutex);
            // The predicate covers a gate opened before the queue reached this block: the wait
            // then returns at once and no wakeup is lost.
            state->cv.wait(lock, [&] { return state->open; });
        });
    }
    // A test that returns early on a failed assertion still frees the queue; otherwise a later
    // sync on it would never return.
    ~QueueGate() { open(); }
    void open() {
        std::lock_guard lock(_state->mutex);
        _state->open = true;
        _state->cv.notify_all();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable cv;
        bool open = false;
    };
    std::shared_ptr<State> _state;
};

// A fresh box root with the store stand-in, the image caches, a picture server and a message
// service of its own over a store file in the root.
class MessagesTest : public FakeStoreTest {
protected:
    MessagesTest() {
        // The managers are shared by the process, so they are reset here and again in the
        // destructor to keep cached pictures from passing between tests.
        GXImageManager::_resetSharedManagersForTesting();
        GXURLImageProxy::installFactory();
        KRXMerchantCoordinator::setSingleton(pf::make<KRXMerchantCoordinator>());
        // The pictures differ in size (40 by 30, 20 by 20, 10 by 30), so a test can tell from the
        // dimensions which one it got.
        art.serve("/a.png", vtest::markedPNG(40, 30));
        art.serve("/b.png", vtest::markedPNG(20, 20));
        art.serve("/c.png", vtest::markedPNG(10, 30));
    }
    ~MessagesTest() override {
        // Null when a test never called makeService.
        if (service) {
            service->setDelegate(nullptr);
            // An empty block run synchronously waits for the work queued ahead of it, so that work
            // is done before the store is closed below. A gate still closed on this queue would
            // hang here.
            service->workQueueForTesting().sync([] {});
        }
        if (db) db->closeForTesting();
        KRXMerchantCoordinator::setSingleton(nullptr);
        GXImageManager::_resetSharedManagersForTesting();
    }

    // Kept out of the constructor so a test can prepare the store's answers and files first. The
    // service does its work against the same store object that the test can reach through db.
    void makeService() {
        db = pf::make<KRXMessagesDB>(KRXMessagesDB::storePath());
        service = pf::make<KRXMessageService>(db);
        delegate = pf::make<RecordingDelegate>();
        service->setDelegate(pf::IRef<KRXMessageServiceDelegate>(delegate));
    }

    // The bag (over the stand-in's own) and what else the stand-in answers, loaded as the store
    // loads it.
    void loadBag(pf::Value script) {
        // The script always carries a bag, if only an empty one, so a caller interested in other
        // answers can leave it out.
        if (!script.containsKey("bag")) script.setObjectForKey(pf::Value::dictionary(), "bag");
        store.setScript(script);
        // The shared bag may still hold what an earlier script gave it; it is invalidated after
        // the new script is set, so the load below reads the new one.
        QVURLBag::URLBagForContext()->invalidate();
        // A failed assertion leaves only this function, and the calling test goes on.
        ASSERT_TRUE(QVURLBag::URLBagForContext()->loadSynchronously());
    }
    // Wraps the messages as a successful response: status 200 with a body of the form {"messages":
    // [...]}.
    static pf::Value listAnswer(const pf::Value& messages) {
        return pf::Value::dictionary(
            {{"status", 200}, {"body", pf::Value::dictionary({{"messages", messages}})}});
    }
    pf::Value entry(const std::string& title, const std::string& image) const {
        return pf::Value::dictionary({{"title", title}, {"body", title + " text"}, {"image", art.url(image)}});
    }
    // For "m1" this gives the title "m1 title" and one entry titled "m1" with the text "m1 text"
    // and the picture /a.png. The filters key is absent unless filters are passed.
    pf::Value message(const std::string& id, pf::Value filters = pf::Value()) const {
        pf::Value m = pf::Value::dictionary(
            {{"id", id}, {"title", id + " title"}, {"entries", pf::Value::array({entry(id, "/a.png")})}});
        if (!filters.isNull()) m.setObjectForKey(filters, "filters");
        return m;
    }
    // Runs the main loop while it waits, so blocks posted to the main thread get their turn; the
    // result is false if the state is not reached.
    bool waitForState(const std::string& state) {
        return spinMainUntil([&] { return service->currentState() == state; });
    }
    size_t listRequests() { return store.requestsTo("/messages.json").size(); }
    void setStoreMetadata(const pf::Value& metadata) {
        auto bag = KRXVendorBag::initWithDictionary(pf::Value::dictionary(
            {{"merchant", "lmrs"}, {"minimum-required-version", ""}, {"metadata", metadata}}));
        GXMerchant::lmrs()->setInfo(GXMerchantInfo::infoWithVendorBag(bag));
    }
    // Writes the version into the device property list under the test's root, creating its
    // directory first.
    void setRunningVersion(const std::string& version) {
        ASSERT_TRUE(pf::createDirectory(root.pathFor("etc/vimmera"), true));
        ASSERT_TRUE(pf::writePropertyListToFile(pf::Value::dictionary({{"SystemVersion", version}}),
                                                root.pathFor("etc/vimmera/device.plist"), pf::PropertyListFormat::XML));
    }

    vtest::ArtServer art;
    pf::Ref<KRXMessagesDB> db;
    pf::Ref<KRXMessageService> service;
    pf::Ref<RecordingDelegate> delegate;
};

}  // namespace messagestest
