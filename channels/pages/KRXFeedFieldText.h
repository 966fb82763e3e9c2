#pragma once

#include "platform/base/Date.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

class KRXFeedElement;
class KRXXMLDocument;
class KRXXMLElement;
class PFColor;

// How a page element's fields read in a dump: "(null)" for none, YES/NO, numbers in their
// shortest form, an element as its type, a list as its entries or its length.
std::string KRXFeedFieldText(const std::optional<std::string>& value);
std::string KRXFeedFieldText(const std::string& value);
std::string KRXFeedFieldText(bool value);
std::string KRXFeedFieldText(int32_t value);
std::string KRXFeedFieldText(int64_t value);
std::string KRXFeedFieldText(uint64_t value);
std::string KRXFeedFieldText(double value);
std::string KRXFeedFieldText(float value);
std::string KRXFeedFieldText(const std::optional<float>& value);
std::string KRXFeedFieldText(const std::optional<uint64_t>& value);
std::string KRXFeedFieldText(const std::optional<pf::Date>& value);
std::string KRXFeedFieldText(const std::vector<std::string>& value);
std::string KRXFeedFieldText(const std::optional<std::vector<uint64_t>>& value);
std::string KRXFeedFieldText(const pf::Value& value);
std::string KRXFeedFieldText(const pf::Ref<PFColor>& value);
std::string KRXFeedFieldText(const pf::Ref<KRXXMLElement>& value);
std::string KRXFeedFieldText(const pf::Ref<KRXXMLDocument>& value);
std::string KRXFeedElementFieldText(const KRXFeedElement* element);
std::string KRXFeedListFieldText(size_t count);

template <typename T>
std::string KRXFeedFieldText(const pf::Ref<T>& element) {
    static_assert(std::is_base_of_v<KRXFeedElement, T>);
    return KRXFeedElementFieldText(element.get());
}
template <typename T>
std::string KRXFeedFieldText(const std::vector<pf::Ref<T>>& elements) {
    return KRXFeedListFieldText(elements.size());
}
template <typename T>
std::string KRXFeedFieldText(const std::optional<std::vector<pf::Ref<T>>>& elements) {
    return elements ? KRXFeedListFieldText(elements->size()) : "(null)";
}

template <typename T>
void KRXFeedAppendChildren(std::vector<pf::Ref<KRXFeedElement>>& children,
                           const pf::Ref<T>& element) {
    if (element) children.push_back(element);
}
template <typename T>
void KRXFeedAppendChildren(std::vector<pf::Ref<KRXFeedElement>>& children,
                           const std::vector<pf::Ref<T>>& elements) {
    for (const auto& element : elements) KRXFeedAppendChildren(children, element);
}
template <typename T>
void KRXFeedAppendChildren(std::vector<pf::Ref<KRXFeedElement>>& children,
                           const std::optional<std::vector<pf::Ref<T>>>& elements) {
    if (elements) KRXFeedAppendChildren(children, *elements);
}
