#include "vaz/vurozu-core/src/Base/TraceAreas.h"

#include "platform/base/Check.h"
#include "vaz/vurozu-core/src/Logging/TraceArea.h"
#include "vaz/vurozu-partners/src/Kernel/Mutex.h"

#include <strings.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <set>

namespace duzuraz::DURAdiroz::TraceAreas {

namespace {

struct ListenerRegistry {
    Mutex mutex;
    std::set<Listener*> listeners;
};

ListenerRegistry& listenerRegistry() {
    static ListenerRegistry* registry = new ListenerRegistry;  // listeners may go at exit
    return *registry;
}

bool isTokenCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

void enableAll(bool on) {
    for (TraceArea* area : TraceArea::getAllAreas())
        if (area) area->enabled = on;
}

void enableRange(uint32_t from, uint32_t to, bool on) {
    if (from > to) std::swap(from, to);
    for (TraceArea* area : TraceArea::getAllAreas())
        if (area && area->id >= from && area->id <= to) area->enabled = on;
}

void notifyListeners() {
    ListenerRegistry& registry = listenerRegistry();
    ScopedLock guard(registry.mutex);
    for (Listener* listener : registry.listeners) listener->traceAreasChanged();
}

}  // namespace

Listener::Listener() {
    ListenerRegistry& registry = listenerRegistry();
    ScopedLock guard(registry.mutex);
    registry.listeners.insert(this);
}

Listener::~Listener() { removeListener(this); }

void removeListener(Listener* listener) {
    PF_CHECK(listener);
    ListenerRegistry& registry = listenerRegistry();
    ScopedLock guard(registry.mutex);
    registry.listeners.erase(listener);
}

namespace {

// Reads `spec` item by item, handing each to `apply` as it is read: (null, null) for every area,
// (null, area) for one, (first, last) for a range. False at the first malformed item, after the
// items before it were handed over.
template <typename Apply>
bool parse(const char* spec, Apply apply) {
    const char* p = spec ? spec : "";
    int rangeStart = -1;

    while (*p) {
        size_t length = 0;
        while (isTokenCharacter(p[length])) ++length;
        if (length == 0) return false;

        if (length <= 3 && strncasecmp(p, "all", length) == 0) {
            apply(nullptr, nullptr);
            return p[length] == '\0';
        }

        const char* end = p + length;
        TraceArea* area = TraceArea::find(p, static_cast<int>(length));
        if (!area) {
            char* numberEnd = nullptr;
            const unsigned long number = std::strtoul(p, &numberEnd, 10);
            if (numberEnd == p) return false;
            if (number <= INT_MAX) area = TraceArea::find(static_cast<int>(number));
            if (!area) return false;
            end = numberEnd;
        }
        p = end;

        if (*p == '\0' || *p == ',') {
            apply(rangeStart >= 0 ? TraceArea::find(rangeStart) : nullptr, area);
            rangeStart = -1;
            if (*p == ',') ++p;
        } else if (*p == '-') {
            if (rangeStart >= 0) return false;
            rangeStart = static_cast<int>(area->id);
            ++p;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

bool set(const char* spec) { return set(spec, Replace); }

bool set(const char* spec, Operation operation) {
    if (operation == Replace) enableAll(false);
    const bool on = operation != Remove;
    const bool parsed = parse(spec, [on](const TraceArea* from, TraceArea* to) {
        if (!to)
            enableAll(on);
        else if (from)
            enableRange(from->id, to->id, on);
        else
            to->enabled = on;
    });
    if (!parsed) return false;
    notifyListeners();
    return true;
}

bool isValid(const char* spec) {
    return parse(spec, [](const TraceArea*, TraceArea*) {});
}

std::string getSpec() {
    std::string spec;
    const TraceArea* runFirst = nullptr;
    const TraceArea* runLast = nullptr;
    auto closeRun = [&] {
        if (!runFirst) return;
        if (!spec.empty()) spec += ',';
        spec += std::to_string(runFirst->id);
        if (runLast != runFirst) {
            spec += '-';
            spec += std::to_string(runLast->id);
        }
        runFirst = runLast = nullptr;
    };
    for (const TraceArea* area : TraceArea::getAllAreas()) {
        if (!area) continue;
        if (area->enabled) {
            if (!runFirst) runFirst = area;
            runLast = area;
        } else {
            closeRun();
        }
    }
    closeRun();
    return spec;
}

}  // namespace duzuraz::DURAdiroz::TraceAreas
