#include "merchants/KRXFeedEvaluator.h"

#include "merchants/KRXFeedResource.h"
#include "merchants/KRXFeedValueKind.h"
#include "platform/base/Date.h"
#include "platform/base/Strings.h"
#include "platform/services/KRXLog.h"
#include "settings/setup/KRXTimeZoneUtilityInterface.h"
#include "ui/core/foundation/KRXSettingsFacadeInterface.h"

#include <unicode/dtptngen.h>
#include <unicode/numfmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace {

constexpr const char* kFeedLog = "FEED_PARSER";
// The top value is level 0, so values down to level 50 are evaluated and those at level 51 are
// returned unevaluated.
constexpr int kMaxRecursionLevel = 50;
constexpr const char* kArtworkURLsKey = "artwork-urls";

struct InstalledEvaluation {
    std::mutex lock;
    KRXFeedEvaluator::Evaluation evaluation;
};

// The slot is allocated once and never deleted, so it can still be used while other statics are
// being destroyed at exit.
InstalledEvaluation& installed() {
    static auto* slot = new InstalledEvaluation;
    return *slot;
}

bool hasPrefix(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The inner text of "prefix(text)", or none.
std::optional<std::string_view> wrapped(std::string_view token, std::string_view prefix) {
    // The extra 1 leaves room for the closing parenthesis. "number(5)" has 9 characters and a
    // prefix of 7, so 9 - 7 - 1 = 1 character, "5", is returned; "number()" gives an empty text,
    // not none.
    if (token.size() < prefix.size() + 1 || !hasPrefix(token, prefix) || token.back() != ')') return std::nullopt;
    return token.substr(prefix.size(), token.size() - prefix.size() - 1);
}

std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// One evaluation of one property list. Formatters are made when first needed and live for the
// call; the ICU default locale at that time decides their conventions.
class Evaluator {
public:
    // The resource is not owned and must outlive the evaluator. It may be null: reads then give
    // null and writes are dropped.
    explicit Evaluator(KRXReadWriteFeedResource* resource) : _feedResource(resource) {}

    // None: the expression failed. A null value: the null marker (no value).
    std::optional<pf::Value> evaluateObject(const pf::Value& object, int level, bool& changed);

private:
    using Arguments = std::vector<pf::Value>;

    std::optional<pf::Value> evaluateFunctionString(const std::string& expression, bool& changed);
    Arguments evaluateArguments(const std::vector<std::string>& tokens, const std::string& command);
    pf::Value evaluateArgument(const std::string& token);
    pf::Value evaluateStoreCoverArts(const pf::Value& value, bool& changed);
    pf::Value resourceNamed(const std::string& name);

    std::optional<pf::Value> ifElse(const Arguments& arguments);
    std::optional<pf::Value> lookup(const Arguments& arguments);
    std::optional<pf::Value> localtime(const Arguments& arguments);
    std::optional<pf::Value> setPreference(const Arguments& arguments);
    std::optional<pf::Value> removePreferences(const Arguments& arguments);

    icu::SimpleDateFormat* zuluDateFormatter();
    icu::NumberFormat* numberFormatter();
    icu::DateFormat* dateFormatterForTemplate(const std::string& pattern);

    std::unique_ptr<icu::SimpleDateFormat> _zuluDateFormatter;
    std::unique_ptr<icu::NumberFormat> _numberFormatter;
    std::map<std::string, std::unique_ptr<icu::DateFormat>> _dateFormatterCache;
    KRXReadWriteFeedResource* _feedResource;
};

// Three outcomes must be kept apart: none for a failed expression, a null value for an expression
// that worked but has no value, and any other value. The changed flag is reset on entry, so
// callers need a separate one for each child.
std::optional<pf::Value> Evaluator::evaluateObject(const pf::Value& object, int level, bool& changed) {
    changed = false;
    if (level > kMaxRecursionLevel) {
        _KRXLog(3, kFeedLog, "Max recursion level (%d) reached. Will not evaluate plist expressions for this %@ entry.",
                kMaxRecursionLevel, KRXFeedValueKindName(object));
        return object;
    }
    if (object.isDictionary()) {
        pf::Value result = object;
        // The loop reads object while edits go to result, so removing a key does not disturb the
        // iteration.
        for (const auto& [key, value] : object.dictionaryValue()) {
            bool adapted = false;
            // Artwork is adapted before the descent, so expressions brought up from a
            // display-specific entry are evaluated too.
            const pf::Value input = key == kArtworkURLsKey ? evaluateStoreCoverArts(value, adapted) : value;
            bool childChanged = false;
            std::optional<pf::Value> evaluated = evaluateObject(input, level + 1, childChanged);
            if (!evaluated) {
                _KRXLog(3, kFeedLog, "Error evaluating key=%@, value=%@", key, value);
                continue;
            }
            // Adapted artwork must be stored even if nothing inside it was an expression.
            if (!childChanged && !adapted) continue;
            changed = true;
            // A computed null takes the key out, so a reader finds it missing.
            if (evaluated->isNull()) result.removeObjectForKey(key);
            else result.setObjectForKey(std::move(*evaluated), key);
        }
        return changed ? result : object;
    }
    if (object.isArray()) {
        pf::Value result = object;
        const pf::Value::Array& items = object.arrayValue();
        for (size_t index = 0; index < items.size(); ++index) {
            bool childChanged = false;
            std::optional<pf::Value> evaluated = evaluateObject(items[index], level + 1, childChanged);
            // A failed item leaves the original in place, as in a dictionary, but without a log
            // line at this level.
            if (!evaluated || !childChanged) continue;
            changed = true;
            // A null result is passed on for this index, not removed as a dictionary key would be,
            // so the loop's indexes keep matching those of items.
            result.setAt(index, std::move(*evaluated));
        }
        return changed ? result : object;
    }
    if (!object.isString()) return object;
    const std::string& text = object.stringValue();
    if (hasPrefix(text, "#")) return evaluateFunctionString(text, changed);
    if (hasPrefix(text, "resource://")) {
        // Set even when the resource has no value: the null that results then removes the key from
        // an enclosing dictionary.
        changed = true;
        return evaluateArguments({text}, "resource")[0];
    }
    return object;
}

// Splits at every single blank and pays no heed to quotes, so a blank inside quoted text must be
// written %20. Two blanks in a row produce an empty token that counts as an argument: "#lookup
// //a" yields an empty token and "//a", and fails because #lookup takes one argument.
std::optional<pf::Value> Evaluator::evaluateFunctionString(const std::string& expression, bool& changed) {
    std::vector<std::string> tokens;
    std::string_view rest = std::string_view(expression).substr(1);
    for (;;) {
        size_t blank = rest.find(' ');
        // At the last token blank is npos, and substr then takes all that is left.
        tokens.emplace_back(rest.substr(0, blank));
        if (blank == std::string_view::npos) break;
        rest.remove_prefix(blank + 1);
    }
    // Copied out because the next line erases the first token.
    const std::string command = tokens.front();
    tokens.erase(tokens.begin());
    // Arguments are evaluated before the command is looked up, so a bad argument is logged even
    // for an unknown command.
    const Arguments arguments = evaluateArguments(tokens, command);

    using Command = std::optional<pf::Value> (Evaluator::*)(const Arguments&);
    static const std::map<std::string, Command, std::less<>> commands = {
        {"if-else", &Evaluator::ifElse},
        {"lookup", &Evaluator::lookup},
        {"localtime", &Evaluator::localtime},
        {"set-preference", &Evaluator::setPreference},
        {"remove-preferences", &Evaluator::removePreferences},
    };
    auto found = commands.find(command);
    if (found == commands.end()) {
        _KRXLog(3, kFeedLog, "Command not recognized. Will not evaluate expression: %@", expression);
        // An unknown command is no failure and leaves changed false, so ordinary text survives.
        // "#1 hits" is read as command "1" with argument "hits", two lines are logged, and the
        // string stays as it was.
        return pf::Value(expression);
    }
    std::optional<pf::Value> result = (this->*found->second)(arguments);
    if (!result) {
        _KRXLog(3, kFeedLog, "Error evaluating %@ expression: %@", command, expression);
        return std::nullopt;
    }
    // A command that succeeds counts as a change whatever it returns, null included.
    changed = true;
    return result;
}

Evaluator::Arguments Evaluator::evaluateArguments(const std::vector<std::string>& tokens, const std::string&) {
    Arguments values;
    values.reserve(tokens.size());
    for (const std::string& token : tokens) values.push_back(evaluateArgument(token));
    return values;
}

// Every problem with an argument ends as null, never as a failure; the command decides whether
// null is acceptable. Thus a misspelt condition makes #if-else take its third argument.
pf::Value Evaluator::evaluateArgument(const std::string& token) {
    // The length test keeps a lone quote from serving as both the opening and the closing one. The
    // inner text is percent-decoded, so "a%20b" in quotes becomes a b.
    if (token.size() >= 2 && token.front() == '"' && token.back() == '"') {
        std::optional<std::string> text = pf::percentDecode(std::string_view(token).substr(1, token.size() - 2));
        return text ? pf::Value(std::move(*text)) : pf::Value();
    }
    if (hasPrefix(token, "//")) return resourceNamed(token.substr(2));
    if (hasPrefix(token, "resource://")) return resourceNamed(token.substr(11));
    if (auto text = wrapped(token, "date(")) {
        icu::SimpleDateFormat* formatter = zuluDateFormatter();
        if (!formatter) return pf::Value();
        icu::UnicodeString input = icu::UnicodeString::fromUTF8(icu::StringPiece(text->data(), int32_t(text->size())));
        icu::ParsePosition position(0);
        UDate date = formatter->parse(input, position);
        // The whole text must be consumed, so a valid date followed by other characters is
        // rejected.
        if (position.getErrorIndex() >= 0 || position.getIndex() != input.length()) return pf::Value();
        // ICU counts milliseconds and the date type seconds: date(1970-01-02T00:00:00Z) parses to
        // 86400000 and becomes 86400.
        return pf::Value(pf::Date::dateWithTimeIntervalSince1970(date / 1000.0));
    }
    // Separators follow the default locale: 1,234.5 is read whole under US English conventions,
    // while German ones expect 1.234,5.
    if (auto text = wrapped(token, "number(")) {
        icu::NumberFormat* formatter = numberFormatter();
        if (!formatter) return pf::Value();
        icu::UnicodeString input = icu::UnicodeString::fromUTF8(icu::StringPiece(text->data(), int32_t(text->size())));
        icu::ParsePosition position(0);
        icu::Formattable number;
        formatter->parse(input, number, position);
        if (input.isEmpty() || position.getErrorIndex() >= 0 || position.getIndex() != input.length()) return pf::Value();
        UErrorCode status = U_ZERO_ERROR;
        // Whole numbers stay integers, so number(12) gives the integer 12 and not a real.
        if (number.getType() == icu::Formattable::kLong || number.getType() == icu::Formattable::kInt64)
            return pf::Value(static_cast<long long>(number.getInt64(status)));
        double real = number.getDouble(status);
        return U_SUCCESS(status) ? pf::Value(real) : pf::Value();
    }
    _KRXLog(3, kFeedLog, "Invalid argument to feed function. Expected a string or resource reference but got %@", token);
    return pf::Value();
}

pf::Value Evaluator::resourceNamed(const std::string& name) {
    // The value stands as it is: a resource that holds an expression is not run.
    return _feedResource ? _feedResource->feedResourceNamed(name) : pf::Value();
}

// Lays the entries for the current display height over each artwork item. With height "1080", an
// item {"url": a, "1080": {"url": b}} becomes {"url": b, "1080": {"url": b}}; the nested
// dictionary stays. Items without a dictionary for that height are carried over as they are, in
// order.
pf::Value Evaluator::evaluateStoreCoverArts(const pf::Value& value, bool& changed) {
    changed = false;
    if (!value.isArray() || value.count() == 0) return value;
    auto* settings = KRXSettingsFacadeInterface::shared();
    // Without settings the height is unknown, so the artwork is left alone.
    if (!settings) return value;
    const std::string height = settings->resourceDisplayHeight();
    pf::Value adapted = pf::Value::array();
    for (const pf::Value& item : value.arrayValue()) {
        const pf::Value& display = item[height];
        if (!item.isDictionary() || !display.isDictionary()) {
            adapted.append(item);
            continue;
        }
        pf::Value laid = item;
        for (const auto& [key, entry] : display.dictionaryValue()) laid.setObjectForKey(entry, key);
        adapted.append(std::move(laid));
        changed = true;
    }
    return changed ? adapted : value;
}

// Both branches have been evaluated by now; this only picks one. Null and a numeric zero are
// false, and everything else is true, including an empty string and the text "false".
std::optional<pf::Value> Evaluator::ifElse(const Arguments& arguments) {
    if (arguments.size() != 3) {
        _KRXLog(3, kFeedLog, "Expected 3 arguments to #if-else but got %ld", long(arguments.size()));
        return std::nullopt;
    }
    const pf::Value& condition = arguments[0];
    const bool isFalse = condition.isNull() || (condition.isNumber() && !condition.boolValue());
    return isFalse ? arguments[2] : arguments[1];
}

std::optional<pf::Value> Evaluator::lookup(const Arguments& arguments) {
    if (arguments.size() != 1) {
        _KRXLog(3, kFeedLog, "Expected 1 argument to #lookup but got %ld", long(arguments.size()));
        return std::nullopt;
    }
    // A null argument is a success without a value, so a lookup of a missing resource removes its
    // key instead of keeping the expression.
    return arguments[0];
}

std::optional<pf::Value> Evaluator::localtime(const Arguments& arguments) {
    if (arguments.size() != 2) {
        _KRXLog(3, kFeedLog, "Expected 2 arguments to #localtime but got %ld", long(arguments.size()));
        return std::nullopt;
    }
    if (!arguments[0].isDate()) {
        _KRXLog(3, kFeedLog, "Expected argument 1 to #localtime to be a date but an %@", KRXFeedValueKindName(arguments[0]));
        return std::nullopt;
    }
    if (!arguments[1].isString()) {
        _KRXLog(3, kFeedLog, "Expected argument 2 to #localtime to be a string but an %@", KRXFeedValueKindName(arguments[1]));
        return std::nullopt;
    }
    icu::DateFormat* formatter = dateFormatterForTemplate(arguments[1].stringValue());
    if (!formatter) return std::nullopt;
    icu::UnicodeString text;
    // Back from seconds to ICU's milliseconds. With the zone at UTC and US English conventions,
    // 86400 seconds and the template "MMMd" give "Jan 2".
    formatter->format(arguments[0].dateValue().timeIntervalSince1970() * 1000.0, text);
    return pf::Value(utf8(text));
}

std::optional<pf::Value> Evaluator::setPreference(const Arguments& arguments) {
    if (arguments.size() != 2) {
        _KRXLog(3, kFeedLog, "Expected 2 arguments to #set-preference but got %ld", long(arguments.size()));
        return std::nullopt;
    }
    if (!arguments[0].isString()) {
        _KRXLog(3, kFeedLog, "Expected name to be a string but got %@", KRXFeedValueKindName(arguments[0]));
        return std::nullopt;
    }
    // A null second argument is passed on as it is; KRXDictionaryFeedResource treats that as
    // removal.
    if (_feedResource) _feedResource->setFeedResourceNamed(arguments[1], arguments[0].stringValue());
    // The expression itself is replaced by true, also when there is no resource to write to.
    return pf::Value(true);
}

// A bad name does not stop the loop. For the arguments "a", null, "c" the second is logged, "a"
// and "c" are still removed, and the whole expression then fails, so an enclosing container keeps
// its text.
std::optional<pf::Value> Evaluator::removePreferences(const Arguments& arguments) {
    if (arguments.empty()) {
        _KRXLog(3, kFeedLog, "Expected 1 or more arguments to #remove-preferences but got %ld", long(arguments.size()));
        return std::nullopt;
    }
    bool allNames = true;
    for (size_t index = 0; index < arguments.size(); ++index) {
        if (!arguments[index].isString()) {
            _KRXLog(3, kFeedLog, "Expected remove-preference argument %lu to be a string but got a %@",
                    static_cast<unsigned long>(index + 1), KRXFeedValueKindName(arguments[index]));
            allNames = false;
            continue;
        }
        // Removal goes through the setter, with null as the value.
        if (_feedResource) _feedResource->setFeedResourceNamed(pf::Value(), arguments[index].stringValue());
    }
    return allNames ? std::optional<pf::Value>(pf::Value(true)) : std::nullopt;
}

// Locale and zone are fixed so that parsing does not depend on the device. The Z in the pattern is
// quoted and matches only as a letter, so UTC has to be set explicitly. Strict parsing rejects
// dates such as month 13 instead of rolling them over.
icu::SimpleDateFormat* Evaluator::zuluDateFormatter() {
    if (_zuluDateFormatter) return _zuluDateFormatter.get();
    UErrorCode status = U_ZERO_ERROR;
    auto formatter = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString("yyyy-MM-dd'T'HH:mm:ss'Z'"),
                                                             icu::Locale("en_US_POSIX"), status);
    if (U_FAILURE(status)) return nullptr;
    formatter->adoptTimeZone(icu::TimeZone::createTimeZone("UTC"));
    formatter->setLenient(false);
    _zuluDateFormatter = std::move(formatter);
    return _zuluDateFormatter.get();
}

