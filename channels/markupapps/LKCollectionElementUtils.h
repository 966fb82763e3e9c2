#pragma once

#include <string>

class LKCollectionElement;

// What a collection lays its items out by when the markup does not say.

// The placeholder of the collection's items: "pl7" for a carousel, else the resource named by
// the placeholder of the first item's image when that item is a lockup, else "pl2".
std::string defaultPlaceholder(const LKCollectionElement& collection);
int defaultColumnCount(const LKCollectionElement& collection);
inline int defaultRowCount(const LKCollectionElement&) { return 2; }
