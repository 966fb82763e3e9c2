#include "UniversalQueuemark/TVAppTopShelfItem.h"

#include "UniversalQueuemark/DictionaryQMKAdditions.h"
#include "UniversalQueuemark/QMKLinkURL.h"
#include "UniversalQueuemark/TVAppTopShelfImageProxyMaker.h"
#include "platform/base/Format.h"
#include "platform/base/Strings.h"
#include "platform/services/KRXLog.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace {

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Every occurrence of the ASCII `placeholder` (written in lower case), its letters in either case.
// Matched on the text itself: a lower-cased copy is no map of it, since a letter may fold to a
// different number of bytes.
std::string replacedIgnoringCase(std::string_view text, std::string_view placeholder, std::string_view value) {
    std::string result;
    size_t at = 0;
    while (at < text.size()) {
        const bool matches = text.size() - at >= placeholder.size() &&
                             std::equal(placeholder.begin(), placeholder.end(), text.begin() + at,
                                        [](char wanted, char c) { return wanted == asciiLower(c); });
        if (matches) {
            result += value;
            at += placeholder.size();
        } else {
            result += text[at++];
        }
    }
    return result;
}

}  // namespace

pf::Ref<TVAppTopShelfItem> TVAppTopShelfItem::initWithDictionary(const pf::Value& dictionary) {
    auto item = pf::make<TVAppTopShelfItem>();
    if (item->_parseDictionary(dictionary)) return item;
    _KRXLog(3, kKRXSystemLog, "TV App top shelf item parsing failed");
    return nullptr;
}

TVAppTopShelfItem::~TVAppTopShelfItem() = default;

bool TVAppTopShelfItem::_parseDictionary(const pf::Value& dictionary) {
    if (!dictionary.isDictionary()) return false;
    _identifier = qmk_optionalStringForKey(dictionary, "id");
    if (!_identifier) return false;
    _title = qmk_optionalStringForKey(dictionary, "title");
    if (!_title) return false;
    _type = qmk_optionalStringForKey(dictionary, "type");
    if (!_type) return false;
    _descriptionText = qmk_optionalStringForKey(dictionary, "description");
    auto url = qmk_optionalStringForKey(dictionary, "url");
    if (!url || url->empty()) return false;
    _URL = qmk_allowedLinkURL(*url, "the top-shelf item " + *_identifier);
    _coverArt = qmk_dictionaryForKey(qmk_dictionaryForKey(dictionary, "images"), "coverArt16X9");
    return true;
}

std::string TVAppTopShelfItem::formattedNumber(double value) {
    if (!std::isfinite(value)) return "0";
    // Thousandths rounded up; a value within a rounding error of a thousandth stays on it.
    double thousandths = std::ceil(value * 1000 - 1e-6);
    std::string text = pf::format("%.3f", thousandths / 1000);
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text == "-0" ? "0" : text;
}

std::optional<pf::URL> TVAppTopShelfItem::posterURLForImageHeight(float height) const {
    auto templateURL = qmk_optionalStringForKey(_coverArt, "url");
    int64_t width = qmk_numberForKey(_coverArt, "width").intValue();
    int64_t nativeHeight = qmk_numberForKey(_coverArt, "height").intValue();
    if (!templateURL || width == 0 || nativeHeight == 0) return std::nullopt;
    float wanted = std::ceil(float(width) * (height / float(nativeHeight)));
    std::string text = replacedIgnoringCase(*templateURL, "{w}", formattedNumber(wanted));
    text = replacedIgnoringCase(text, "{h}", formattedNumber(height));
    text = replacedIgnoringCase(text, "{f}", "jpg");
    if (text.empty()) return std::nullopt;
    pf::URL url = pf::URL::URLWithString(text);
    if (!url) return std::nullopt;
    return url;
}

pf::Ref<pf::Object> TVAppTopShelfItem::imageProxyForImageHeight(float height) const {
    auto url = posterURLForImageHeight(height);
    TVAppTopShelfImageProxyMaker* maker = TVAppTopShelfImageProxyMaker::shared();
    if (!url || !maker) return nullptr;
    return maker->imageProxyWithURL(*url);
}
