#pragma once

#include "platform/base/Date.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <atomic>
#include <string>

// What the radio data client and its search results tell the radio's metrics. The real controller
// installs its maker with setMaker(); until then the client gets one that reports nothing.
class KRXRadioMetricsController {
public:
    virtual ~KRXRadioMetricsController() = default;

    virtual void reportSignedOut() {}
    virtual void reportStartedSearchWithTermForBlankPage(const std::string& term, bool blankPage) {}
    virtual void reportReceivedResponseForSearchWithTermWithRequestStartDateResponseEndDateCached(
        const pf::Value& response, const std::string& term, pf::Date requestStart, pf::Date responseEnd, bool cached) {}

    using Maker = pf::IRef<KRXRadioMetricsController> (*)();
    static pf::IRef<KRXRadioMetricsController> make();
    static void setMaker(Maker maker) { makerSlot().store(maker, std::memory_order_release); }

private:
    static std::atomic<Maker>& makerSlot() {
        static std::atomic<Maker> slot{nullptr};
        return slot;
    }
};
