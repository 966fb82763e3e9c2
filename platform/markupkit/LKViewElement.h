#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/foundation/URL.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class LKAppDocument;
class LKViewElement;

// How a property's text in the document becomes its value.
enum class LKPropertyKind {
    Boolean,      // "true" or "false"
    Number,       // a whole C-locale number, as a real
    Integer,      // a whole C-locale integer
    String,       // the text as it stands
    Color,        // "#RRGGBB" or "#RRGGBBAA", as 0xRRGGBBAA
    URL,          // resolved against the document's URL
    Alignment,    // "left", "center", "right" as 1, 2, 3
    Element,      // the first child element of the source name
    Elements,     // every child element of the source name, in order
    Collections,  // the collection children
};

// What a view element shows of its document element, taken on the script's thread and handed to
// the main thread as a whole.
struct LKViewElementContents {
    std::string name;
    int64_t type = 0;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string text;                                    // the text of the element and all below
    std::vector<std::pair<size_t, size_t>> spanRanges;  // UTF-16 ranges of the span children
    pf::URL documentURL;

    bool operator==(const LKViewElementContents& other) const {
        return name == other.name && type == other.type && attributes == other.attributes && text == other.text &&
               spanRanges == other.spanRanges;
    }
};

// One row of a class's property table. The source is the attribute (scalars) or the child element
// name (elements) the value is read from.
struct LKPropertySpec {
    const char* name;
    const char* source;
    LKPropertyKind kind;
    pf::Value defaultValue;
};

// What a registration names: a class of view element, with its property table and how to make one.
struct LKViewElementClass {
    const char* name;
    const LKViewElementClass* superclass;
    std::vector<LKPropertySpec> properties;
    std::function<pf::Ref<LKViewElement>()> make;

    bool isKindOf(const LKViewElementClass& other) const;
    // The row for the property in this class or its ancestors; null when there is none.
    const LKPropertySpec* propertyNamed(const std::string& name) const;
};

// One element of a template as the shell reads it: a main-thread object with properties read by
// name from the element's attributes and child elements.
class LKViewElement : public pf::Object {
public:
    static const LKViewElementClass& elementClass();
    virtual const LKViewElementClass& viewElementClass() const { return elementClass(); }
    bool isKindOfClass(const LKViewElementClass& cls) const { return viewElementClass().isKindOf(cls); }

    const std::string& elementName() const { return _elementName; }
    int64_t elementType() const { return _elementType; }
    // 3: new since the last update; 1: its own attributes or text changed; 2: only elements below
    // it changed; 0: unchanged.
    int64_t updateType() const { return _updateType; }
    pf::Ref<LKViewElement> parent() const { return _parent.strongRef(); }
    const std::vector<pf::Ref<LKViewElement>>& children() const { return _children; }

    // The value of a property of the class's table; null for a name the table does not hold.
    pf::Value valueForProperty(const std::string& name) const;
    std::string stringForProperty(const std::string& name) const;
    double numberForProperty(const std::string& name) const;
    bool boolForProperty(const std::string& name) const;
    pf::URL urlForProperty(const std::string& name) const;
    pf::Ref<LKViewElement> elementForProperty(const std::string& name) const;
    std::vector<pf::Ref<LKViewElement>> elementsForProperty(const std::string& name) const;

    std::string elementID() const { return stringForProperty("elementID"); }
    bool isDisabled() const { return boolForProperty("isDisabled"); }
    virtual std::string accessibilityText() const { return stringForProperty("accessibilityText"); }

    // The attribute's text as the document gives it.
    std::optional<std::string> attributeValueForName(const std::string& name) const;
    const pf::URL& documentURL() const { return _documentURL; }

    // Values the shell keeps on the element; they stay as long as the element does.
    pf::Value objectForKeyedSubscript(const std::string& key) const;
    void setObjectForKeyedSubscript(const pf::Value& value, const std::string& key);

    std::string description() const override;

    // Sends an event to the script's listeners of the element, then of its ancestors when it
    // bubbles. The completion runs once, on the script's thread, with whether a listener was
    // called and whether the default was prevented; (NO, NO) when the document or its context is
    // gone. Event types: 1 play, 2 select, 3 hold, 4 highlight, 17 player session began, 18 ended,
    // 19 player state change; `extraInfo` becomes the event's detail.
    void dispatchEventOfTypeCanBubbleIsCancelableExtraInfoCompletionBlock(
        int64_t type, bool canBubble, bool isCancelable, const pf::Value& extraInfo,
        std::function<void(bool handled, bool defaultPrevented)> completion);

    using Contents = LKViewElementContents;
    void setContents(Contents contents);
    // The document element the view element stands for, in the document that holds it.
    void setNode(const pf::Ref<LKAppDocument>& document, void* node);
    void* node() const { return _node; }
    void setChildren(std::vector<pf::Ref<LKViewElement>> children);
    void setParent(const pf::Ref<LKViewElement>& parent) { _parent = parent; }
    void setUpdateType(int64_t updateType) { _updateType = updateType; }
    const std::string& textContent() const { return _text; }
    const std::vector<std::pair<size_t, size_t>>& spanRanges() const { return _spanRanges; }

protected:
    pf::Value readScalar(const LKPropertySpec& spec) const;

private:
    std::string _elementName;
    int64_t _elementType = 0;
    int64_t _updateType = 3;
    std::vector<std::pair<std::string, std::string>> _attributes;
    std::string _text;
    std::vector<std::pair<size_t, size_t>> _spanRanges;
    pf::URL _documentURL;
    pf::Weak<LKViewElement> _parent;
    pf::Weak<LKAppDocument> _document;
    void* _node = nullptr;
    std::vector<pf::Ref<LKViewElement>> _children;

    mutable std::mutex _storageLock;
    std::map<std::string, pf::Value> _storage;
};

// Reading of property texts, shared by the elements and the script's own reads.
namespace lk {
std::optional<bool> parseBoolean(std::string_view text);
std::optional<double> parseNumber(std::string_view text);
std::optional<int64_t> parseInteger(std::string_view text);
std::optional<uint32_t> parseColor(std::string_view text);  // 0xRRGGBBAA
int64_t parseAlignment(std::string_view text);              // 0 when unset or unknown
}  // namespace lk
