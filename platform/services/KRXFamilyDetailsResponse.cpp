/*
 * Turns the decoded answer into members in their listed order, skipping entries that are not
 * dictionaries.
 */
#include "platform/services/KRXFamilyDetailsResponse.h"

KRXFamilyDetailsResponse::KRXFamilyDetailsResponse(int statusCode, const pf::Value& answer) : _statusCode(statusCode) {
    for (const auto& entry : answer["members"].arrayValue()) {
        if (!entry.isDictionary()) continue;
        KRXFamilyMember member;
        member.firstName = entry["firstName"].stringValue();
        const pf::Value& dsid = entry["linkedLumoraDSID"];
        // Otherwise left unset, so a member without a linked account is not mistaken for account
        // 0.
        if (dsid.isInteger()) member.linkedLumoraDSID = dsid.intValue();
        if (entry["linkedLumoraZeltoID"].isString()) member.linkedLumoraZeltoID = entry["linkedLumoraZeltoID"].stringValue();
        _members.push_back(std::move(member));
    }
}
