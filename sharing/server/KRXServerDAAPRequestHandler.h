#pragma once

#include "platform/base/Object.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class KRXDataQueryFilter;
class KRXServerRequest;
struct CriterionInfo;
struct SearchCriteriaList;

// Answers the DAAP requests of remote apps and computers (server info, databases, items,
// containers, groups, artwork). The DAAP handler installs its subclass as the shared instance at
// start-up; the base answers every request 404.
class KRXServerDAAPRequestHandler : public pf::Object {
public:
    // The installed handler, else a base one made on first use.
    static pf::Ref<KRXServerDAAPRequestHandler> sharedInstance();
    // Null goes back to the base handler.
    static void setSharedInstance(pf::Ref<KRXServerDAAPRequestHandler> handler);

    virtual void handleDAAPRequest(KRXServerRequest* request);

    KRXServerDAAPRequestHandler() = default;

    // Translation of the request's criteria, sort and property names into data-query terms. What
    // cannot be translated faithfully is refused (none), never widened or turned around: the
    // caller answers such a request 400.

    // The integer of the list's first criterion; 0 without a list, a criterion or an integer.
    static uint64_t idFromCriteriaList(SearchCriteriaList* list);
    // The grouping property of a sort type, or null.
    static const char* krxSortStringForDAAPSortType(int32_t sortType);
    // The filters of a list whose access is open, to be added to a query one by one; none when
    // the list cannot be translated.
    std::optional<std::vector<pf::Ref<KRXDataQueryFilter>>> krxFiltersForCriteriaList(SearchCriteriaList* list,
                                                                                       int32_t queryType);
    // The filter of one criterion: a filter, a null filter for a criterion that is dropped, or
    // none for one that cannot be translated.
    std::optional<pf::Ref<KRXDataQueryFilter>> newKRXFilterForCriteria(const CriterionInfo& criterion,
                                                                       int32_t queryType);
    // The filter operator of a criterion's operator word, or none when it has no faithful one.
    std::optional<int32_t> _filterOperatorForMatchType(uint32_t matchType);
    // The library property fetched for a DAAP property name (exact, case-sensitive), or null.
    const char* _krxPropertyForDAAPProperty(const std::string& name);

protected:
    ~KRXServerDAAPRequestHandler() override = default;
};
