#pragma once
// Which parts sldtool check inflates, and how much inflating it allows
// itself over the whole payload.
//
// The player inflates one part per slide shown; the check inflates them
// all, so a part table that points many parts at the same bytes would cost
// it that many times the work. Parts at the same offset read the same bytes
// the same way (the offset alone says where a part's stream is), so such a
// part is read once and the others take its result.
//
// Parts at different offsets can still overlap: a stream may begin inside
// another, and two streams can share the bytes that expand. Side by side,
// parts cannot together inflate to more than 1032 bytes per compressed byte
// (deflate's largest expansion: 258 bytes from two bits), plus a little per
// part. So the check's budget is twice that for its payload:
//     2 x (1033 x payload bytes + 1024 x parts read),
// counting each reading's compressed bytes read and bytes inflated. A show
// whose parts lie side by side never comes near it, even with a damaged part
// that reads on into the next. A part is read while the budget lasts; what
// is spent can pass it by one part's reading at most (the player's limit of
// MaxInflatedPart and the payload's bytes). The parts after that are not
// read and are listed as problems, so the check neither hangs nor passes
// what it has not seen.

#include "ShowCheck.h"

#include "demo/Payload.h"

#include <cstdint>
#include <string>

namespace sldtool {

class TPartReads {
public:
    explicit TPartReads(const sld::TDemoPayload& payload);

    // The first part with this part's offset, when that is an earlier one;
    // else -1.
    int SameStreamAs(int part) const;
    // Whether the work spent so far leaves room for another reading.
    bool MayRead() const { return m_spent < m_budget; }
    void Spent(const sld::TInflateWork& work) { m_spent += work.In + work.Out; }
    // The problem of a part not read because the budget is spent.
    std::string NotRead() const;

    std::uint64_t Budget() const { return m_budget; }
    std::uint64_t SpentSoFar() const { return m_spent; }

private:
    std::vector<int> m_first;  // per part: the first part at its offset
    std::uint64_t m_budget = 0;
    std::uint64_t m_spent = 0;
};

// Gives part pc the result of the earlier part same, whose stream it is:
// its records, its notes, and its first problem under this part's number
// (the one the player would refuse this part with as well).
void RepeatPartCheck(TShowCheck& report, TPartCheck& pc, int same);

} // namespace sldtool
