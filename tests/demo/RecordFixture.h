#pragma once
// Little helpers for building record bodies byte by byte in the tests.

#include "demo/BaseType.h"
#include "demo/DemoClasses.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace recfix {

using Bytes = std::vector<std::uint8_t>;

inline Bytes bytes(std::initializer_list<int> v)
{
    Bytes b;
    for (int x : v)
        b.push_back(std::uint8_t(x));
    return b;
}

inline Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline Bytes u16(unsigned v) { return bytes({int(v & 0xFF), int((v >> 8) & 0xFF)}); }
inline Bytes u32(std::uint32_t v)
{
    return bytes({int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF), int(v >> 24)});
}

// UTF-16LE code units of text.
inline Bytes utf16(const std::u16string& text)
{
    Bytes b;
    for (char16_t u : text)
        b = b + u16(u);
    return b;
}

// A string part: 255, L = 2 + 2 * units, tag, text.
inline Bytes stringPart(unsigned tag, const std::u16string& text)
{
    return bytes({255}) + u16(unsigned(2 + 2 * text.size())) + u16(tag) + utf16(text);
}

inline Bytes knownPart(int kind, const Bytes& data)
{
    return bytes({kind}) + u16(unsigned(data.size())) + data;
}

inline Bytes bigPart(int kind, const Bytes& data)
{
    return bytes({kind}) + u32(std::uint32_t(data.size())) + data;
}

// A whole record: class id, size (header, body, end marker), body, 0.
inline Bytes record(unsigned classId, const Bytes& parts)
{
    return u16(classId) + u32(std::uint32_t(6 + parts.size() + 1)) + parts + bytes({0});
}

// Builds the record class of classId from a body, as the part reader does.
inline std::unique_ptr<sld::TExtendedRecord> read(unsigned classId, const Bytes& body)
{
    sld::TMemoryStream stream(body);
    sld::TRecordHeader header{std::uint16_t(classId), std::int32_t(6 + body.size())};
    return sld::CreateRecord(stream, header);
}

template <class T>
std::unique_ptr<T> readAs(unsigned classId, const Bytes& body)
{
    auto r = read(classId, body);
    auto* t = dynamic_cast<T*>(r.get());
    if (!t)
        return nullptr;
    r.release();
    return std::unique_ptr<T>(t);
}

} // namespace recfix
