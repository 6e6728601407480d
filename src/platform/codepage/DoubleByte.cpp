/*
 * Answers lead-byte questions from a small constant table, searched by code page; a page without
 * an entry has no lead bytes.
 */
#include "platform/codepage/DoubleByte.h"

namespace sld {

namespace {

struct LeadRange {
    unsigned char first, last;
};

struct LeadTable {
    int codePage;
    LeadRange ranges[3];   // unused ones are {0, 0}
};

// Both ends of a range are inclusive. In 932, 0xB1 falls between 0x9F and 0xE0, so it is no lead
// byte.
constexpr LeadTable kLeadTables[] = {
    {932, {{0x81, 0x9F}, {0xE0, 0xFC}, {0, 0}}},
    {936, {{0x81, 0xFE}, {0, 0}, {0, 0}}},
    {949, {{0x81, 0xFE}, {0, 0}, {0, 0}}},
    {950, {{0x81, 0xFE}, {0, 0}, {0, 0}}},
    {1361, {{0x84, 0xD3}, {0xD8, 0xDE}, {0xE0, 0xF9}}},
};

const LeadTable* TableOf(int codePage)
{
    for (const LeadTable& t : kLeadTables)
        if (t.codePage == codePage)
            return &t;
    return nullptr;
}

} // namespace

bool IsDoubleByteCodePage(int codePage)
{
    return TableOf(codePage) != nullptr;
}

bool IsLeadByte(int codePage, unsigned char byte)
{
    const LeadTable* t = TableOf(codePage);
    if (!t)
        return false;
    // The test for first != 0 skips unused slots; without it byte 0 would match {0, 0}.
    for (const LeadRange& r : t->ranges)
        if (r.first != 0 && byte >= r.first && byte <= r.last)
            return true;
    return false;
}

} // namespace sld
