#pragma once
// sldtool check's work: every part of a presentation read by the player's
// own reader (demo/PartReader.h, with the player's limits), every record
// built as the player builds it, then each item decoded all the way
// (pictures drawn off-screen once, rich text read and laid out, clips opened
// and their opening picture decoded), then every slide composed whole as
// the player composes it, within the player's drawing budget. Unlike the
// player, which gives up on
// a slide at its first damaged record, the check goes on with the next
// record wherever the framing allows, so one run lists every problem.

#include "AutoTimeline.h"

#include "demo/Payload.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sldtool {

struct TCheckProblem {
    int part = -1;              // -1: the container itself
    int record = -1;            // index in the part, -1 when not one record's
    std::string className;      // the record's class, empty when unknown
    std::int64_t offset = -1;   // decompressed offset in the part (container: file offset)
    std::string what;
};

struct TPartCheck {
    int index = 0;
    std::int32_t offset = 0;    // in the payload
    int records = 0;            // records built
    std::vector<std::string> notes;  // things the player passes over silently
};

struct TShowCheck {
    std::int64_t payloadOffset = 0;
    std::int64_t payloadSize = 0;
    std::vector<TPartCheck> parts;
    std::vector<TCheckProblem> problems;
    std::vector<TSlideTiming> timing;   // one per slide
};

// onPart(i) runs after part i has been checked (for a progress bar).
TShowCheck CheckShow(const sld::TDemoPayload& payload, const std::function<void(int)>& onPart = {});

// "part 2 (slide 2), record 1 (TDemoBitmap) at decompressed offset 45: ..."
std::string DescribeProblem(const TCheckProblem& p);

} // namespace sldtool
