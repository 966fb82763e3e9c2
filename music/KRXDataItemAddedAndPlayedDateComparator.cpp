#include "music/KRXDataItemAddedAndPlayedDateComparator.h"

#include "platform/base/Value.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"

#include <algorithm>
#include <optional>

namespace {

std::optional<pf::Date> dateOf(const KRXDataItem& item) {
    for (const char* property : {kKRXDataPropertyDateAdded, kKRXDataPropertyDatePlayed}) {
        pf::Value date = item.valueForProperty(property);
        if (date.isDate()) return date.dateValue();
    }
    return std::nullopt;
}

}  // namespace

int KRXDataItemAddedAndPlayedDateComparator(const KRXDataItem& a, const KRXDataItem& b) {
    std::optional<pf::Date> first = dateOf(a), second = dateOf(b);
    // An undated item goes after every dated one, so that the order is a strict weak one a sort
    // can rely on; two undated items are equal.
    if (!first || !second) return first ? -1 : second ? 1 : 0;
    if (*first == *second) return 0;
    return *second < *first ? -1 : 1;
}

void KRXSortItemsByAddedAndPlayedDate(std::vector<pf::Ref<KRXDataItem>>& items) {
    std::stable_sort(items.begin(), items.end(), [](const pf::Ref<KRXDataItem>& a, const pf::Ref<KRXDataItem>& b) {
        return KRXDataItemAddedAndPlayedDateComparator(*a, *b) < 0;
    });
}
