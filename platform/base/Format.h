#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace pf {

class Object;
class Value;
template <typename T> class Ref;
template <typename I> class IRef;

// One argument of a format call, tagged with what it is so that the formatter can check each
// directive against it at run time. It only points at strings, objects and values, so it must not
// outlive the call it was made for.
struct FormatArg {
    enum class Kind { None, Signed, Unsigned, Real, CString, String, Pointer, Object, Value };

    FormatArg() = default;
    template <typename T>
        requires(std::is_arithmetic_v<T> || std::is_enum_v<T>)
    FormatArg(T number) {
        if constexpr (std::is_enum_v<T>) {
            *this = FormatArg(static_cast<std::underlying_type_t<T>>(number));
        } else if constexpr (std::is_floating_point_v<T>) {
            kind = Kind::Real;
            real = double(number);
        } else if constexpr (std::is_signed_v<T>) {
            kind = Kind::Signed;
            integer = int64_t(number);
            size = sizeof(T);
        } else {
            kind = Kind::Unsigned;
            integer = int64_t(uint64_t(number));
            size = sizeof(T);
        }
    }
    FormatArg(const char* s) : kind(Kind::CString), text(s) {}
    FormatArg(char* s) : kind(Kind::CString), text(s) {}
    FormatArg(const std::string& s) : kind(Kind::String), text(s.data()), length(s.size()) {}
    FormatArg(std::string_view s) : kind(Kind::String), text(s.data()), length(s.size()) {}
    FormatArg(std::nullptr_t) : kind(Kind::Pointer), pointer(nullptr) {}
    // Only a Value itself: a conversion would make a temporary that dies before the call.
    template <typename T>
        requires std::is_same_v<T, pf::Value>
    FormatArg(const T& v) : kind(Kind::Value), value(&v) {}
    FormatArg(const pf::Object* o) : kind(Kind::Object), object(o) {}
    template <typename T>
        requires std::is_base_of_v<pf::Object, T>
    FormatArg(const T& o) : kind(Kind::Object), object(&o) {}
    template <typename T>
        requires std::is_base_of_v<pf::Object, T>
    FormatArg(T* o) : kind(Kind::Object), object(o) {}
    template <typename T>
    FormatArg(const Ref<T>& o) : kind(Kind::Object), object(o.get()) {}
    template <typename I>
    FormatArg(const IRef<I>& o) : kind(Kind::Object), object(o.object().get()) {}
    template <typename T>
        requires(!std::is_base_of_v<pf::Object, T> && !std::is_same_v<std::remove_cv_t<T>, char>)
    FormatArg(T* p) : kind(Kind::Pointer), pointer(p) {}

    Kind kind = Kind::None;
    uint8_t size = 8;  // bytes of the integer it came from, so %u of -1 prints as C does
    union {
        int64_t integer = 0;
        double real;
        const char* text;
        const void* pointer;
        const pf::Object* object;
        const pf::Value* value;
    };
    size_t length = 0;  // of text, for Kind::String
};

// The printf family (%d %i %u %x %X %o %s %f %e %g %a %c %p %%, the length forms hh h l ll q z j t
// L, the flags - + 0 # and space, widths and precisions including * and *n$, positional arguments
// n$) plus %@, which prints an object's or value's description ("(null)" for none). A directive
// whose argument is missing or of the wrong kind prints "(bad)".
std::string formatArgs(std::string_view fmt, std::span<const FormatArg> args);

template <typename... Args> std::string format(std::string_view fmt, const Args&... args) {
    const FormatArg list[] = {FormatArg(args)..., FormatArg()};
    return formatArgs(fmt, std::span<const FormatArg>(list, sizeof...(Args)));
}

}  // namespace pf
