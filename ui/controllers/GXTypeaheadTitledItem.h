#pragma once

#include <string>

// A list item that typing on a list screen finds by its own title rather than by a property of a
// data object: the favourites, whose records live above the framework.
class GXTypeaheadTitledItem {
public:
    virtual ~GXTypeaheadTitledItem() = default;
    virtual std::string typeaheadTitle() const = 0;
};
