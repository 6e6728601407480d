#pragma once
// Cutting the records out of one inflated part and building them: the one
// reader behind the player's LoadPart and every sldtool command, so a part
// the player refuses is refused everywhere, for the same reason, at the same
// place.
//
// The player wants the frame or the first refusal. A tool that reports more
// (sldtool check) watches the reading through a TPartObserver: it sees every
// record built or skipped and where the reading ends, and may let the reader
// go on past a record whose own body cannot be decoded, since the records'
// framing does not depend on their bodies. Nothing else about the reading
// changes with an observer: the same bytes, the same limits, the same
// errors.

#include "demo/BaseType.h"
#include "demo/DemoError.h"
#include "demo/DemoFrame.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace sld {

// Where in a part the reader is.
struct TRecordPlace {
    int Record = 0;             // index among the part's records, unknown ids counted
    std::int64_t Offset = 0;    // decompressed offset of the record's header
    std::uint16_t ClassId = 0;  // 0 until the class id has been read
};

class TPartObserver {
public:
    virtual ~TPartObserver() = default;
    // A record built, before it joins the frame. A clip item's file is the
    // latest one written (clips share one file name), so this is the moment
    // to look at it.
    virtual void Built(const TRecordPlace&, const TRecordHeader&, TExtendedRecord&) {}
    // A record of a class id the player does not know: skipped.
    virtual void Skipped(const TRecordPlace&, const TRecordHeader&) {}
    // A record whose class could not decode its body. True goes on with the
    // next record (this one is dropped); false refuses the part with error,
    // as the player refuses it.
    virtual bool Undecodable(const TRecordPlace&, const TDemoDataError&) { return false; }
    // The part is refused with error, which is thrown next. place is the
    // record being read, null when the part was refused before its records
    // (it inflates beyond the limit).
    virtual void Refused(const TRecordPlace* place, const TDemoDataError& error) = 0;
    // The compressed data goes bad behind the terminator, where the reader
    // never goes.
    virtual void DamageUnread(const TDemoDataError&) {}
    // A record failed for a reason that is not damaged data (its clip file
    // could not be written); the error is thrown on next.
    virtual void Failed(const TRecordPlace&, const std::exception&) {}
};

// One inflated part as the reader gets it.
struct TInflatedPart {
    int Index = 0;
    std::span<const std::uint8_t> Bytes;   // what came out, up to any damage
    std::optional<TDemoDataError> Damage;  // what stopped the inflating early, if anything
    std::shared_ptr<const void> Owner;     // keeps Bytes alive for pictures read in place
};

// Builds the part's records in stored order up to its terminator. Throws
// TDemoDataError for damaged data: bad framing, a record its class cannot
// decode (unless the observer lets the reader go on), or Damage when the
// records run into it. headers, when given, has the stored header of each
// record in the frame appended.
std::unique_ptr<TDemoFrame> ReadPartRecords(const TInflatedPart& part, std::vector<TRecordHeader>* headers,
                                            TPartObserver* observer);

} // namespace sld
