#include "platform/foundation/NotificationCenter.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Notification.h"

namespace pf {

namespace {
// Stands for a block observer: its address is the handle removeObserver takes.
class BlockObserverToken final : public Object {
private:
    ~BlockObserverToken() override = default;
    template <typename T, typename... Args> friend Ref<T> make(Args&&... args);
};
}  // namespace

Ref<NotificationCenter> NotificationCenter::defaultCenter() {
    // Lives until exit: threads may post to it while the process ends.
    static NotificationCenter* center = make<NotificationCenter>().leakRef();
    return Ref<NotificationCenter>(center);
}

NotificationCenter::NotificationCenter() = default;
NotificationCenter::~NotificationCenter() = default;

void NotificationCenter::addEntry(Weak<Object> observer, Ref<Object> token,
                                  std::function<void(Object*, Notification*)> call,
                                  std::string name, const Object* sender,
                                  Ref<DispatchQueue> queue) {
    const void* address = observer.unsafePtr();
    _entries.add(Entry{std::move(observer), address, std::move(token), std::move(name),
                       Weak<Object>(sender), sender, std::move(queue), std::move(call)});
}

Ref<Object> NotificationCenter::addObserverForNameObjectQueueUsingBlock(std::string name,
                                                                        const Object* sender,
                                                                        Ref<DispatchQueue> queue,
                                                                        Block block) {
    Ref<Object> token = make<BlockObserverToken>();
    addEntry(Weak<Object>(token.get()), token,
             [block = std::move(block)](Object*, Notification* notification) {
                 block(notification);
             },
             std::move(name), sender, std::move(queue));
    return token;
}

void NotificationCenter::removeObserver(const Object* observer) {
    if (!observer) return;
    _entries.removeIf([&](const Entry& entry) { return entry.observerAddress == observer; });
}

void NotificationCenter::removeObserverNameObject(const Object* observer, const std::string& name,
                                                  const Object* sender) {
    if (!observer) return;
    _entries.removeIf([&](const Entry& entry) {
        return entry.observerAddress == observer && (name.empty() || entry.name == name) &&
               (!sender || entry.senderAddress == sender);
    });
}

void NotificationCenter::postNotificationNameObject(const std::string& name, const Object* sender) {
    postNotificationNameObjectUserInfo(name, sender, {});
}

void NotificationCenter::postNotificationNameObjectUserInfo(const std::string& name,
                                                            const Object* sender, Value userInfo) {
    // A sender posting from its own destructor can no longer be held (its count is zero): the
    // notification goes out without it, and observers of that sender alone are not told.
    // The poster holds the sender (or is its destructor), so the count cannot fall to zero here.
    Ref<Object> object;
    if (sender && sender->refCount() != 0) object = Ref<Object>(const_cast<Object*>(sender));
    postNotification(make<Notification>(name, std::move(object), std::move(userInfo)));
}

void NotificationCenter::postNotification(const Ref<Notification>& notification) {
    if (!notification) return;
    Ref<NotificationCenter> protectedThis(this);
    _entries.forEach([&](const ObserverList<Entry>::SlotRef& slot) {
        const Entry& entry = slot->entry;
        if (!entry.name.empty() && entry.name != notification->name()) return;
        if (entry.senderAddress) {
            if (entry.senderAddress != notification->object()) return;
            // Same address, but the sender it was made for is gone: a newcomer in its place.
            if (entry.sender.isNull()) {
                _entries.markRemoved(slot);
                return;
            }
        }
        Ref<Object> observer = entry.observer.strongRef();
        if (!observer) {
            _entries.markRemoved(slot);
            return;
        }
        if (!entry.queue) {
            entry.call(observer.get(), notification.get());
            return;
        }
        // The queued call looks at the entry again, so a removal before it runs is honoured.
        entry.queue->async([slot, notification] {
            if (slot->removed.load()) return;
            if (Ref<Object> target = slot->entry.observer.strongRef())
                slot->entry.call(target.get(), notification.get());
        });
    });
}

}  // namespace pf
