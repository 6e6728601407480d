#pragma once
// The class id of every stored record class, and construction by class id.

#include "demo/BaseType.h"

#include <cstdint>
#include <memory>

namespace sld {

constexpr std::uint16_t ClassIdTerminator = 0;  // ends a part; no size, no body
constexpr std::uint16_t ClassIdBitmap = 1;      // TDemoBitmap
constexpr std::uint16_t ClassIdMetafile = 2;    // TDemoMetafile
constexpr std::uint16_t ClassIdPlainText = 3;   // TDemoPlainText
constexpr std::uint16_t ClassIdAVI = 4;         // TDemoAVI
constexpr std::uint16_t ClassIdRTFText = 5;     // TDemoRTFText
constexpr std::uint16_t ClassIdFrameDef = 6;    // TDemoFrameDef

// The class's name ("TDemoPlainText"), or null for an unknown id.
const char* ClassNameOf(std::uint16_t classId);

// Builds the record the header's class id names from the body in stream
// (CreateFromStream of that class); null for an unknown id.
std::unique_ptr<TExtendedRecord> CreateRecord(TMemoryStream& stream, const TRecordHeader& header);

} // namespace sld