icu::NumberFormat* Evaluator::numberFormatter() {
    if (_numberFormatter) return _numberFormatter.get();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> formatter(icu::NumberFormat::createInstance(icu::Locale::getDefault(), status));
    if (U_FAILURE(status) || !formatter) return nullptr;
    // Stored only once creation has succeeded, so a failed attempt is repeated at the next use.
    _numberFormatter = std::move(formatter);
    return _numberFormatter.get();
}

// The argument is a template naming the wanted fields; ICU picks their order and separators for
// the default locale. Formatters are cached under the template, so the zone chosen at first use
// holds for that template for the rest of the evaluation, even if "FallbackTimeZone" is changed by
// a later expression.
icu::DateFormat* Evaluator::dateFormatterForTemplate(const std::string& pattern) {
    auto cached = _dateFormatterCache.find(pattern);
    if (cached != _dateFormatterCache.end()) return cached->second.get();
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale& locale = icu::Locale::getDefault();
    std::unique_ptr<icu::DateTimePatternGenerator> generator(icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status) || !generator) return nullptr;
    icu::UnicodeString best = generator->getBestPattern(icu::UnicodeString::fromUTF8(pattern), status);
    if (U_FAILURE(status)) return nullptr;
    auto formatter = std::make_unique<icu::SimpleDateFormat>(best, locale, status);
    if (U_FAILURE(status)) return nullptr;
    // The box's own zone, read now: TZ may have changed since ICU first looked.
    formatter->adoptTimeZone(icu::TimeZone::detectHostTimeZone());
    auto* utility = KRXTimeZoneUtilityInterface::shared();
    // The fallback applies only if no zone has been set or nobody can tell; otherwise the host's
    // zone stands.
    if (!utility || !utility->isTimeZoneSet()) {
        const pf::Value fallback = resourceNamed("FallbackTimeZone");
        if (fallback.isString()) {
            std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(fallback.stringValue())));
            // ICU answers an unrecognised name with its "unknown" zone, not with null, so that
            // case needs its own comparison.
            if (zone && *zone != icu::TimeZone::getUnknown()) {
                // The formatter takes ownership, hence the release.
                formatter->adoptTimeZone(zone.release());
            } else {
                _KRXLog(3, kFeedLog, "Invalid fallback time zone name: %@. Using default system time zone instead.",
                        fallback.stringValue());
            }
        }
    }
    // Taken before the move below. The formatter itself does not move, so the pointer stays valid
    // as long as the cache entry, that is, until the evaluator goes.
    icu::DateFormat* result = formatter.get();
    _dateFormatterCache.emplace(pattern, std::move(formatter));
    return result;
}

