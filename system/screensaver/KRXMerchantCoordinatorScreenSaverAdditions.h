#pragma once

#include "platform/base/Value.h"

#include <string>

class KRXMerchantCoordinator;

// The photo sources channels offer the screen saver: those the enabled channels' vendor bags
// list, merged with those shipped in the resource "ScreensaverDictionaries.plist", sorted by
// "preferred-order" (entries without one last). Channels hidden by parental controls offer none.
pf::Value screensaverDictionaries(const KRXMerchantCoordinator& coordinator);
// Whether the store's feed collection of that identifier ships with the box.
bool isLMRSFeedCollectionReadFromLocal(const KRXMerchantCoordinator& coordinator, const std::string& collectionID);

// Parts of the above, for tests.
pf::Value _screensaverDictionariesFromVendorBags(const KRXMerchantCoordinator& coordinator);
pf::Value _screensaverDictionariesFromResource(const KRXMerchantCoordinator& coordinator);
