/*
 * Answers a section's texts through its resources, provided these are a feed document spec; any
 * other kind of resources yields a null value.
 */
#include "youtube/WQUYTListSection.h"

#include "ui/core/controls/GXControl.h"
#include "youtube/WQUYTAssetsInfo.h"
#include "youtube/WQUYTFeedDocumentSpec.h"

pf::Value WQUYTListSection::resourceForKey(const std::string& key) const {
    // The cast also gives null for absent resources, so both cases fall through.
    if (auto* spec = dynamic_cast<const WQUYTFeedDocumentSpec*>(_resources.get())) return spec->valueForKey(key);
    return {};
}

WQUYTAssetsListSection::~WQUYTAssetsListSection() = default;

void WQUYTAssetsListSection::setAssetsInfo(pf::Ref<WQUYTAssetsInfo> info) { _assetsInfo = std::move(info); }

pf::Ref<GXControl> WQUYTListSectionHandling::previewForIndexDefer(const pf::IndexPath&, bool*) { return nullptr; }
