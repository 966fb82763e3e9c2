/*
 * Builds time and date chapters whose identifiers derive from the asset id and bounds, and tests
 * whether a position or date falls inside one. Both tests include the start and exclude the end,
 * so adjacent chapters do not both claim their shared boundary.
 */
#include "media/model/GXChapter.h"

#include "media/images/GXImageProxy.h"
#include "platform/base/Format.h"
#include "platform/base/Value.h"

#include <cmath>

GXChapter::~GXChapter() = default;

pf::Ref<GXChapter> GXChapter::chapterWithAssetIDStartTimeEndTime(
    const std::optional<std::string>& assetID, double startTime, double endTime) {
    return makeTimeChapter<GXChapter>(assetID, startTime, endTime);
}

std::string timeChapterIdentifier(const std::string& assetID, double startTime, double endTime) {
    return pf::format("%@_%f_%f", assetID, startTime, endTime);
}

pf::Ref<GXChapter> GXChapter::chapterWithAssetIDStartDateEndDate(
    const std::optional<std::string>& assetID, std::optional<pf::Date> startDate,
    std::optional<pf::Date> endDate) {
    return makeDateChapter<GXChapter>(assetID, startDate, endDate);
}

std::string dateChapterIdentifier(const std::string& assetID, const pf::Date& startDate,
                                  const std::optional<pf::Date>& endDate) {
    // An open end is spelled out, so the identifier keeps three parts.
    std::string end = endDate ? pf::Value(*endDate).description() : "(null)";
    return pf::format("%@_%@_%@", assetID, pf::Value(startDate).description(), end);
}

pf::IRef<GXImageProxy> GXChapter::imageProxy() const { return _imageProxy; }

void GXChapter::setImageProxy(pf::IRef<GXImageProxy> proxy) { _imageProxy = std::move(proxy); }

bool GXChapter::containsTime(double seconds) const {
    if (isDateChapter()) return false;
    // For a chapter from 10 to 20 seconds, 19.996 rounds to 2000 and fails against the end of
    // 2000, so a chapter starting at 20 takes it.
    double t = std::round(seconds * 100);
    double start = std::floor(_startTime * 100), end = std::floor(_endTime * 100);
    return start <= t && t < end;
}

bool GXChapter::containsDate(const std::optional<pf::Date>& date) const {
    // A chapter with only an end date contains no date; one with only a start date never ends.
    if (!date || !_startDate) return false;
    return *_startDate <= *date && (!_endDate || *_endDate > *date);
}
