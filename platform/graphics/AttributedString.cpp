/*
 * Keeps UTF-8 text beside a list of attribute runs measured in UTF-16 units. The run lengths add
 * up to _length, and neighbouring runs differ in attributes. Range edits keep this by splitting
 * runs at both ends, changing whole runs, then coalescing.
 */
#include "platform/graphics/AttributedString.h"

#include "platform/base/Strings.h"

#include <algorithm>

namespace pf {

AttributedString::AttributedString(std::string text, Value attributes) : _text(std::move(text)) {
    _length = utf16Length(_text);
    if (_length) _runs.push_back({_length, attributes.isDictionary() ? attributes : Value::dictionary()});
}

Ref<AttributedString> AttributedString::withString(std::string text, Value attributes) {
    return make<AttributedString>(std::move(text), std::move(attributes));
}

Ref<AttributedString> AttributedString::copy() const {
    auto result = make<AttributedString>();
    result->_text = _text;
    result->_length = _length;
    result->_runs = _runs;
    return result;
}

// Indices at or past the end map to the byte size. In "aé😀b", index 4 is byte 7, as the emoji
// takes two units but four bytes.
size_t AttributedString::byteOffset(size_t index) const {
    return index >= _length ? _text.size() : utf8OffsetForUTF16Index(_text, index);
}

size_t AttributedString::utf16Index(size_t offset) const {
    return utf16IndexForUTF8Offset(_text, std::min(offset, _text.size()));
}

// The reference may point into _runs, so it holds only until the next edit. Past the end it is an
// empty dictionary, with run start _length and run length 0.
const Value& AttributedString::attributesAtIndex(size_t index, size_t* runStart, size_t* runLength) const {
    size_t start = 0;
    for (auto& run : _runs) {
        if (index < start + run.length) {
            if (runStart) *runStart = start;
            if (runLength) *runLength = run.length;
            return run.attributes;
        }
        start += run.length;
    }
    if (runStart) *runStart = _length;
    if (runLength) *runLength = 0;
    static const Value empty = Value::dictionary();
    return empty;
}

// Runs of 3 and 4 split at 5 become 3, 2 and 2. An index already on a boundary, or outside the
// text, changes nothing.
void AttributedString::splitAt(size_t index) {
    size_t start = 0;
    for (size_t i = 0; i < _runs.size(); ++i) {
        if (index > start && index < start + _runs[i].length) {
            // Built before the run is shortened, because its length comes from the old one.
            Run tail{start + _runs[i].length - index, _runs[i].attributes};
            _runs[i].length = index - start;
            _runs.insert(_runs.begin() + long(i) + 1, tail);
            return;
        }
        start += _runs[i].length;
    }
}

void AttributedString::coalesce() {
    std::vector<Run> merged;
    for (auto& run : _runs) {
        if (run.length == 0) continue;
        if (!merged.empty() && merged.back().attributes == run.attributes) merged.back().length += run.length;
        else merged.push_back(run);
    }
    _runs = std::move(merged);
}

// Visits only runs lying wholly inside the range, so callers must split at both ends first or
// partly covered runs are skipped.
template <typename Change> static void forRunsInRange(std::vector<AttributedString::Run>& runs, size_t location, size_t end, Change change) {
    size_t start = 0;
    for (auto& run : runs) {
        if (start >= location && start + run.length <= end) change(run);
        start += run.length;
    }
}

void AttributedString::setAttributesInRange(const Value& attributes, size_t location, size_t length) {
    size_t end = std::min(_length, location + length);
    if (location >= end) return;
    splitAt(location);
    splitAt(end);
    forRunsInRange(_runs, location, end, [&](Run& run) { run.attributes = attributes; });
    coalesce();
}

void AttributedString::addAttributeInRange(std::string_view key, const Value& value, size_t location, size_t length) {
    size_t end = std::min(_length, location + length);
    if (location >= end) return;
    splitAt(location);
    splitAt(end);
    forRunsInRange(_runs, location, end, [&](Run& run) { run.attributes.setObjectForKey(value, key); });
    coalesce();
}

void AttributedString::replaceCharactersInRange(size_t location, size_t length, std::string_view text) {
    location = std::min(location, _length);
    size_t end = std::min(_length, location + length);
    // Inserted text takes the attributes of the character at location, or of the last one when
    // appending. They are looked up before the splits and the text change.
    Value attributes = _length == 0 ? Value::dictionary()
                       : location < _length ? attributesAtIndex(location) : attributesAtIndex(_length - 1);
    size_t insertedLength = utf16Length(text);
    // Runs: before, inserted, after.
    splitAt(location);
    splitAt(end);
    std::vector<Run> runs;
    size_t start = 0;
    bool inserted = false;
    for (auto& run : _runs) {
        // Runs inside the replaced range match neither branch and are dropped. Replacing 2 units
        // at 1 with "xyz" in runs of 2 and 2 leaves 1, 3 and 1, and coalescing joins the first two
        // into 4.
        if (start + run.length <= location) runs.push_back(run);
        else if (start >= end) {
            if (!inserted) { runs.push_back({insertedLength, attributes}); inserted = true; }
            runs.push_back(run);
        }
        start += run.length;
    }
    // No run starts at or after the end when the edit reaches the end of the text, so the new run
    // goes last.
    if (!inserted) runs.push_back({insertedLength, attributes});
    // Must come before _length changes, since byteOffset needs the old text and old length
    // together.
    _text.replace(byteOffset(location), byteOffset(end) - byteOffset(location), text);
    _length = _length - (end - location) + insertedLength;
    _runs = std::move(runs);
    coalesce();
}

Ref<AttributedString> AttributedString::attributedSubstring(size_t location, size_t length) const {
    location = std::min(location, _length);
    size_t end = std::min(_length, location + length);
    auto result = make<AttributedString>(_text.substr(byteOffset(location), byteOffset(end) - byteOffset(location)));
    // The constructor made one plain run over the whole text; its length count stays, but the run
    // gives way to the overlapping pieces. Taking 3 units at 2 from runs of 3 and 4 yields 1 and
    // 2.
    result->_runs.clear();
    size_t start = 0;
    for (auto& run : _runs) {
        size_t a = std::max(start, location), b = std::min(start + run.length, end);
        if (a < b) result->_runs.push_back({b - a, run.attributes});
        start += run.length;
    }
    result->coalesce();
    return result;
}

void AttributedString::append(const AttributedString& other) {
    _text += other._text;
    _length += other._length;
    _runs.insert(_runs.end(), other._runs.begin(), other._runs.end());
    coalesce();
}

// Runs can be compared one by one because edits leave them coalesced; equal strings split
// differently would otherwise seem unequal.
bool AttributedString::isEqual(const Object& other) const {
    auto* s = dynamic_cast<const AttributedString*>(&other);
    if (!s || s->_text != _text || s->_runs.size() != _runs.size()) return false;
    for (size_t i = 0; i < _runs.size(); ++i)
        if (s->_runs[i].length != _runs[i].length || s->_runs[i].attributes != _runs[i].attributes) return false;
    return true;
}

std::string AttributedString::description() const { return _text; }

}  // namespace pf
