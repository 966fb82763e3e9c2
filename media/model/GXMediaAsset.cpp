/*
 * Supplies the fallback answers for an asset's optional queries, so a concrete asset overrides
 * just the ones it has something to say about; nullopt for the pop-up stays distinct from false.
 */
#include "media/model/GXMediaAsset.h"

#include "media/images/GXImageProxy.h"
#include "media/model/GXMediaCollection.h"
#include "media/model/GXMerchantInterface.h"
#include "ui/core/controls/GXControl.h"

pf::IRef<GXMerchantInterface> GXMediaAsset::merchant() const { return nullptr; }

pf::Ref<GXControl> GXMediaAsset::infoOverlay() const { return nullptr; }

pf::Value GXMediaAsset::infoOverlayDescriptionAttributes() const { return {}; }

std::optional<bool> GXMediaAsset::shouldShowTrackPopup() const { return std::nullopt; }

bool GXMediaAsset::alwaysRequiresAuthorization() const { return false; }
