#pragma once

#include "platform/base/Date.h"

#include <optional>
#include <string>

// What the media model reads of one event of a live broadcast's event group on a channel page.
// KRXFeedEventElement implements it beside its element base.
class KRXFeedEventElementInterface {
public:
    virtual std::optional<pf::Date> startDate() const = 0;
    virtual std::optional<pf::Date> endDate() const = 0;
    virtual std::optional<std::string> title() const = 0;
    // The element's eventDescription.
    virtual std::optional<std::string> eventDescription() const = 0;
    // The url of its image element: the artwork address.
    virtual std::optional<std::string> imageURL() const = 0;

protected:
    ~KRXFeedEventElementInterface() = default;
};
