#pragma once
// A video clip item. Its AVI file image is written, when the record is read,
// to the clip file "DEMOTMP_$!$.AVI" in this process's private temporary
// directory (created exclusively, links not followed), and deleted again
// when the item is destroyed. The old player gave every clip that one file,
// so of two clips alive at once (two on a slide, or one in the common part)
// the first played the second's pictures; here a clip whose name is still
// held by another gets a numbered name next to it ("DEMOTMP_$!$_2.AVI").

#include "demo/DemoComponent.h"
#include "platform/tempfile/TempFile.h"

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
    // Full path of the clip file, to open it by (for a clip read: through
    // the private directory's handle); empty when no clip was read. A writer
    // may point it at any AVI file: saving copies that file into big part 160.
    std::string FFileName;
    // The clip file this item made in the private directory, which its
    // destructor removes; empty until it is made.
    TPrivateFileName FTempFile;

    // Size of the clip file in bytes, -1 when there is none.
    std::int64_t ClipSize() const;

protected:
    TPartResult ReadBigPart(TMemoryStream& stream, TPartHeader& header) override;
    // Throws ERecordError "Cannot write AVI <path>" when the file cannot be read.
    void WriteParts(TMemoryStream& stream) override;
};

} // namespace sld
