#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace pf {

// A moment in time: seconds since 2001-01-01 00:00:00 UTC, as the foundation classes count.
class Date {
public:
    // Seconds from 1970-01-01 to 2001-01-01.
    static constexpr double kTimeIntervalBetween1970AndReferenceDate = 978307200.0;

    constexpr Date() = default;
    constexpr explicit Date(double secondsSinceReferenceDate)
        : _seconds(secondsSinceReferenceDate) {}

    // The current time of pf::Clock (a test's manual clock when one is installed).
    static Date now();
    static constexpr Date dateWithTimeIntervalSince1970(double seconds) {
        return Date(seconds - kTimeIntervalBetween1970AndReferenceDate);
    }
    static constexpr Date distantFuture() { return Date(63113904000.0); }
    static constexpr Date distantPast() { return Date(-63114076800.0); }

    constexpr double timeIntervalSinceReferenceDate() const { return _seconds; }
    constexpr double timeIntervalSince1970() const {
        return _seconds + kTimeIntervalBetween1970AndReferenceDate;
    }
    constexpr double timeIntervalSinceDate(Date other) const { return _seconds - other._seconds; }
    constexpr Date dateByAddingTimeInterval(double seconds) const { return Date(_seconds + seconds); }

    // "2001-01-01T00:00:00Z"; fractions of a second are kept when present.
    std::string iso8601String() const;
    // Accepts "YYYY-MM-DD", optionally followed by "THH:MM", ":SS" and a fraction, and a zone "Z",
    // "+HH:MM", "+HHMM" or "+HH" (none means UTC).
    [[nodiscard]] static std::optional<Date> fromISO8601(std::string_view text);
    // "Mon, 01 Jan 2001 00:00:00 GMT", as HTTP headers write dates.
    std::string rfc1123String() const;
    // Accepts RFC 1123 (also with a "+HHMM" zone), RFC 850 (two-digit years below 51 are 20xx) and
    // asctime forms.
    [[nodiscard]] static std::optional<Date> fromRFC1123(std::string_view text);

    constexpr auto operator<=>(const Date&) const = default;

private:
    double _seconds = 0;
};

}  // namespace pf
