/*
 * Makes a fresh set of keyboards for the requested text-entry style, with nothing kept between
 * calls. In the sets of three, the plain layout comes first, then the capitals, then the symbols.
 */
#include "ui/textentry/GXRomanInputMethod.h"

#include "ui/textentry/GXKeyboardNumbers.h"
#include "ui/textentry/GXKeyboardRomanLogInSymbols.h"
#include "ui/textentry/GXKeyboardRomanLogInUpperCase.h"
#include "ui/textentry/GXKeyboardRomanSearchSymbols.h"
#include "ui/textentry/GXKeyboardRomanSearchUpperCase.h"

GXRomanInputMethod::GXRomanInputMethod() = default;
GXRomanInputMethod::~GXRomanInputMethod() = default;

std::optional<std::vector<pf::Ref<GXKeyboard>>> GXRomanInputMethod::_keyboardsForTextEntryStyle(int32_t style) {
    std::vector<pf::Ref<GXKeyboard>> keyboards;
    switch (style) {
    case 2:
    case 4:
    case 5:
        keyboards = {pf::make<GXKeyboardRomanLogIn>(), pf::make<GXKeyboardRomanLogInUpperCase>(),
                     pf::make<GXKeyboardRomanLogInSymbols>()};
        break;
    case 3:
        keyboards = {pf::make<GXKeyboardNumbers>()};
        break;
    case 6:
        keyboards = {pf::make<GXKeyboardRomanSearch>(), pf::make<GXKeyboardRomanSearchUpperCase>(),
                     pf::make<GXKeyboardRomanSearchSymbols>()};
        break;
    default:
        // A style not listed, such as 1, gives an empty list rather than no value, and returns
        // before a history keyboard could be added.
        return keyboards;
    }
    // The history keyboard may come back null; testing it keeps null entries out of the list.
    if (includeHistoryKeyboard())
        if (pf::Ref<GXKeyboard> history = makeHistoryKeyboard()) keyboards.push_back(history);
    return keyboards;
}
