#include "UniversalQueuemark/QMKURLBag.h"

#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/store/QVAccountStore.h"
#include "platform/store/QVURLBag.h"

namespace {

// Another account may be given another bag, so an account change drops the one held.
class _QMKBagInvalidator final : public pf::Object {
public:
    _QMKBagInvalidator() {
        pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
            this, &_QMKBagInvalidator::accountsChanged, QVAccountStoreChangedNotification,
            QVAccountStore::defaultStore().get());
    }

private:
    ~_QMKBagInvalidator() override = default;
    void accountsChanged(pf::Notification*) { QMKURLBag()->invalidate(); }
};

}  // namespace

pf::Ref<QVURLBag> QMKURLBag(bool ignoreCaches) {
    // Lives as long as the process, as its registration does.
    static _QMKBagInvalidator* invalidator = pf::make<_QMKBagInvalidator>().leakRef();
    (void)invalidator;
    pf::Ref<QVURLBag> bag = QVURLBag::URLBagForContext(QVURLBag::kDefaultContext);
    if (ignoreCaches) bag->invalidate();
    return bag;
}

bool QMKIsTrustedStoreURL(const pf::URL& url) {
    if (!url || url.scheme() != "https") return false;
    // The trusted hosts are those of a loaded bag; a bag dropped since is loaded again first.
    pf::Ref<QVURLBag> bag = QMKURLBag();
    return bag->loadSynchronously(nullptr) && bag->isTrustedStoreURL(url);
}
