/*
 * Bounds the work of inflating a payload's parts and lets parts with one offset share a result.
 * The constructor derives the table of first parts and the budget from the payload. MayRead()
 * compares the budget with what Spent() has added up, so the limit holds only if each reading is
 * reported there.
 */
#include "PartReads.h"

#include <algorithm>
#include <map>

namespace sldtool {

namespace {

constexpr std::uint64_t kMostExpansion = 1032;  // bytes out per compressed byte
constexpr std::uint64_t kPerPart = 1024;        // a stream's header, check sum and last block

} // namespace

TPartReads::TPartReads(const sld::TDemoPayload& payload)
{
    std::map<std::int32_t, int> firstAt;
    m_first.reserve(payload.FPartOffsets.size());
    // try_emplace keeps the index already stored, so offsets 100, 500, 100 give 0, 1, 0.
    for (std::size_t i = 0; i < payload.FPartOffsets.size(); ++i)
        m_first.push_back(firstAt.try_emplace(payload.FPartOffsets[i], int(i)).first->second);
    // Shared offsets count once: 1000 payload bytes and 3 distinct offsets give 1033000 + 3072 =
    // 1036072, and a budget of 2072144.
    const std::uint64_t side = (kMostExpansion + 1) * payload.FPayload.size() + kPerPart * firstAt.size();
    m_budget = 2 * side;
}

int TPartReads::SameStreamAs(int part) const
{
    const int first = m_first[std::size_t(part)];
    return first < part ? first : -1;
}

std::string TPartReads::NotRead() const
{
    return "not read: the parts overlap, and inflating the parts before this one has come to " +
           std::to_string(m_spent) + " bytes, past the budget of " + std::to_string(m_budget) +
           " (twice what this payload's parts inflate to at most when they lie side by side)";
}

void RepeatPartCheck(TShowCheck& report, TPartCheck& pc, int same)
{
    const TPartCheck& first = report.parts[std::size_t(same)];
    pc.records = first.records;
    pc.notes = first.notes;
    pc.notes.push_back("the same stream as part " + std::to_string(same) + " (the same offset), read once for both");
    const auto isSame = [&](const TCheckProblem& p) { return p.part == same; };
    const auto found = std::find_if(report.problems.begin(), report.problems.end(), isSame);
    if (found == report.problems.end())
        return;
    // Copied before the push_back below, which may move the vector's elements and leave found
    // dangling.
    TCheckProblem copy = *found;
    copy.part = pc.index;
    const auto more = std::count_if(report.problems.begin(), report.problems.end(), isSame) - 1;
    if (more > 0)
        pc.notes.push_back("it shares the " + std::to_string(more) + " further problems listed for part " +
                           std::to_string(same));
    report.problems.push_back(std::move(copy));
}

} // namespace sldtool
