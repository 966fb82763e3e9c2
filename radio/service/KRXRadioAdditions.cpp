/*
 * Makes the texts shown for a radio station and turns web links of the store into radio URLs. The
 * text functions read the station's properties and fill localized formats, with follower counts
 * grouped for the system language. For links, the URL is split and its query parsed, and the rules
 * of the service's bag are tried in order against host and path. The first rule that fits supplies
 * the scheme that replaces http or https, and the rest of the URL stays as it is.
 */
#include "radio/service/KRXRadioAdditions.h"

#include "platform/base/Format.h"
#include "platform/base/Patterns.h"
#include "platform/base/Strings.h"
#include "platform/graphics/AttributedString.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/Internationalization.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXStoreURLBag.h"
#include "radio/service/KRXRadioUtilites.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/unistr.h>

#include <memory>

namespace {

int64_t subscriberCount(const KRXDataCollection& station) {
    return station.valueForProperty(kKRXDataPropertyStationSubscriberCount).intValue();
}

// In the box's language. ICU formatters may be shared for formatting; building one is the costly
// part.
const icu::NumberFormat* followersFormatter() {
    // Built at the first call and kept, so a system language changed later does not reach it. A
    // failure is kept as well: the null stays, and counts are then written as plain digits.
    static const icu::NumberFormat* formatter = [] {
        UErrorCode status = U_ZERO_ERROR;
        icu::NumberFormat* made = icu::NumberFormat::createInstance(icu::Locale::createFromName(pf::systemLanguage().c_str()), status);
        if (U_FAILURE(status)) {
            delete made;
            return static_cast<icu::NumberFormat*>(nullptr);
        }
        // Groups the digits the way the locale does: 12345 reads "12,345" in English.
        made->setGroupingUsed(true);
        return made;
    }();
    return formatter;
}

// The patterns are the service's: one that does not compile, or would run without end, matches nothing.
bool matchesAnyPattern(const pf::Value& patterns, const std::string& text) {
    // Missing or malformed pattern lists match nothing, and entries that are not strings are
    // passed over, so a bad rule from the service cannot match by accident.
    if (!patterns.isArray()) return false;
    for (const pf::Value& pattern : patterns.arrayValue())
        if (pattern.isString() && pf::outsidePatternMatches(pattern.stringValue(), text, pf::PatternExtent::anywhere))
            return true;
    return false;
}

}  // namespace

