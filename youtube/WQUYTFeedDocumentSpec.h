#pragma once

#include "platform/base/Value.h"

#include <optional>
#include <string>

// What every list of the channel is described by: which feed, how it is titled, how long a loaded
// result may be reused, whether it needs the signed-in account, and the texts of its more row and
// of its empty result. The list sections read the texts by property name (valueForKey).
class WQUYTFeedDocumentSpec {
public:
    virtual ~WQUYTFeedDocumentSpec() = default;

    virtual std::optional<std::string> identifier() const = 0;
    virtual bool requiresAccessToken() const = 0;
    // Seconds a loaded result stays fresh; 0: it never expires.
    virtual double refreshInterval() const = 0;
    virtual std::optional<std::string> title() const = 0;
    virtual std::optional<std::string> moreSingleTitle() const = 0;
    virtual std::optional<std::string> moreNToMTitle() const = 0;
    virtual std::optional<std::string> moreSingleRemainingSubTitle() const = 0;
    virtual std::optional<std::string> moreNTotalSubTitle() const = 0;
    virtual std::optional<std::string> moreNRemainingSubTitle() const = 0;
    virtual std::optional<std::string> noContentErrorMessage() const = 0;

    // The text of the property of that name ("title", "moreSingleTitle", …); null for none or an
    // unknown name.
    pf::Value valueForKey(const std::string& key) const;
};
