#pragma once

#include "UniversalQueuemark/QMUMessage.h"

#include <cstdint>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

class QMULiveActivityEvent;
class QMUMessageHeaders;
class QMUOptInEvent;
class QMUOptOutEvent;
class QMUPlayEvent;

// The body of every play-activity report: who reports (the headers) and the events.
class QMUMessageWireEnvelope final : public QMUMessage {
public:
    enum Field : size_t { kVersion, kHeaders, kPlayEvents, kOptInEvents, kOptOutEvents, kLiveActivityEvents };

    QMUMessageWireEnvelope() = default;
    std::span<const QMUField> fields() const override;

    int32_t version() const { return int32_t(scalarAt(kVersion)); }
    void setVersion(int32_t value) { setScalarAt(kVersion, value); }
    pf::Ref<QMUMessageHeaders> headers() const;
    void setHeaders(pf::Ref<QMUMessageHeaders> value);
    std::vector<pf::Ref<QMUPlayEvent>> playEvents() const;
    void setPlayEvents(const std::vector<pf::Ref<QMUPlayEvent>>& elements);
    void clearPlayEvents() { clearListAt(kPlayEvents); }
    void addPlayEvents(pf::Ref<QMUPlayEvent> element);
    size_t playEventsCount() const { return listCountAt(kPlayEvents); }
    // The index is below the count.
    pf::Ref<QMUPlayEvent> playEventsAtIndex(size_t index) const;
    static const std::type_info& playEventsType();
    std::vector<pf::Ref<QMUOptInEvent>> optInEvents() const;
    void setOptInEvents(const std::vector<pf::Ref<QMUOptInEvent>>& elements);
    void clearOptInEvents() { clearListAt(kOptInEvents); }
    void addOptInEvents(pf::Ref<QMUOptInEvent> element);
    size_t optInEventsCount() const { return listCountAt(kOptInEvents); }
    // The index is below the count.
    pf::Ref<QMUOptInEvent> optInEventsAtIndex(size_t index) const;
    static const std::type_info& optInEventsType();
    std::vector<pf::Ref<QMUOptOutEvent>> optOutEvents() const;
    void setOptOutEvents(const std::vector<pf::Ref<QMUOptOutEvent>>& elements);
    void clearOptOutEvents() { clearListAt(kOptOutEvents); }
    void addOptOutEvents(pf::Ref<QMUOptOutEvent> element);
    size_t optOutEventsCount() const { return listCountAt(kOptOutEvents); }
    // The index is below the count.
    pf::Ref<QMUOptOutEvent> optOutEventsAtIndex(size_t index) const;
    static const std::type_info& optOutEventsType();
    std::vector<pf::Ref<QMULiveActivityEvent>> liveActivityEvents() const;
    void setLiveActivityEvents(const std::vector<pf::Ref<QMULiveActivityEvent>>& elements);
    void clearLiveActivityEvents() { clearListAt(kLiveActivityEvents); }
    void addLiveActivityEvents(pf::Ref<QMULiveActivityEvent> element);
    size_t liveActivityEventsCount() const { return listCountAt(kLiveActivityEvents); }
    // The index is below the count.
    pf::Ref<QMULiveActivityEvent> liveActivityEventsAtIndex(size_t index) const;
    static const std::type_info& liveActivityEventsType();

private:
    ~QMUMessageWireEnvelope() override;
    pf::Ref<QMUMessage> makeEmpty() const override;
};
