// A live channel's schedule from any JSON: reading never crashes, and every lookup answers an
// event of the schedule (or none) that really holds the asked moment.
#include "UniversalQueuemark/QMKEvent.h"
#include "UniversalQueuemark/QMKSchedule.h"
#include "platform/base/Check.h"
#include "platform/foundation/JSON.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto json = pf::JSONObjectWithData(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!json) return 0;
    auto schedule = QMKSchedule::initWithDictionary(*json);
    if (!schedule) return 0;
    (void)schedule->description();
    auto events = schedule->events();
    for (const auto& event : events) {
        if (!event->startDate()) continue;
        pf::Date moment = *event->startDate();
        auto onAir = schedule->eventForDate(moment);
        PF_CHECK(!onAir || onAir->spansDate(moment));
        for (const auto& adjacent : schedule->adjacentEventsForDateFuzziness(moment, 2.0)) PF_CHECK(adjacent->spansDate(moment, 2.0));
        auto next = schedule->eventAfterDate(moment);
        PF_CHECK(!next || (next->startDate() && *next->startDate() > moment));
    }
    schedule->prune();
    PF_CHECK(schedule->events().size() <= events.size());
    auto again = QMKSchedule::initWithDictionary(*json);
    PF_CHECK(again && again->isEqual(*schedule));
    return 0;
}
