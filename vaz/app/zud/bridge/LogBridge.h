#pragma once

#include "vaz/app/zud/DzObject.h"
#include "vaz/vurozu-core/src/Base/TraceAreas.h"
#include "vaz/vurozu-core/src/Logging/Log.h"

namespace duzuraz::zud {

// The object "log": the facade writes into the library's log ("log") and selects the trace
// areas ("traceAreas"); as a log sink it forwards every message of an enabled area to the facade
// as the event "message".
class LogBridge final : public DzObject, public DURAdiroz::Log::Sink {
public:
    explicit LogBridge(DzObject* parent);
    ~LogBridge() override;

    Response invoke(const Request& request) override;
    bool getProperty(int index, Variant* value) const override;
    bool setProperty(int index, const Variant& value) override;
    void receive(const DURAdiroz::Log::Message& message) override;

private:
    class TraceAreasListener final : public DURAdiroz::TraceAreas::Listener {
    public:
        TraceAreasListener(LogBridge* owner, int index) : mOwner(owner), mIndex(index) {}
        void traceAreasChanged() override { mOwner->propertiesUpdated({mIndex}); }

    private:
        LogBridge* mOwner;
        int mIndex;
    };
    TraceAreasListener mTraceAreasListener;
};

}  // namespace duzuraz::zud
