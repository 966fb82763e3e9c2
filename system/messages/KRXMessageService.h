#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/services/KRXPushNotificationListener.h"
#include "system/messages/KRXMessageServiceDelegate.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class GXStateMachine;
class KRXMessagesDB;
class KRXURLDocument;
namespace pf {
class DispatchQueue;
class Notification;
}

// Posted on the main thread each time the delegate is handed a message or a URL base; object:
// the service.
inline constexpr const char* KRXMessageServiceDidDispatchMessageNotification =
    "KRXMessageServiceDidDispatchMessageNotification";
inline constexpr const char* kKRXMessageServicePushTopic = "com.zelto.vimmeramessages";

// Brings the store's announcements to the screen: fetches the message list, drops what is not
// meant for this box or was seen already, builds each remaining message with its pictures and
// hands them to the delegate one at a time, the next only once the user saw the one before. A push
// on its topic and every load of the store bag ask for a fetch; the messages controller starts and
// pauses delivery so that messages come only while the box is idle.
class KRXMessageService final : public pf::Object, public KRXPushNotificationListener {
public:
    using LoadCompletion = std::function<void(bool success, pf::Ref<KRXMessage> message)>;

    static pf::Ref<KRXMessageService> sharedInstance();
    // The shared service uses the shared store; tests make services of their own.
    explicit KRXMessageService(pf::Ref<KRXMessagesDB> seenMessagesDB);

    void startMessageDelivery();
    void pauseMessageDelivery();

    pf::IRef<KRXMessageServiceDelegate> delegate() const;
    void setDelegate(pf::IRef<KRXMessageServiceDelegate> delegate);

    // Any topic and payload asks for a fetch.
    void pushNotificationServerDidReceiveMessageForTopicUserInfo(KRXPushNotificationServer* server,
                                                                const std::string& topic,
                                                                const pf::Value& userInfo) override;
    void pushNotificationServerTokenDidChange(KRXPushNotificationServer* server) override;

    // "Paused", "FetchOnStart", "WaitingForFetchNotification", "Fetching" or "Dispatching".
    std::string currentState() const;
    GXStateMachine& stateMachine() const { return *_stateMachine; }
    pf::DispatchQueue& workQueueForTesting() const { return *_workQueue; }

    // The message objects of a fetched list, in order; nullopt when the content is no list (empty,
    // over 1 MiB, no JSON, no object with a "messages" array). Elements that are no object are
    // left out.
    static std::optional<std::vector<pf::Value>> messageObjectsInList(const pf::Bytes& content);
    // Whether a message's "filters" let this box through (absent members let every box pass).
    static bool passesFilters(const pf::Value& filters);

    // Builds one message object of the list, its pictures loaded. The completion runs once: on
    // the caller's thread when nothing is to be loaded, else on the message's own queue.
    void _loadMessageWithCompletionHandler(const pf::Value& message, LoadCompletion completion);

private:
    ~KRXMessageService() override;

    void _buildStateMachine();
    void _urlBagLoaded(pf::Notification* notification);
    void _receivedMessageCheckTrigger();
    void _registerPushToken();

    // On the work queue.
    void _cancelOutstandingFetch();
    void _checkForNewMessages();
    void _processMessages(const pf::Ref<KRXURLDocument>& document);
    void _dispatchNextMessage(uint64_t generation);

    // On the main thread.
    void _deliverBuiltMessage(const pf::Ref<KRXMessage>& message, uint64_t generation);

    pf::Ref<GXStateMachine> _stateMachine;
    pf::Ref<KRXURLDocument> _outstandingFetch;
    std::optional<std::vector<pf::Value>> _messagesToDispatch;
    const pf::Ref<KRXMessagesDB> _seenMessagesDB;
    const pf::Ref<pf::DispatchQueue> _workQueue;
    // Counts the lists taken for dispatch: a message built for an older list is dropped, so a
    // new list always starts from its beginning and only one chain delivers.
    std::atomic<uint64_t> _dispatchGeneration{0};
    mutable std::mutex _delegateLock;
    pf::IRef<KRXMessageServiceDelegate> _delegate;
    pf::Ref<pf::Object> _bagObserver;
};
