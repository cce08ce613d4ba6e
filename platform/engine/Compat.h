#pragma once
// The few C++20 library parts that the browser build's toolchain (clang 14 with libc++ 13) lacks, under
// one name for both builds: coroutines (its experimental ones), bit_cast and from_chars for floats. The
// native build uses the standard library's own.
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <type_traits>

#if __has_include(<coroutine>)
#include <coroutine>
namespace rh::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace rh::coro
#else
#include <experimental/coroutine>
namespace rh::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace rh::coro
#endif

#if __has_include(<bit>)
#include <bit>
#endif

namespace rh {

template <class To, class From>
To BitCast(const From& from) noexcept {
    static_assert(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<From> &&
                  std::is_trivially_copyable_v<To>);
#if defined(__cpp_lib_bit_cast)
    return std::bit_cast<To>(from);
#else
    return __builtin_bit_cast(To, from);
#endif
}

// std::from_chars for float and double: the plain decimal or exponent form ("1.5", "-2e3", "inf", "nan"),
// with no leading space or '+', the pointer past what was read, and the value untouched on an error.
template <class T>
std::from_chars_result FromChars(const char* first, const char* last, T& value) {
    static_assert(std::is_floating_point_v<T>);
#if defined(__cpp_lib_to_chars)
    return std::from_chars(first, last, value);
#else
    if (first == last || *first == '+' || *first == ' ' || (*first >= '\t' && *first <= '\r'))
        return {first, std::errc::invalid_argument};
    std::string text(first, last);
    // Hexadecimal needs its own format flag in from_chars: "0x1" reads as the 0 before the x.
    const std::size_t digits = text[0] == '-' ? 1 : 0;
    if (text.size() > digits + 1 && text[digits] == '0' &&
        (text[digits + 1] == 'x' || text[digits + 1] == 'X'))
        text.resize(digits + 1);
    char* end = nullptr;
    errno = 0;
    const T parsed = std::is_same_v<T, float> ? static_cast<T>(std::strtof(text.c_str(), &end))
                                              : static_cast<T>(std::strtod(text.c_str(), &end));
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    const char* stop = first + (end - text.c_str());
    if (errno == ERANGE && (parsed == 0 || parsed > 1 || parsed < -1))
        return {stop, std::errc::result_out_of_range};
    value = parsed;
    return {stop, std::errc()};
#endif
}

}  // namespace rh
