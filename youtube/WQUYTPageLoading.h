#pragma once

#include "platform/base/Date.h"
#include "youtube/WQUYTAssetsInfo.h"
#include "youtube/WQUYTDocument.h"

#include <optional>

// A page request carries the time stamp of the section it is for ("TimeStamp"), so that its
// answer can be told from one of an older set of sections.
inline void WQUYTStampPageDocument(WQUYTDocument& document, const WQUYTAssetsInfo* sectionInfo) {
    if (sectionInfo && sectionInfo->timeStamp()) document.setMetadataForKey(pf::Value(*sectionInfo->timeStamp()), "TimeStamp");
}

inline std::optional<pf::Date> WQUYTPageTimeStamp(const WQUYTDocument& document) {
    pf::Value stamp = document.metadataForKey("TimeStamp");
    return stamp.isDate() ? std::optional<pf::Date>(stamp.dateValue()) : std::nullopt;
}
