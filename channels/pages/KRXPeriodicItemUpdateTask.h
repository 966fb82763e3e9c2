#pragma once

#include "channels/screens/KRXPeriodicItemUpdateTaskInterface.h"
#include "platform/base/Object.h"
#include "platform/foundation/URL.h"
#include "platform/services/KRXBackgroundTask.h"

#include <mutex>
#include <optional>

class KRXURLDocument;
namespace pf {
class DispatchQueue;
}

// Reloads a page from its URL at every run and hands the new page (a rebuilt document's root, or
// a property list) to the screen that shows it, on the queue that made the task. One load at a
// time; a failed load, a broken page or a screen that went away changes nothing.
class KRXPeriodicItemUpdateTask final : public KRXBackgroundTask, public KRXPeriodicItemUpdateTaskInterface {
public:
    static pf::Ref<KRXPeriodicItemUpdateTask> initWithTypeIntervalDelay(int type, double interval, double delay);
    KRXPeriodicItemUpdateTask(int type, double interval, double delay);
    // Makes these the channel screens' refresh tasks. Once, at start-up.
    static void installStartupService();

    std::optional<pf::URL> url() const;
    void setUrl(const pf::URL& url) override;
    pf::Ref<GXMerchant> merchant() const;
    void setMerchant(const pf::Ref<GXMerchant>& merchant) override;
    pf::IRef<KRXUpdatable> updatableItem() const;
    void setUpdatableItem(const pf::IWeak<KRXUpdatable>& item) override;
    pf::Ref<KRXBackgroundTask> backgroundTask() override { return pf::Ref<KRXBackgroundTask>(this); }
    bool isLoading() const;

    bool perform() override;
    void _urlDocReady(const pf::Ref<KRXURLDocument>& document);

private:
    ~KRXPeriodicItemUpdateTask() override = default;

    mutable std::mutex _lock;
    std::optional<pf::URL> _url;
    pf::Ref<GXMerchant> _merchant;
    pf::IWeak<KRXUpdatable> _updatableItem;
    pf::Ref<pf::DispatchQueue> _callersQueue;
    // The load in flight keeps itself alive until it answers.
    pf::Weak<KRXURLDocument> _currentDocument;
    bool _loading = false;
};
