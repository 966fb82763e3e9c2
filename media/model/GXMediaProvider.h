#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <string>

namespace pf {
class Error;
}
class GXMediaType;

// The source that answers queries for media objects (a library, a shared computer, a channel).
// Predicates and sort descriptors travel as values: each provider reads the forms it knows.
class GXMediaProvider {
public:
    virtual pf::Value providerID() const = 0;
    virtual pf::Value providerName() const = 0;
    // An array of media objects, or null with *error set.
    virtual pf::Value objectsWithEntityNameQualifiedByPredicateSortDescriptorsError(
        const std::string& entityName, const pf::Value& predicate,
        const pf::Value& sortDescriptors, pf::Ref<pf::Error>* error) = 0;
    virtual pf::Value objectsWithEntityNameQualifiedByPredicateSortDescriptorsExcludeHiddenObjectsError(
        const std::string& entityName, const pf::Value& predicate,
        const pf::Value& sortDescriptors, bool excludeHiddenObjects, pf::Ref<pf::Error>* error) = 0;
    virtual int32_t countOfObjectsWithMediaType(const GXMediaType* mediaType) = 0;
    virtual int32_t status() const = 0;
    virtual pf::Value mediaTypes() const = 0;
    virtual bool autoload() const = 0;
    virtual void reset() = 0;
    virtual void flush() = 0;
    virtual bool isPasswordProtected() const = 0;
    virtual void setIsPasswordProtected(bool isProtected) = 0;

protected:
    ~GXMediaProvider() = default;
};
