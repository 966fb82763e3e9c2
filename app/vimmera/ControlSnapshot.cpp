#include "app/vimmera/ControlSnapshot.h"

#include "platform/base/Value.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/PFLayer.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXAsyncImageControl.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXMarqueeTextControl.h"
#include "ui/controls/GXPosterControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/GXTextLineControl.h"
#include "ui/core/text/GXTypesetLine.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/core/controls/GXControl.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <typeinfo>

namespace vimmera {

namespace {

std::mutex& readersLock() {
    static auto* lock = new std::mutex;
    return *lock;
}

std::vector<ControlTextReader>& readers() {
    static auto* list = new std::vector<ControlTextReader>;
    return *list;
}

template <typename Match>
const ControlSnapshot* findFirst(const ControlSnapshot& node, const Match& match) {
    if (match(node)) return &node;
    for (const auto& child : node.children)
        if (const ControlSnapshot* found = findFirst(child, match)) return found;
    return nullptr;
}

std::string number(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

void describe(const ControlSnapshot& node, int depth, std::string& out) {
    out.append(size_t(depth) * 2, ' ');
    out += node.className;
    if (!node.name.empty()) out += " \"" + node.name + "\"";
    out += " (" + number(node.frame.origin.x) + ", " + number(node.frame.origin.y) + ", " +
           number(node.frame.size.width) + " x " + number(node.frame.size.height) + ")";
    if (!node.text.empty()) out += " text=\"" + node.text + "\"";
    if (node.picture) out += " [picture]";
    if (!node.missingArtwork.empty()) out += " [missing-artwork \"" + node.missingArtwork + "\"]";
    if (node.hidden) out += " [hidden]";
    if (node.clear) out += " [clear]";
    if (node.focused) out += " [focused]";
    out += '\n';
    for (const auto& child : node.children) describe(child, depth + 1, out);
}

void collectTexts(const ControlSnapshot& node, std::vector<std::string>& out) {
    if (node.hidden) return;
    if (!node.text.empty()) out.push_back(node.text);
    for (const auto& child : node.children) collectTexts(child, out);
}

}  // namespace

const ControlSnapshot* ControlSnapshot::findClass(const std::string& wanted) const {
    return findFirst(*this, [&](const ControlSnapshot& n) { return n.className == wanted; });
}

const ControlSnapshot* ControlSnapshot::findName(const std::string& wanted) const {
    return findFirst(*this, [&](const ControlSnapshot& n) { return n.name == wanted; });
}

const ControlSnapshot* ControlSnapshot::findText(const std::string& wanted) const {
    return findFirst(*this, [&](const ControlSnapshot& n) { return n.text == wanted; });
}

std::vector<std::string> ControlSnapshot::visibleTexts() const {
    std::vector<std::string> texts;
    collectTexts(*this, texts);
    return texts;
}

std::string ControlSnapshot::description() const {
    std::string out;
    describe(*this, 0, out);
    return out;
}

std::string controlClassName(const GXControl& control) {
    const char* mangled = typeid(control).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    // Classes of tests often live in anonymous or named namespaces; the screen only knows the
    // class itself.
    size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

void registerControlTextReader(ControlTextReader reader) {
    std::lock_guard lock(readersLock());
    readers().push_back(std::move(reader));
}

std::string controlText(const GXControl& control) {
    std::vector<ControlTextReader> list;
    {
        std::lock_guard lock(readersLock());
        list = readers();
    }
    std::string text;
    for (const auto& reader : list)
        if (reader(control, &text)) return text;
    // The one-line titles (the main menu's among them) hold their text as an attributed string.
    if (const auto* marquee = dynamic_cast<const GXMarqueeTextControl*>(&control))
        return marquee->attributedString() ? marquee->attributedString()->string() : std::string();
    if (const auto* label = dynamic_cast<const GXTextControl*>(&control)) return label->text();
    // A poster draws its title into an image, shown only while it has the focus.
    if (const auto* poster = dynamic_cast<const GXPosterControl*>(&control))
        return poster->title() ? poster->title()->string() : std::string();
    // A list row draws its main text in layers of its own, not in a child control.
    if (const auto* row = dynamic_cast<const GXMenuItem*>(&control)) return row->text();
    // A scrolling text draws each of its lines itself; the line end is no part of what it says.
    if (const auto* line = dynamic_cast<const GXTextLineControl*>(&control)) {
        std::string text = line->line() ? line->line()->text() : std::string();
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        return text;
    }
    pf::Value value = control.valueForKey("text");
    return value.isString() ? value.stringValue() : std::string();
}

ControlSnapshot snapshotControl(const GXControl& control) {
    ControlSnapshot node;
    node.className = controlClassName(control);
    node.name = control.name();
    node.frame = control.frame();
    node.text = controlText(control);
    node.hidden = control.isHidden();
    node.clear = control.alpha() <= 0.0;
    node.focused = control.isFocused();
    if (const auto* image = dynamic_cast<const GXImageControl*>(&control)) node.picture = image->image() != nullptr;
    else if (const auto* part = dynamic_cast<const KRXButtonImageControl*>(&control)) node.picture = part->image() != nullptr;
    // A loading image control without artwork to show draws its stand-in: the title's initials.
    else if (const auto* cell = dynamic_cast<const GXAsyncImageControl*>(&control))
        node.picture = cell->image() != nullptr || (cell->showsMissingArtwork() && cell->layer()->contents());
    if (const auto* async = dynamic_cast<const GXAsyncImageControl*>(&control))
        if (async->showsMissingArtwork() && async->imageID() && !async->imageID()->empty())
            node.missingArtwork = *async->imageID();
    for (const auto& child : control.subviews()) node.children.push_back(snapshotControl(*child));
    return node;
}

}  // namespace vimmera