std::string formattedStringForNumberOfFollowers(const KRXDataCollection& station) {
    int64_t count = subscriberCount(station);
    const icu::NumberFormat* formatter = followersFormatter();
    // Without a formatter the number is still shown, only ungrouped.
    if (!formatter) return std::to_string(count);
    icu::UnicodeString text;
    formatter->format(static_cast<int64_t>(count), text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

std::optional<std::string> stationFollowersStringValue(const KRXDataCollection& station) {
    int64_t count = subscriberCount(station);
    if (count < 1) return std::nullopt;
    // Shared is tested before subscribed, so a shared station that the user also follows gets the
    // followers line. With a count of 1 a shared station has its own singular text, while an
    // unshared, subscribed one puts "1" into the following format.
    if (station.valueForProperty(kKRXDataPropertyStationIsShared).boolValue()) {
        if (count == 1) return localizedStoreString("RadioSingleFollower");
        return pf::format(localizedStoreString("RadioMultipleFollowersFormat"), formattedStringForNumberOfFollowers(station));
    }
    if (station.valueForProperty(kKRXDataPropertyStationIsSubscribed).boolValue())
        return pf::format(localizedStoreString("RadioMultipleFollowingFormat"), formattedStringForNumberOfFollowers(station));
    return std::nullopt;
}

pf::Ref<pf::AttributedString> attributedStationNameWithBaseAttributesSuffixAttributes(const KRXDataCollection& station,
                                                                                     const pf::Value& baseAttributes,
                                                                                     const pf::Value& suffixAttributes) {
    pf::Value name = station.valueForProperty(kKRXDataPropertyName);
    if (!name.isString() || name.stringValue().empty()) return nullptr;
    const std::string& text = name.stringValue();
    auto attributed = pf::AttributedString::withString(text, baseAttributes);
    std::string suffix = localizedStoreString("RadioStationNameSuffix");
    // Each string ends in an empty suffix, so without the first test a language with no suffix
    // text would go on to style an empty range.
    if (!suffix.empty() && pf::hasSuffix(text, suffix)) {
        // The sizes are in UTF-8 bytes, but attribute ranges count UTF-16 units. For "Café Radio"
        // with the suffix " Radio", byte 11 - 6 = 5 becomes index 4, as "é" takes two bytes and
        // one unit; the range is then 4 to 10.
        size_t start = attributed->utf16Index(text.size() - suffix.size());
        attributed->setAttributesInRange(suffixAttributes, start, attributed->length() - start);
    }
    return attributed;
}

std::string krx_unescapedQueryValue(std::string_view value) {
    // "+" goes first, so that an escaped plus ("%2B") stays a plus.
    std::string spaced = pf::replaceAll(value, "+", " ");
    std::optional<std::vector<uint8_t>> bytes = pf::percentDecodeBytes(spaced);
    // krx_queryToDict() leaves out pairs whose value is empty, so a malformed escape costs that
    // one pair and not the whole query.
    if (!bytes) return {};
    std::string text(bytes->begin(), bytes->end());
    if (pf::isValidUTF8(text)) return text;
    std::string latin1;
    // Latin 1 bytes equal their code points, so each is written out as one character: a lone E9 is
    // not valid UTF-8 and becomes "é", stored as C3 A9.
    for (uint8_t byte : *bytes) pf::appendUTF8(latin1, byte);
    return latin1;
}

// Traced for "A=1&b=&c=x+y": "A" is lower-cased and gives a = "1", the pair "b" has no raw value
// and is skipped, and "c" gives "x y". The last pair has no "&" after it, which ends the loop.
pf::Value krx_queryToDict(std::string_view query) {
    if (query.empty()) return {};
    pf::Value dictionary;
    size_t start = 0;
    while (true) {
        size_t equals = query.find('=', start);
        // Without a further "=", or with one as the very last character, no pair with a value can
        // follow.
        if (equals == std::string_view::npos || equals == query.size() - 1) break;
        size_t ampersand = query.find('&', equals + 1);
        std::string_view rawValue = query.substr(equals + 1, ampersand == std::string_view::npos ? std::string_view::npos
                                                                                                 : ampersand - equals - 1);
        if (!rawValue.empty()) {
            if (dictionary.isNull()) dictionary = pf::Value::dictionary();
            std::string key = pf::lowercase(query.substr(start, equals - start));
            std::string value = krx_unescapedQueryValue(rawValue);
            if (!key.empty() && !value.empty()) dictionary.setObjectForKey(value, key);
        }
        if (ampersand == std::string_view::npos) break;
        start = ampersand + 1;
        // A single remaining character cannot hold a pair. The query is not empty here, so the
        // subtraction does not wrap.
        if (start >= query.size() - 1) break;
    }
    return dictionary;
}

// The bag is read inside the function handed over, so a URL that is turned down early does not
// touch it.
pf::URL krx_lumoraStoreURL(const pf::URL& url) {
    return krx_lumoraStoreURLWithRules(url, [] { return KRXStoreURLBag::sharedInstance()->valueForKey("p2-url-resolution"); });
}

// Tests the host alone. A true result does not promise that krx_lumoraStoreURL() finds a radio
// URL, since that also needs a fitting scheme mapping and path.
bool krx_isRadioLinkHost(const std::string& host) {
    pf::Value rules = KRXStoreURLBag::sharedInstance()->valueForKey("p2-url-resolution");
    for (const pf::Value& rule : rules.arrayValue())
        if (rule.isDictionary() && matchesAnyPattern(rule["host-patterns"], pf::lowercase(host))) return true;
    return false;
}

pf::URL krx_lumoraStoreURLWithRules(const pf::URL& url, const std::function<pf::Value()>& readRules) {
    if (!url) return {};
    std::string scheme = pf::lowercase(url.scheme());
    if (scheme != "http" && scheme != "https") return {};
    std::string host = pf::lowercase(url.host());
    std::string path = url.path();
    if (host.empty() || path.empty()) return {};
    // Path patterns see the query too, as in "/path?id=5", so a rule can depend on a parameter.
    // The host is matched in lower case, the path and query as written.
    std::string matching = path;
    if (url.hasQuery()) matching += pf::format("?%@", url.query());
    // Links with media type 12 are the store's own pages about radio, not stations.
    pf::Value pairs = krx_queryToDict(url.query());
    if (pairs["mt"].stringValue() == "12") return {};

    // Asked for after the tests that need no rules, so links that can't qualify cost no read.
    pf::Value rules = readRules();
    if (!rules.isArray()) return {};
    const std::string& absolute = url.absoluteString();
    std::string afterScheme = absolute.substr(absolute.find(':'));
    for (const pf::Value& rule : rules.arrayValue()) {
        if (!rule.isDictionary()) continue;
        const pf::Value& replacement = rule["scheme-mapping"][scheme];
        // A rule counts only if it maps this link's scheme to a radio scheme. Other rules are
        // passed over rather than ending the search, and a URL returned below therefore has a
        // radio scheme.
        if (!replacement.isString() || !KRXRadioUtilites::_isRadioScheme(replacement.stringValue())) continue;
        if (!matchesAnyPattern(rule["host-patterns"], host)) continue;
        if (!matchesAnyPattern(rule["path-patterns"], matching)) continue;
        return pf::URL::URLWithString(replacement.stringValue() + afterScheme);
    }
    return {};
}
