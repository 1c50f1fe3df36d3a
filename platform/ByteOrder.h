#pragma once
// Little-endian integers in byte strings: every binary record of the shared
// tree is little-endian, whatever the PC that wrote it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace plat {

// The integer of `sizeof(T)` bytes at `at`. The caller keeps `at + sizeof(T)`
// within `bytes`.
template <typename T>
T GetLE(std::string_view bytes, std::size_t at)
{
    static_assert(std::is_integral_v<T>, "integers only");
    using U = std::make_unsigned_t<T>;
    U value = 0;
    for (std::size_t b = 0; b < sizeof(T); ++b)
        value |= static_cast<U>(static_cast<unsigned char>(bytes[at + b])) << (8 * b);
    return static_cast<T>(value);
}

// Writes `value` as `sizeof(T)` bytes at `at`; the caller keeps it within `bytes`.
template <typename T>
void PutLE(std::string& bytes, std::size_t at, T value)
{
    static_assert(std::is_integral_v<T>, "integers only");
    using U = std::make_unsigned_t<T>;
    const U u = static_cast<U>(value);
    for (std::size_t b = 0; b < sizeof(T); ++b)
        bytes[at + b] = static_cast<char>((u >> (8 * b)) & 0xFF);
}

inline std::uint8_t GetU8(std::string_view b, std::size_t at)
{
    return GetLE<std::uint8_t>(b, at);
}
inline std::int8_t GetI8(std::string_view b, std::size_t at)
{
    return GetLE<std::int8_t>(b, at);
}
inline std::uint16_t GetU16(std::string_view b, std::size_t at)
{
    return GetLE<std::uint16_t>(b, at);
}
inline std::int16_t GetI16(std::string_view b, std::size_t at)
{
    return GetLE<std::int16_t>(b, at);
}
inline std::uint32_t GetU32(std::string_view b, std::size_t at)
{
    return GetLE<std::uint32_t>(b, at);
}
inline std::int32_t GetI32(std::string_view b, std::size_t at)
{
    return GetLE<std::int32_t>(b, at);
}
inline std::uint64_t GetU64(std::string_view b, std::size_t at)
{
    return GetLE<std::uint64_t>(b, at);
}
inline std::int64_t GetI64(std::string_view b, std::size_t at)
{
    return GetLE<std::int64_t>(b, at);
}

inline void PutU8(std::string& b, std::size_t at, std::uint8_t v)
{
    PutLE(b, at, v);
}
inline void PutI8(std::string& b, std::size_t at, std::int8_t v)
{
    PutLE(b, at, v);
}
inline void PutU16(std::string& b, std::size_t at, std::uint16_t v)
{
    PutLE(b, at, v);
}
inline void PutI16(std::string& b, std::size_t at, std::int16_t v)
{
    PutLE(b, at, v);
}
inline void PutU32(std::string& b, std::size_t at, std::uint32_t v)
{
    PutLE(b, at, v);
}
inline void PutI32(std::string& b, std::size_t at, std::int32_t v)
{
    PutLE(b, at, v);
}
inline void PutU64(std::string& b, std::size_t at, std::uint64_t v)
{
    PutLE(b, at, v);
}
inline void PutI64(std::string& b, std::size_t at, std::int64_t v)
{
    PutLE(b, at, v);
}

} // namespace plat
