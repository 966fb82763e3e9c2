/*
 * Evaluates data query filters in memory. A plain filter's matchesObject() fetches the object's
 * value for its property and hands it to matchesValue(), which picks the test by operator and
 * leans on compareValues() and valuesEqual(). A compound filter overrides matchesObject() and asks
 * its children instead, so compounds nest to any depth by recursion. Filters have no setters and
 * their fields are const, so matching takes no lock.
 */
#include "platform/services/KRXDataQueryFilter.h"

#include "platform/base/Format.h"
#include "platform/base/Strings.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataObject.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQueryCompoundFilter.h"
#include "platform/services/KRXDataType.h"

#include <optional>

namespace {

// -1, 0, 1, or none when the two cannot be ordered (different kinds, or objects).
std::optional<int> compareValues(const pf::Value& a, const pf::Value& b) {
    if (a.isNumber() && b.isNumber()) {
        // One real operand moves the comparison to double. Two integers stay in int64_t, because
        // double cannot tell 9007199254740992 from 9007199254740993.
        if (a.isReal() || b.isReal()) {
            double x = a.doubleValue(), y = b.doubleValue();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        int64_t x = a.intValue(), y = b.intValue();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.isString() && b.isString()) {
        // The sign is reduced to exactly -1, 0 or 1, since matchesValue() tests for == 1 and ==
        // -1. "Movie" and "movie" order as 0 here, so they pass both "or equal" operators.
        int c = pf::compareCaseInsensitive(a.stringValue(), b.stringValue());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if (a.isDate() && b.isDate()) {
        double x = a.dateValue().timeIntervalSinceReferenceDate();
        double y = b.dateValue().timeIntervalSinceReferenceDate();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // An empty result equals neither 1 nor -1, so a number set against a string fails all four
    // ordering operators.
    return std::nullopt;
}

bool valuesEqual(const pf::Value& a, const pf::Value& b) {
    // 1 and 1.0 and true are one number to a filter.
    if (a.isNumber() && b.isNumber()) return compareValues(a, b) == 0;
    return a == b;
}

}  // namespace

pf::Ref<KRXDataQueryFilter> KRXDataQueryFilter::filterWithPropertyOpValue(std::string property,
                                                                          int32_t op,
                                                                          pf::Value value) {
    return pf::make<KRXDataQueryFilter>(std::move(property), op, std::move(value));
}

KRXDataQueryFilter::KRXDataQueryFilter(std::string property, int32_t op, pf::Value value)
    : _property(std::move(property)), _op(op), _value(std::move(value)) {}

KRXDataQueryFilter::~KRXDataQueryFilter() = default;

bool KRXDataQueryFilter::matchesValue(const pf::Value& candidate) const {
    // A missing value is settled before the switch. It differs from a filter value that is
    // present, but an equality filter whose own value is null does not match it.
    if (candidate.isNull()) return _op == kKRXDataQueryFilterOpDiffer && !_value.isNull();
    switch (_op) {
    case kKRXDataQueryFilterOpEqual: return valuesEqual(candidate, _value);
    case kKRXDataQueryFilterOpDiffer: return !valuesEqual(candidate, _value);
    case kKRXDataQueryFilterOpGreater: return compareValues(candidate, _value) == 1;
    case kKRXDataQueryFilterOpLess: return compareValues(candidate, _value) == -1;
    case kKRXDataQueryFilterOpGreaterOrEqual: {
        auto c = compareValues(candidate, _value);
        return c && *c >= 0;
    }
    case kKRXDataQueryFilterOpLessOrEqual: {
        auto c = compareValues(candidate, _value);
        // The test of c itself is needed: an empty optional sorts below every number, so a bare c
        // <= 0 would let values of different kinds pass.
        return c && *c <= 0;
    }
    // Text operators ignore case: they serve typed searches.
    case kKRXDataQueryFilterOpContains:
        return candidate.isString() && _value.isString() &&
               pf::containsCaseInsensitive(candidate.stringValue(), _value.stringValue());
    case kKRXDataQueryFilterOpStartsWith:
        return candidate.isString() && _value.isString() &&
               pf::hasPrefixCaseInsensitive(candidate.stringValue(), _value.stringValue());
    case kKRXDataQueryFilterOpEndsWith:
        return candidate.isString() && _value.isString() &&
               pf::hasSuffixCaseInsensitive(candidate.stringValue(), _value.stringValue());
    case kKRXDataQueryFilterOpMediaType: {
        // The filter's value is the wider side: a filter for video accepts a movie, while a filter
        // for movies does not accept the general video kind.
        auto wanted = _value.objectValueAs<KRXDataType>();
        auto kind = candidate.objectValueAs<KRXDataType>();
        return wanted && kind && wanted->includes(kind.get());
    }
    // An operator number not listed above matches nothing.
    default: return false;
    }
}

bool KRXDataQueryFilter::matchesObject(const KRXDataObject& object) const {
    pf::Value candidate = object.valueForProperty(_property);
    if (_op == kKRXDataQueryFilterOpMediaType && candidate.isNull()) {
        for (const pf::Value& member :
             object.valueForProperty(kKRXDataPropertyCollectionMediaItems).arrayValue()) {
            auto item = member.objectValueAs<KRXDataObject>();
            // Items go through matchesValue(), not matchesObject(), so the search is one level
            // deep: an item that has no kind itself is not opened in turn. Members that are not
            // data objects are skipped.
            if (item && matchesValue(item->valueForProperty(_property))) return true;
        }
        return false;
    }
    return matchesValue(candidate);
}

std::string KRXDataQueryFilter::description() const {
    return pf::format("<KRXDataQueryFilter %s op %d %@>", _property.c_str(), _op, _value);
}

// The base gets an empty property, a null value and the same number as its op, so op() and
// compoundOp() agree. Here the number chooses between any and all, not a comparison.
KRXDataQueryCompoundFilter::KRXDataQueryCompoundFilter(
    std::vector<pf::Ref<KRXDataQueryFilter>> dataFilters, int32_t op)
    : KRXDataQueryFilter({}, op, {}), _dataFilters(std::move(dataFilters)), _compoundOp(op) {}

KRXDataQueryCompoundFilter::~KRXDataQueryCompoundFilter() = default;

bool KRXDataQueryCompoundFilter::matchesObject(const KRXDataObject& object) const {
    bool any = _compoundOp == kKRXDataQueryCompoundFilterOpAny;
    for (const auto& filter : _dataFilters) {
        if (!filter) continue;
        // One flag serves both modes, as the first child whose answer equals it decides. With
        // "any", answers false, true return true at the second child; with "all", answers true,
        // false return false there. Null children are skipped, so a list of nulls acts like an
        // empty one.
        if (filter->matchesObject(object) == any) return any;
    }
    // No child decided: "any" found no match and gives false, "all" found no failure and gives
    // true. An op other than the "any" number is treated as "all".
    return !any;
}

std::string KRXDataQueryCompoundFilter::description() const {
    std::string text = pf::format("<KRXDataQueryCompoundFilter op %d", _compoundOp);
    for (const auto& filter : _dataFilters) text += " " + (filter ? filter->description() : "nil");
    return text + ">";
}