// A new evaluator for each call means that formatters are not shared between threads and that
// locale and zone are looked up afresh.
pf::Value evaluateWithEvaluator(const pf::Value& plist, KRXReadWriteFeedResource* resource, bool* changed) {
    Evaluator evaluator(resource);
    bool didChange = false;
    std::optional<pf::Value> result = evaluator.evaluateObject(plist, 0, didChange);
    if (changed) *changed = didChange && result;
    // A failed expression at the top has no value (inside containers the old value stays).
    return result ? *result : pf::Value();
}

}  // namespace

pf::Value KRXFeedEvaluator::evaluatePlistWithFeedResource(const pf::Value& plist, KRXReadWriteFeedResource* resource) {
    return evaluatePlistWithFeedResource(plist, resource, nullptr);
}

pf::Value KRXFeedEvaluator::evaluatePlistWithFeedResource(const pf::Value& plist, KRXReadWriteFeedResource* resource,
                                                          bool* changed) {
    Evaluation evaluation;
    {
        // The evaluation is copied under the lock and run after its release, so it may itself call
        // the evaluator or setEvaluation() without deadlock.
        std::lock_guard guard(installed().lock);
        evaluation = installed().evaluation;
    }
    if (!evaluation) return evaluateWithEvaluator(plist, resource, changed);
    pf::Value result = evaluation(plist, resource);
    // An installed evaluation returns no flag, so the values are compared. A result equal to the
    // input is therefore unchanged here, whereas the built-in evaluator counts any computed
    // replacement as a change.
    if (changed) *changed = !(result == plist);
    return result;
}

// An empty evaluation brings back the built-in evaluator. Calls that have already made their copy
// finish with the old one.
void KRXFeedEvaluator::setEvaluation(Evaluation evaluation) {
    std::lock_guard guard(installed().lock);
    installed().evaluation = std::move(evaluation);
}
