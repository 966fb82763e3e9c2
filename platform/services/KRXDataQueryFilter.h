#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <string>

class KRXDataObject;

// One condition of a data query: a property, an operator (kKRXDataQueryFilterOp…) and a value.
// Clients read filters as they like; matchesObject() is what the in-memory library does with them.
class KRXDataQueryFilter : public pf::Object {
public:
    static pf::Ref<KRXDataQueryFilter> filterWithPropertyOpValue(std::string property, int32_t op,
                                                                 pf::Value value);
    KRXDataQueryFilter(std::string property, int32_t op, pf::Value value);

    const std::string& property() const { return _property; }
    int32_t op() const { return _op; }
    const pf::Value& value() const { return _value; }

    // Whether the object's value of the property passes. An object without the value passes only
    // "differs". For a media-type match, a collection without a kind of its own passes when one of
    // its items (kKRXDataPropertyCollectionMediaItems) does.
    virtual bool matchesObject(const KRXDataObject& object) const;
    // Whether a value passes the operator against the filter's value.
    bool matchesValue(const pf::Value& candidate) const;

    std::string description() const override;

protected:
    ~KRXDataQueryFilter() override;

private:
    const std::string _property;
    const int32_t _op;
    const pf::Value _value;
};
