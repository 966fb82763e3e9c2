#include "channels/script/KRXJSItemValidation.h"

#include "platform/base/Format.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "platform/services/KRXLog.h"

#include <functional>
#include <optional>

namespace {

// Puts a check's message into the caller's format, through the prefixes of the nesting.
using Wrap = std::function<std::string(const std::string& message)>;

// The failing checks of one validation: the last one is the one reported.
struct Outcome {
    std::optional<std::string> message;
    void fail(const Wrap& wrap, const std::string& text) { message = wrap(text); }
    bool failed() const { return message.has_value(); }
};

// The typed getters: absent when the key is missing or holds another type.
const pf::Value* stringFor(const pf::Value& dictionary, const char* key) {
    const pf::Value* value = dictionary.isDictionary() && dictionary.containsKey(key) ? &dictionary[key] : nullptr;
    return value && value->isString() ? value : nullptr;
}
bool hasNumber(const pf::Value& dictionary, const char* key) {
    return dictionary.isDictionary() && dictionary.containsKey(key) && dictionary[key].isNumber();
}
const pf::Value* arrayFor(const pf::Value& dictionary, const char* key) {
    const pf::Value* value = dictionary.isDictionary() && dictionary.containsKey(key) ? &dictionary[key] : nullptr;
    return value && value->isArray() ? value : nullptr;
}
const pf::Value* dictionaryFor(const pf::Value& dictionary, const char* key) {
    const pf::Value* value = dictionary.isDictionary() && dictionary.containsKey(key) ? &dictionary[key] : nullptr;
    return value && value->isDictionary() ? value : nullptr;
}

void checkAsset(const pf::Value& asset, const Wrap& wrap, Outcome& outcome) {
    for (const char* key : {"width", "height"})
        if (!hasNumber(asset, key)) outcome.fail(wrap, pf::format("%@ expected to be a number is missing", key));
    if (!stringFor(asset, "src")) outcome.fail(wrap, pf::format("%@ expected to be a string is missing", "src"));
}

void checkBadge(const pf::Value& badge, const Wrap& wrap, Outcome& outcome) {
    const pf::Value* type = stringFor(badge, "type");
    if (!type) {
        outcome.fail(wrap, pf::format("%@ expected to be a string is missing", "type"));
    } else if (type->stringValue() != "commentsBadge") {
        outcome.fail(wrap, pf::format("expected %@ to be %@ but got a %@", "type", "commentsBadge", *type));
    }
    const pf::Value* style = stringFor(badge, "style");
    if (!style) {
        outcome.fail(wrap, pf::format("%@ for %@ expected to be a string is missing", "style", "commentsBadge"));
    } else if (style->stringValue() != "readComment" && style->stringValue() != "unreadComment") {
        outcome.fail(wrap, pf::format("expected %@ for %@ to be one of %@ but got a %@", "style", "commentsBadge",
                                      "readComment, unreadComment", *style));
    }
}

// Each element must be a dictionary passing `check`; the loop ends after the element it is on
// once anything failed.
void checkElements(const pf::Value& array, const std::string& owner, const char* key, const Wrap& wrap, Outcome& outcome,
                   const std::function<void(const pf::Value&, const Wrap&, Outcome&)>& check) {
    const auto& elements = array.arrayValue();
    for (size_t index = 0; index < elements.size(); ++index) {
        const pf::Value& element = elements[index];
        if (!element.isDictionary()) {
            outcome.fail(wrap, pf::format("expected %@.%@[%lu] to be an object but got a %@", owner, key,
                                          static_cast<unsigned long>(index), element.typeName()));
        } else {
            std::string prefix = pf::format("%@.%@[%lu] not valid: ", owner, key, static_cast<unsigned long>(index));
            check(element, [wrap, prefix](const std::string& message) { return wrap(prefix + message); }, outcome);
        }
        if (outcome.failed()) break;
    }
}

void checkLiked(const pf::Value& metadata, const Wrap& wrap, Outcome& outcome) {
    if (!metadata.isDictionary() || !metadata.containsKey("liked")) return;
    const pf::Value& liked = metadata["liked"];
    if (!liked.isNumber()) outcome.fail(wrap, pf::format("%@ expected to be a boolean but got a %@", "liked", liked.typeName()));
}

constexpr const char* kAlignments = "left, right, center, justified";

bool isAlignment(const pf::Value* value) {
    if (!value) return false;
    const std::string& text = value->stringValue();
    return text == "left" || text == "right" || text == "center" || text == "justified";
}

// `place` names the comment in messages: "comments[0]" or "caption".
void checkComment(const pf::Value& comment, const std::string& place, bool needsFooter, const Wrap& wrap, Outcome& outcome) {
    // Texts and footers that are missing only cost the item its line, so they are only logged.
    if (!stringFor(comment, "text"))
        _KRXLog(4, kKRXJSLogComponent, "%@", wrap(pf::format("%@.%@ expected to be a string is missing", place, "text")));
    if (needsFooter && !stringFor(comment, "footer"))
        _KRXLog(4, kKRXJSLogComponent, "%@", wrap(pf::format("%@.%@ expected to be a string is missing", place, "footer")));
    if (const pf::Value* style = dictionaryFor(comment, "style")) {
        const pf::Value* alignment = stringFor(*style, "textAlignment");
        if (!isAlignment(alignment)) {
            pf::Value shown = style->containsKey("textAlignment") ? (*style)["textAlignment"] : pf::Value();
            outcome.fail(wrap, pf::format("%@.%@ is invalid: %@ needs to be one of %@ but got %@", place, "style",
                                          "textAlignment", kAlignments, shown));
        }
    }
}

void checkMetadata(const pf::Value& metadata, const Wrap& wrap, Outcome& outcome) {
    checkLiked(metadata, wrap, outcome);
    if (const pf::Value* comments = arrayFor(metadata, "comments")) {
        const auto& elements = comments->arrayValue();
        for (size_t index = 0; index < elements.size(); ++index) {
            const pf::Value& comment = elements[index];
            if (!comment.isDictionary()) {
                outcome.fail(wrap, pf::format("expected %@[%lu] to be an object but got a %@", "comments",
                                              static_cast<unsigned long>(index), comment.typeName()));
            } else {
                checkComment(comment, pf::format("%@[%lu]", "comments", static_cast<unsigned long>(index)), true, wrap, outcome);
            }
            if (outcome.failed()) break;
        }
    }
    if (const pf::Value* caption = dictionaryFor(metadata, "caption")) checkComment(*caption, "caption", false, wrap, outcome);
}

// Photos and videos differ only in their name and the key of their pictures.
void checkVisual(const pf::Value& item, const std::string& kind, const char* picturesKey, const Wrap& wrap, Outcome& outcome) {
    const pf::Value* type = stringFor(item, "type");
    if (!type || type->stringValue() != kind) outcome.fail(wrap, pf::format("%@.%@ expected to be '%@'", kind, "type", kind));
    if (!stringFor(item, "id")) outcome.fail(wrap, pf::format("%@.%@ expected to be a string is missing", kind, "id"));
    const pf::Value* pictures = arrayFor(item, picturesKey);
    if (!pictures) {
        outcome.fail(wrap, pf::format("%@.%@ expected to be an array is missing", kind, picturesKey));
    } else if (pictures->arrayValue().empty()) {
        outcome.fail(wrap, pf::format("%@.%@ requires at least one asset", kind, picturesKey));
    } else {
        checkElements(*pictures, kind, picturesKey, wrap, outcome, checkAsset);
    }
    if (const pf::Value* badges = arrayFor(item, "badges")) checkElements(*badges, kind, "badges", wrap, outcome, checkBadge);
    if (const pf::Value* metadata = dictionaryFor(item, "metadata")) {
        std::string prefix = pf::format("%@ not valid: ", "metadata");
        checkMetadata(*metadata, [wrap, prefix](const std::string& message) { return wrap(prefix + message); }, outcome);
    }
}

void checkCollection(const pf::Value& collection, const Wrap& wrap, Outcome& outcome) {
    const pf::Value* type = stringFor(collection, "type");
    if (!type || type->stringValue() != "collection")
        outcome.fail(wrap, pf::format("collection.%@ expected to be 'collection'", "type"));
    for (const char* key : {"id", "name"})
        if (!stringFor(collection, key)) outcome.fail(wrap, pf::format("collection.%@ expected to be a string is missing", key));
}

Wrap wrapIn(const std::string& format) {
    return [format](const std::string& message) { return pf::format(format, message); };
}

bool finish(const Outcome& outcome, JSContextRef js, JSValueRef* exception) {
    if (!outcome.failed()) return true;
    if (exception) *exception = KRXJSExceptionFromString(js, *outcome.message);
    return false;
}

}  // namespace

