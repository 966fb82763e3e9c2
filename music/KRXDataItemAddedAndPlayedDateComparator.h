#pragma once

#include "platform/base/Object.h"

#include <vector>

class KRXDataItem;

// Recency order of library items for the top shelves: an item's date is when it was added, else
// when it was last played. Negative when a sorts before b: newer first; dated items before
// undated ones; equal dates, and two undated items, compare equal (0).
int KRXDataItemAddedAndPlayedDateComparator(const KRXDataItem& a, const KRXDataItem& b);

// Sorts the items by that order, keeping the given order of items that compare equal.
void KRXSortItemsByAddedAndPlayedDate(std::vector<pf::Ref<KRXDataItem>>& items);
