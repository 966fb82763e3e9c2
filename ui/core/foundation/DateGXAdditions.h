#pragma once

#include "platform/base/Date.h"

#include <memory>
#include <string>

// How dates are shown across the shell, in the local time zone and the user's locale.

// The date in the Gregorian calendar in the named time zone ("Europe/Paris", "UTC").
pf::Date dateFromYearMonthDayHourMinuteSecondTimeZone(int year, int month, int day, int hour,
                                                       int minute, int second,
                                                       const std::string& timeZone);

bool isToday(pf::Date date);
bool isYesterday(pf::Date date);
bool isTomorrow(pf::Date date);

// "Today", "Yesterday", the day and month this year, else the short date.
std::string stringForGeneralDisplay(pf::Date date);
std::string stringFromDateForTVShows(pf::Date date);
// The year.
std::string stringForReleaseDateDisplay(pf::Date date);
// The locale's short date, and its short time.
std::string stringForDisplayingMonthDayYear(pf::Date date);
std::string stringForDisplayingTime12H(pf::Date date);
// The date in the current locale's pattern for the fields of an ICU skeleton ("MMMMdy").
std::string stringFromDateWithSkeleton(pf::Date date, const std::string& skeleton);
// A formatter made once from an ICU skeleton for a locale ("de", "en-GB"; "" the process
// default) and a time zone ("Pacific/Auckland"; "" the process default). Safe from any thread.
class GXDateSkeletonFormatter {
public:
    GXDateSkeletonFormatter(const std::string& skeleton, const std::string& locale, const std::string& timeZone);
    ~GXDateSkeletonFormatter();
    GXDateSkeletonFormatter(const GXDateSkeletonFormatter&) = delete;
    GXDateSkeletonFormatter& operator=(const GXDateSkeletonFormatter&) = delete;

    // "" when the skeleton made no pattern.
    std::string stringFromDate(pf::Date date) const;

private:
    struct State;
    std::unique_ptr<State> _state;
};

// "d/M" when the locale writes the day before the month, else "M/d". Decided once.
std::string stringForMonthDayFormat();

// How long until the date: "Expired", "ExpiresInDays" (whole days, more than two left),
// "ExpiresInHours" (whole hours, more than two), "ExpiresInAnHour" (more than one),
// "ExpiresInMinutes" (whole minutes, two or more) or "ExpiresInMinute".
std::string expiryDescription(pf::Date date);