bool KRXJSValidatePhoto(const pf::Value& photo, JSContextRef js, const std::string& format, JSValueRef* exception) {
    Outcome outcome;
    checkVisual(photo, "photo", "assets", wrapIn(format), outcome);
    return finish(outcome, js, exception);
}

bool KRXJSValidateVideo(const pf::Value& video, JSContextRef js, const std::string& format, JSValueRef* exception) {
    Outcome outcome;
    checkVisual(video, "video", "previewImages", wrapIn(format), outcome);
    return finish(outcome, js, exception);
}

bool KRXJSValidateCollection(const pf::Value& collection, JSContextRef js, const std::string& format, JSValueRef* exception) {
    Outcome outcome;
    checkCollection(collection, wrapIn(format), outcome);
    return finish(outcome, js, exception);
}

bool KRXJSValidateMetadata(const pf::Value& metadata, JSContextRef js, const std::string& format, JSValueRef* exception) {
    Outcome outcome;
    checkMetadata(metadata, wrapIn(format), outcome);
    return finish(outcome, js, exception);
}

bool KRXJSValidateLiked(const pf::Value& metadata, JSContextRef js, const std::string& format, JSValueRef* exception) {
    Outcome outcome;
    checkLiked(metadata, wrapIn(format), outcome);
    return finish(outcome, js, exception);
}

bool KRXJSValidateItem(const pf::Value& item, JSContextRef js, const std::string& format, JSValueRef* exception) {
    const pf::Value* type = stringFor(item, "type");
    if (type && type->stringValue() == "photo") return KRXJSValidatePhoto(item, js, format, exception);
    if (type && type->stringValue() == "video") return KRXJSValidateVideo(item, js, format, exception);
    if (type && type->stringValue() == "collection") return KRXJSValidateCollection(item, js, format, exception);
    Outcome outcome;
    if (!type) {
        outcome.fail(wrapIn(format), pf::format("%@ expected to be a string is missing", "type"));
    } else {
        outcome.fail(wrapIn(format), pf::format("expected %@ to be one of %@ but got a %@", "type", "photo, collection, video", *type));
    }
    return finish(outcome, js, exception);
}
