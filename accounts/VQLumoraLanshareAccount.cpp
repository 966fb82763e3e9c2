#include "accounts/VQLumoraLanshareAccount.h"

#include "accounts/GXAccountType.h"

pf::Ref<GXAccountType> VQLumoraLanshareAccount::type() const { return GXAccountType::lanshare(); }
