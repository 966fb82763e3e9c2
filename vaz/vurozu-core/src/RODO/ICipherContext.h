#pragma once

#include <cstdint>
#include <vector>

namespace duzuraz::crypto {

// A symmetric cipher context: one init, any number of updates and one final per message.
class ICipherContext {
public:
    using Spec = int32_t;

    virtual ~ICipherContext() = default;
    virtual Spec spec() const = 0;
    virtual bool encryptInit(const std::vector<uint8_t>& iv) = 0;
    virtual void decryptInit(const std::vector<uint8_t>& iv) = 0;
    virtual std::vector<uint8_t> update(const std::vector<uint8_t>& in) = 0;
    virtual std::vector<uint8_t> final() = 0;
};

}  // namespace duzuraz::crypto
