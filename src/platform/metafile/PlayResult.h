#pragma once
// What a player reports about one playback: how far it got, which records
// it had to pass over and why, and whether the file held anything it draws.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sld {

// One record the player could not use: its place and what was wrong.
struct PlayProblem {
    std::size_t record = 0;     // counted from 1 (an EMF's header record is its first)
    std::size_t offset = 0;     // byte offset of the record in the file
    std::uint32_t type = 0;     // record type (EMF) or function (WMF)
    std::string what;
};

struct PlayResult {
    std::size_t records = 0;   // records read, the end record included
    bool complete = false;     // reached the end record and skipped none
    // Records passed over because their contents were malformed (a region
    // cut short, a block outside its record); playback went on after each.
    // The first kMaxListed are kept, all are counted.
    static constexpr std::size_t kMaxListed = 16;
    std::vector<PlayProblem> skipped;
    std::size_t skippedCount = 0;
    // Set when playback ended before the end record: a record whose size
    // cannot be trusted, the file cut short, or too many records.
    bool stopped = false;
    PlayProblem stop;
    // EMF: the file holds EMF+ records and no record that draws, so it
    // shows nothing here (EMF+ is not played).
    bool emfPlusOnly = false;

    void skip(PlayProblem p)
    {
        ++skippedCount;
        if (skipped.size() < kMaxListed)
            skipped.push_back(std::move(p));
    }
    void end(PlayProblem p)
    {
        stopped = true;
        stop = std::move(p);
    }
};

// "record 12 (type 75) at offset 1234: region rectangles: ..." for a log or
// a report.
std::string DescribePlayProblem(const PlayProblem& p);

} // namespace sld
