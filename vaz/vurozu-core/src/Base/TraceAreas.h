#pragma once

#include <string>

namespace duzuraz::DURAdiroz::TraceAreas {

// How a spec is applied.
enum Operation { Replace = 0, Add = 1, Remove = 2 };

// Told after every successful change of the selection, on the changing thread.
class Listener {
public:
    Listener();
    virtual ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;
    virtual void traceAreasChanged() = 0;
};

// A spec names areas by name prefix or number, joined by ",", with "a-b" for the areas between
// two; "all" (or "a", "al") names every area. False on a malformed spec, whose earlier items
// stay applied.
bool set(const char* spec);
bool set(const char* spec, Operation operation);
// Whether `set` would take the whole of `spec`; changes nothing.
bool isValid(const char* spec);
// The selection as numbers and ranges ("10,50-55"); "" when nothing is selected.
std::string getSpec();
void removeListener(Listener* listener);

}  // namespace duzuraz::DURAdiroz::TraceAreas
