#include "platform/services/KRXStoreURLBag.h"

#include "platform/base/Strings.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXMainThread.h"
#include "platform/store/QVURLBag.h"

pf::Ref<KRXStoreURLBag> KRXStoreURLBag::sharedInstance() {
    static pf::Ref<KRXStoreURLBag>& bag = pf::neverDestroyed(pf::make<KRXStoreURLBag>());
    return bag;
}

KRXStoreURLBag::KRXStoreURLBag() {
    // The store bag announces itself under the framework's name for the features.
    pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        QVURLBagDidLoadNotification, QVURLBag::URLBagForContext().get(), nullptr, [](pf::Notification*) {
            pf::NotificationCenter::defaultCenter()->postNotificationNameObject(KRXURLBagDidLoadNotification,
                                                                               KRXStoreURLBag::sharedInstance().get());
        });
}

pf::Value KRXStoreURLBag::valueForKey(const std::string& key) {
    auto bag = QVURLBag::URLBagForContext();
    if (!bag->isValid()) return {};
    return bag->dictionary()[key];
}

pf::Value KRXStoreURLBag::valueForKeyPath(const std::string& keyPath) {
    auto bag = QVURLBag::URLBagForContext();
    pf::Value value = bag->dictionary();
    size_t start = 0;
    while (start <= keyPath.size()) {
        size_t dot = keyPath.find('.', start);
        std::string key = keyPath.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (!value.isDictionary()) return {};
        pf::Value next = value[key];  // copied first: it lives inside `value`
        value = std::move(next);
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return value;
}

void KRXStoreURLBag::reload() {
    auto bag = QVURLBag::URLBagForContext();
    bag->invalidate();
    bag->loadWithCompletion(nullptr);
}

bool KRXStoreURLBag::isValid() { return QVURLBag::URLBagForContext()->isValid(); }
