#pragma once

#include "platform/services/KRXEvaluation.h"

#include <optional>

// Compares a channel's feed resource with a value for the box's rule expressions. The user info
// names the resource (its arguments: one string) and carries the feed resource to read it from
// (an object value that is a KRXReadOnlyFeedResource). Values of different kinds never compare;
// only strings, numbers and dates compare at all. `neq` is the negation of `eq`, so it answers
// YES when the comparison could not be made.
class KRXFeedResourceEvaluation final : public KRXEvaluation {
public:
    // Registers the class under "resource"; later calls do nothing. Any thread.
    static void registerOnce();

    bool eqUserInfo(const pf::Value& value, const pf::Value& userInfo) override;
    bool neqUserInfo(const pf::Value& value, const pf::Value& userInfo) override;
    bool gtUserInfo(const pf::Value& value, const pf::Value& userInfo) override;
    bool gteUserInfo(const pf::Value& value, const pf::Value& userInfo) override;
    bool ltUserInfo(const pf::Value& value, const pf::Value& userInfo) override;
    bool lteUserInfo(const pf::Value& value, const pf::Value& userInfo) override;
    bool existsWithUserInfo(const pf::Value& userInfo) override;

private:
    ~KRXFeedResourceEvaluation() override = default;
    // The resource against the value: <0, 0, >0; none when they cannot be compared.
    static std::optional<int> compare(const pf::Value& value, const pf::Value& userInfo);
};
