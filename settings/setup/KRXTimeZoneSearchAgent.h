#pragma once

#include "platform/base/Object.h"
#include "ui/widgets/KRXSearchAgent.h"

class KRXTimeZoneChooserController;

// Finds cities for the time-zone chooser in the city database, at once and on the calling
// thread. It keeps no cache, shows no recent searches and takes Play as handled. Main thread.
class KRXTimeZoneSearchAgent : public KRXSearchAgent {
public:
    static pf::Ref<KRXTimeZoneSearchAgent> agentForController(KRXTimeZoneChooserController* controller);
    explicit KRXTimeZoneSearchAgent(KRXTimeZoneChooserController* controller);

    pf::Ref<KRXTimeZoneChooserController> controller() const;
    void setController(KRXTimeZoneChooserController* controller) { _controller = controller; }

    // An empty term does nothing. With matches (and the chooser still there) the chooser takes
    // them and is the one result provider; without, the completion carries no user info.
    void searchIgnoringCache(const std::string& term, bool ignoringCache) override;
    int64_t cacheSize() const override { return 0; }
    bool showRecentSearches() const override { return false; }
    bool handlePlayForObject(const pf::Value&) override { return true; }
    std::string searchKindName() const override { return "KRXTimeZoneSearchAgent"; }

protected:
    ~KRXTimeZoneSearchAgent() override;

private:
    pf::Weak<KRXTimeZoneChooserController> _controller;
};
