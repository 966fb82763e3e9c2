#pragma once

#include "platform/base/Date.h"
#include "platform/base/Object.h"

#include <optional>
#include <string>

class GXImageProxy;

// A named span of an item: between two times within it (chapters of a file or stream), or
// between two wall-clock dates (events of a live broadcast). A chapter with either date is a
// date chapter. Not thread-safe; GXEventChapter is.
class GXChapter : public pf::Object {
public:
    // Null without an asset id.
    static pf::Ref<GXChapter> chapterWithAssetIDStartTimeEndTime(
        const std::optional<std::string>& assetID, double startTime, double endTime);
    // Null without an asset id or a start date.
    static pf::Ref<GXChapter> chapterWithAssetIDStartDateEndDate(
        const std::optional<std::string>& assetID, std::optional<pf::Date> startDate,
        std::optional<pf::Date> endDate);

    const std::optional<std::string>& name() const { return _name; }
    void setName(std::optional<std::string> name) { _name = std::move(name); }
    const std::optional<std::string>& chapterDescription() const { return _description; }
    void setDescription(std::optional<std::string> description) { _description = std::move(description); }
    const std::string& identifier() const { return _identifier; }
    void setIdentifier(std::string identifier) { _identifier = std::move(identifier); }
    double startTime() const { return _startTime; }
    void setStartTime(double seconds) { _startTime = seconds; }
    double endTime() const { return _endTime; }
    void setEndTime(double seconds) { _endTime = seconds; }
    const std::optional<pf::Date>& startDate() const { return _startDate; }
    void setStartDate(std::optional<pf::Date> date) { _startDate = date; }
    const std::optional<pf::Date>& endDate() const { return _endDate; }
    void setEndDate(std::optional<pf::Date> date) { _endDate = date; }
    virtual pf::IRef<GXImageProxy> imageProxy() const;
    virtual void setImageProxy(pf::IRef<GXImageProxy> proxy);

    bool isDateChapter() const { return _startDate || _endDate; }
    // Compared in whole hundredths of a second: the time rounded, the bounds truncated, so that
    // a position reported a hair before a boundary already falls in the next chapter.
    bool containsTime(double seconds) const;
    bool containsDate(const std::optional<pf::Date>& date) const;
    // Subclasses release what they hold.
    virtual void invalidate() {}

    // The chapter's own description text, "" without one.
    std::string description() const override { return _description.value_or(""); }

protected:
    GXChapter() = default;
    ~GXChapter() override;
    template <typename T, typename... Args> friend pf::Ref<T> pf::make(Args&&... args);

    // Shared by the subclasses' factories.
    template <typename T>
    static pf::Ref<T> makeTimeChapter(const std::optional<std::string>& assetID, double startTime, double endTime);
    template <typename T>
    static pf::Ref<T> makeDateChapter(const std::optional<std::string>& assetID,
                                      std::optional<pf::Date> startDate,
                                      std::optional<pf::Date> endDate);

private:
    std::optional<std::string> _name;
    std::optional<std::string> _description;
    std::string _identifier;
    double _startTime = 0;
    double _endTime = 0;
    std::optional<pf::Date> _startDate;
    std::optional<pf::Date> _endDate;
    pf::IRef<GXImageProxy> _imageProxy;
};

std::string timeChapterIdentifier(const std::string& assetID, double startTime, double endTime);
std::string dateChapterIdentifier(const std::string& assetID, const pf::Date& startDate,
                                  const std::optional<pf::Date>& endDate);

template <typename T>
pf::Ref<T> GXChapter::makeDateChapter(const std::optional<std::string>& assetID,
                                      std::optional<pf::Date> startDate,
                                      std::optional<pf::Date> endDate) {
    if (!assetID || !startDate) return nullptr;
    pf::Ref<T> chapter = pf::make<T>();
    chapter->setIdentifier(dateChapterIdentifier(*assetID, *startDate, endDate));
    chapter->setStartDate(startDate);
    chapter->setEndDate(endDate);
    return chapter;
}

template <typename T>
pf::Ref<T> GXChapter::makeTimeChapter(const std::optional<std::string>& assetID, double startTime, double endTime) {
    if (!assetID) return nullptr;
    pf::Ref<T> chapter = pf::make<T>();
    chapter->setIdentifier(timeChapterIdentifier(*assetID, startTime, endTime));
    chapter->setStartTime(startTime);
    chapter->setEndTime(endTime);
    return chapter;
}
