#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/ObserverList.h"

#include <functional>
#include <string>

namespace pf {

class Notification;

// Delivers notifications by name and sender to the observers that asked for them. Observers and
// senders are held weakly: an observer that dies is skipped and forgotten, and an entry for a
// sender that died never matches again. Method observers are called on the posting thread; block
// observers there too, or on the queue they name. Any observer may add or remove observers (even
// itself) while a notification is being delivered.
class NotificationCenter final : public Object {
public:
    using Block = std::function<void(Notification* notification)>;

    static Ref<NotificationCenter> defaultCenter();
    NotificationCenter();

    // An empty name means every name; a null sender means every sender.
    template <typename T>
    void addObserverSelectorNameObject(T* observer, void (T::*selector)(Notification*),
                                       std::string name, const Object* sender) {
        addEntry(Weak<Object>(static_cast<const Object*>(observer)), nullptr,
                 [selector](Object* target, Notification* notification) {
                     (static_cast<T*>(target)->*selector)(notification);
                 },
                 std::move(name), sender, nullptr);
    }
    // The centre keeps the block until the answered token is passed to removeObserver. A null
    // queue delivers on the posting thread. The block must capture its owner weakly.
    Ref<Object> addObserverForNameObjectQueueUsingBlock(std::string name, const Object* sender,
                                                        Ref<DispatchQueue> queue, Block block);

    void removeObserver(const Object* observer);
    // Empty name and null sender match every entry of the observer.
    void removeObserverNameObject(const Object* observer, const std::string& name,
                                  const Object* sender);

    void postNotification(const Ref<Notification>& notification);
    void postNotificationNameObject(const std::string& name, const Object* sender);
    void postNotificationNameObjectUserInfo(const std::string& name, const Object* sender,
                                            Value userInfo);

private:
    ~NotificationCenter() override;
    struct Entry {
        Weak<Object> observer;
        const void* observerAddress;
        Ref<Object> token;  // a block observer's token, owned until removed
        std::string name;
        Weak<Object> sender;
        const void* senderAddress;
        Ref<DispatchQueue> queue;
        std::function<void(Object*, Notification*)> call;
    };
    void addEntry(Weak<Object> observer, Ref<Object> token,
                  std::function<void(Object*, Notification*)> call, std::string name,
                  const Object* sender, Ref<DispatchQueue> queue);

    ObserverList<Entry> _entries;
};

}  // namespace pf
