#pragma once

#include "platform/base/Value.h"

#include <string>

class KRXMerchant;
class KRXMerchantCoordinator;
namespace pf {
template <typename T> class Ref;
}

// The photo sources channels offer the screen saver: those the enabled channels' vendor bags
// list, merged with those shipped in the resource "ScreensaverDictionaries.plist", sorted by
// "preferred-order" (entries without one last). Channels hidden by parental controls offer none.
pf::Value screensaverDictionaries(const KRXMerchantCoordinator& coordinator);
// Has the coordinator's screen-saver check (does the stored saver's source still stand?) read
// these sources. Called once at start-up, before the merchants are first updated.
void installScreenSaverDescriptions();
// Whether the store's feed collection of that identifier ships with the box.
bool isLMRSFeedCollectionReadFromLocal(const KRXMerchantCoordinator& coordinator, const std::string& collectionID);

// The merchant a source names, among all the coordinator knows (a source may come from a
// channel the coordinator keeps only in its full list); null when none.
pf::Ref<KRXMerchant> screensaverMerchantWithIdentifier(const KRXMerchantCoordinator& coordinator,
                                                       const std::string& identifier);

// Parts of the above, for tests.
pf::Value _screensaverDictionariesFromVendorBags(const KRXMerchantCoordinator& coordinator);
pf::Value _screensaverDictionariesFromResource(const KRXMerchantCoordinator& coordinator);
