/*
 * Derives a language-region code from the system language through ICU, and checks the shape of
 * such codes without asking whether an engine speaks them.
 */
#include "platform/speech/SpeechLanguage.h"

#include "platform/services/Internationalization.h"

#include <unicode/uloc.h>

namespace pf {

namespace {

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<std::string> speechLanguageOfUserSettings() {
    std::string language = systemLanguage();
    UErrorCode status = U_ZERO_ERROR;
    char locale[ULOC_FULLNAME_CAPACITY] = {};
    int32_t parsed = 0;
    uloc_forLanguageTag(language.c_str(), locale, sizeof locale, &parsed, &status);
    if (U_FAILURE(status)) return std::nullopt;
    char likely[ULOC_FULLNAME_CAPACITY] = {};
    // Supplies a missing region: "de" becomes de_Latn_DE, and the result is "de-DE", with the
    // script left out.
    uloc_addLikelySubtags(locale, likely, sizeof likely, &status);
    if (U_FAILURE(status)) return std::nullopt;
    char code[ULOC_LANG_CAPACITY] = {};
    char region[ULOC_COUNTRY_CAPACITY] = {};
    uloc_getLanguage(likely, code, sizeof code, &status);
    uloc_getCountry(likely, region, sizeof region, &status);
    if (U_FAILURE(status) || !*code || !*region) return std::nullopt;
    return std::string(code) + "-" + region;
}

// Takes two or three letters, then at most three subtags of 2 to 8 letters or digits: "zh-Hant-TW"
// passes, while "e", "en_US" and "en-" fail, the last for its empty subtag.
bool isWellFormedSpeechLanguageCode(std::string_view code) {
    size_t i = 0;
    while (i < code.size() && isLetter(code[i])) ++i;
    if (i < 2 || i > 3) return false;
    int subtags = 0;
    while (i < code.size()) {
        if (code[i] != '-' || ++subtags > 3) return false;
        size_t start = ++i;
        while (i < code.size() && (isLetter(code[i]) || isDigit(code[i]))) ++i;
        if (i - start < 2 || i - start > 8) return false;
    }
    return true;
}

}  // namespace pf
