#pragma once

#include "platform/base/Date.h"
#include "platform/base/Object.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class KRXFeedEventElementInterface;

// What the media model reads of a channel page's event group (the chapters of a live broadcast).
// KRXFeedEventGroupElement implements it beside its element base.
class KRXFeedEventGroupElementInterface {
public:
    virtual std::optional<std::string> title() const = 0;
    virtual int32_t refreshIntervalSec() const = 0;
    virtual std::optional<pf::Date> startDate() const = 0;
    virtual bool showChapterMarkers() const = 0;
    virtual bool showDescriptionOnChapterSkip() const = 0;
    virtual std::vector<pf::IRef<KRXFeedEventElementInterface>> events() const = 0;
    // The page document holding the element; whoever keeps the element keeps the document too.
    virtual pf::Ref<pf::Object> ownerDocumentObject() const = 0;

protected:
    ~KRXFeedEventGroupElementInterface() = default;
};
