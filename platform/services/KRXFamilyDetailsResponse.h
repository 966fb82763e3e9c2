#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <optional>
#include <string>
#include <vector>

// One member of the signed-in cloud account's family.
struct KRXFamilyMember {
    std::string firstName;
    std::optional<int64_t> linkedLumoraDSID;     // the linked store account's unique identifier
    std::optional<std::string> linkedLumoraZeltoID;  // the linked store account's name
};

// The family-details answer: its HTTP status and the members.
class KRXFamilyDetailsResponse final : public pf::Object {
public:
    // {"members": [{"firstName", "linkedLumoraDSID", "linkedLumoraZeltoID"}]}
    KRXFamilyDetailsResponse(int statusCode, const pf::Value& answer);
    int statusCode() const { return _statusCode; }
    const std::vector<KRXFamilyMember>& members() const { return _members; }

private:
    ~KRXFamilyDetailsResponse() override = default;
    const int _statusCode;
    std::vector<KRXFamilyMember> _members;
};
