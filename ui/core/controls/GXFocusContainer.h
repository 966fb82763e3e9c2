#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Object.h"

#include <string>
#include <vector>

// Anything the focus engine can choose among: an ordered list of candidates, each with a centre
// and a size in the container's coordinates.
class GXFocusContainer {
public:
    virtual std::vector<pf::Ref<pf::Object>> focusCandidates() const = 0;
    virtual pf::Point positionForFocusCandidate(const pf::Object& candidate) const = 0;
    virtual pf::Size boundsForFocusCandidate(const pf::Object& candidate) const = 0;
    // What the engine answers for a candidate (null for none).
    virtual pf::Ref<pf::Object> focusObjectForCandidate(const pf::Object* candidate) const = 0;
    virtual bool eligibilityForFocusCandidate(const pf::Object& candidate) const = 0;
    virtual std::string debugDescriptionForFocusCandidate(const pf::Object& candidate) const = 0;

protected:
    ~GXFocusContainer() = default;
};
