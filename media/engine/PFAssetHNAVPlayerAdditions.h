#pragma once

#include "platform/base/Value.h"

class PFAsset;

// The store's HLS chapter dictionary, attached to the platform asset it was made for, so the
// engine finds it again when it builds chapters.
void setKrx_ExternalHLSChapterDict(PFAsset& asset, pf::Value dictionary);
// Null when none was attached.
pf::Value krx_ExternalHLSChapterDict(const PFAsset& asset);
