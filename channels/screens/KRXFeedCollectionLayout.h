#pragma once

#include "platform/base/Value.h"

#include <cstdint>
#include <string>

class KRXFeedElement;

// The layout of a channel page's grids and shelves, derived from the current screen template
// (the factory's) and what the collection holds. Lengths are screen points, margins fractions of
// the width; a NaN leaves the view's own default.

// What the layout reads of a collection: its column count as the page gives it, how many items
// it holds (for a shelf, over all its sections) and its first item.
struct KRXFeedCollectionShape {
    int64_t columnCount = 0;
    int64_t itemCount = 0;
    std::string firstType;
    bool firstRelated = false, firstFeatured = false, firstHasSubtitle = false;
    KRXFeedElement* firstElement = nullptr;  // borrowed from the collection
    pf::Value firstDictionary;
    // A shelf dictionary without "items" whose first item came from its first section.
    bool firstFromSections = false;

    static KRXFeedCollectionShape ofGrid(KRXFeedElement& element);
    static KRXFeedCollectionShape ofGrid(const pf::Value& dictionary);
    static KRXFeedCollectionShape ofShelf(KRXFeedElement& element);
    static KRXFeedCollectionShape ofShelf(const pf::Value& dictionary);

private:
    void readFirstItem(KRXFeedElement& item);
    void readFirstItem(const pf::Value& item);
};

// A shelf dictionary's items: its "items", or else the first of its "sections"' "items".
pf::Value KRXFeedShelfItems(const pf::Value& dictionary);

int32_t KRXFeedGridColumnCount(const KRXFeedCollectionShape& shape);
float KRXFeedGridLeftMargin(const KRXFeedCollectionShape& shape);
float KRXFeedGridVerticalMargin(const KRXFeedCollectionShape& shape);
float KRXFeedGridVerticalGap(const KRXFeedCollectionShape& shape);
float KRXFeedGridItemHeight(const KRXFeedCollectionShape& shape);
float KRXFeedGridHorizontalGap(const KRXFeedCollectionShape& shape);

int32_t KRXFeedShelfColumnCount(const KRXFeedCollectionShape& shape);
float KRXFeedShelfCoverFlowMargin(const KRXFeedCollectionShape& shape);
float KRXFeedShelfHorizontalGap(const KRXFeedCollectionShape& shape);
bool KRXFeedShelfIgnoresLoadAndDisplayOnDemand(const KRXFeedCollectionShape& shape);
// The first item's preferred height, or the action collection's fixed heights.
float KRXFeedShelfHeight(const KRXFeedCollectionShape& shape);

// The key under which a collection view keeps its data source (views hold theirs weakly).
inline constexpr const char* kKRXFeedCollectionDataSourceKey = "KRXFeedCollectionDataSource";
