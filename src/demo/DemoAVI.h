#pragma once
// A video clip item. Its AVI file image is written, when the record is read,
// to the one clip file "DEMOTMP_$!$.AVI" in this process's private temporary
// directory (created exclusively, links not followed), and deleted again
// when the item is destroyed. All clips share the name: reading a second
// clip replaces the first one's file.

#include "demo/DemoComponent.h"

#include <cstdint>
#include <string>

namespace sld {

constexpr const char* ClipFileName = "DEMOTMP_$!$.AVI";

class TDemoAVI : public TDemoComponent {
public:
    TDemoAVI() { TDemoAVI::Init(); }
    ~TDemoAVI() override;
    // Class id 4, no flags, frame "GRAPHIC".
    void Init() override;

    bool FTempCreated = false;  // the item wrote FFileName and deletes it
    // Full path of the clip file; empty when no clip was read. A writer may
    // point it at any AVI file: saving copies that file into big part 160.
    std::string FFileName;

    // Size of the clip file in bytes, -1 when there is none.
    std::int64_t ClipSize() const;

protected:
    TPartResult ReadBigPart(TMemoryStream& stream, TPartHeader& header) override;
    // Throws ERecordError "Cannot write AVI <path>" when the file cannot be read.
    void WriteParts(TMemoryStream& stream) override;
};

} // namespace sld
