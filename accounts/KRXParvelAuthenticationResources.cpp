#include "accounts/KRXParvelAuthenticationResources.h"

namespace {

using Kind = GXUserPasswordAuthenticationResources::Kind;
using Row = GXUserPasswordAuthenticationResources::Row;

constexpr Row kParvelRows[] = {
    {"defaultPasswordKey", Kind::Plain, "halvern.account.password"},
    {"defaultUserNameKey", Kind::Plain, "halvern.account.username"},
    {"clientIdentifierForTextHistoryStorage", Kind::Plain, "com.zelto.vimmera.lumorastore"},
    {"behaviorIdentifierForTextHistoryStorage", Kind::Plain, "logInUserName"},
    {"clientsForTextHistoryDisplay", Kind::List, "allTextEntryClients"},
    {"behaviorsForTextHistoryDisplay", Kind::List, "logInUserName"},
    {"accountNameTitle", Kind::Text, "ParvelAccountNameTitle"},
    {"accountNameInstructions", Kind::Plain, ""},
    {"accountNameLabel", Kind::Text, "ParvelAccountNameEntryLabel"},
    {"accountPasswordTitle", Kind::Text, "ParvelAccountPasswordTitle"},
    {"accountPasswordInstructions", Kind::Plain, ""},
    {"accountPasswordLabel", Kind::Text, "ParvelAccountPasswordLabel"},
};

}  // namespace

const Row* KRXParvelAuthenticationResources::ownRow(const std::string& key) const {
    for (const Row& row : kParvelRows)
        if (key == row.key) return &row;
    return GXUserPasswordAuthenticationResources::ownRow(key);
}
