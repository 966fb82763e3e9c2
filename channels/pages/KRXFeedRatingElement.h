#pragma once

#include "channels/pages/KRXFeedElement.h"

// The content rating of an item.
class KRXFeedRatingElement : public KRXFeedElement {
    KRX_FEED_ELEMENT(KRXFeedRatingElement, KRXFeedElement)

    const std::optional<std::string>& system() const { return _system; }
    void setSystem(std::optional<std::string> value) { _system = std::move(value); }
    const std::optional<std::string>& name() const { return _name; }
    void setName(std::optional<std::string> value) { _name = std::move(value); }
    uint64_t rank() const { return _rank; }
    void setRank(uint64_t value) { _rank = value; }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;

private:
    std::optional<std::string> _system;
    std::optional<std::string> _name;
    uint64_t _rank = 0;
};
