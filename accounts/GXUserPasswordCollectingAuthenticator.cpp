#include "accounts/GXUserPasswordCollectingAuthenticator.h"

#include "accounts/GXAccount.h"

bool GXUserPasswordCollectingAuthenticator::requiresUser(std::string* userName) {
    if (userName) *userName = user();
    pf::Ref<GXAccount> current = account();
    if (!current) return false;
    pf::Value editable = current->metadataValueForKey(GXAccountAccountNameEditable);
    if (!editable.isNull() && !editable.boolValue()) return false;
    return !current->accountOptionsSet();
}
