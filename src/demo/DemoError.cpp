/*
 * Carries the fixed user message in what() and builds the detailed location text separately.
 */
#include "demo/DemoError.h"

namespace sld {

TDemoDataError::TDemoDataError(std::string detail, int part, std::int64_t offset)
    : std::runtime_error(DamagedDataMessage), m_detail(std::move(detail)), m_part(part),
      m_offset(offset)
{
}

std::string TDemoDataError::Where() const
{
    std::string where;
    // Part 0 is a valid index, so the test is >= 0. A known part decides how the offset is worded.
    if (m_part >= 0) {
        where = "part " + std::to_string(m_part);
        if (m_offset >= 0)
            where += ", decompressed offset " + std::to_string(m_offset);
    } else if (m_offset >= 0) {
        where = "file offset " + std::to_string(m_offset);
    }
    if (where.empty())
        return m_detail;
    return where + ": " + m_detail;
}

} // namespace sld
