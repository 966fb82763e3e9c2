#pragma once

#include <string>

namespace duzuraz::ase {

// Named text parameters of the streaming side for one playback.
class IAseConfigParameter {
public:
    virtual ~IAseConfigParameter() = default;
    // The empty text for a name without a value.
    virtual std::string queryParameter(const std::string& name) const = 0;
    virtual void setParameter(const std::string& name, const std::string& value) = 0;
};

}  // namespace duzuraz::ase
