#pragma once

#include "platform/store/QVAccount.h"
#include "platform/store/QVAccountStore.h"
#include "platform/store/QVDevice.h"

#include <unicode/uloc.h>

#include <cstdint>

// The user most tests speak for: locale en-US, store front "143441-1,29" on the device and the
// account, signed in with `dsid` (their environment hash is 424896486 with the default).
inline void QMKSignInTestUser(int64_t dsid = 1234567890) {
    UErrorCode status = U_ZERO_ERROR;
    uloc_setDefault("en_US", &status);
    QVDevice::currentDevice()->setStoreFrontIdentifier("143441-1,29");
    auto account = pf::make<QVAccount>("someone", dsid);
    account->setStoreFrontIdentifier("143441-1,29");
    QVAccountStore::defaultStore()->setActiveAccount(account);
}
