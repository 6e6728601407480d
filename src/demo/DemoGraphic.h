#pragma once
// Picture items. Each owns one picture object, which loads itself from the
// file image stored in big part 160 when the record is read (raising
// PictureError when it cannot decode it) and saves the same bytes back.

#include "demo/DemoComponent.h"
#include "platform/picture/Graphic.h"

#include <memory>

namespace sld {

class TDemoGraphic : public TDemoComponent {
public:
    std::unique_ptr<TGraphic> FGraphic;

protected:
    TPartResult ReadBigPart(TMemoryStream& stream, TPartHeader& header) override;
    void WriteParts(TMemoryStream& stream) override;
};

// A placeable WMF or an EMF (sld::TMetafilePicture).
class TDemoMetafile : public TDemoGraphic {
public:
    TDemoMetafile() { TDemoMetafile::Init(); }
    // Class id 2, no flags, frame "GRAPHIC", a new empty metafile picture.
    void Init() override;
};

// A Windows bitmap (sld::TBitmapPicture).
class TDemoBitmap : public TDemoGraphic {
public:
    TDemoBitmap() { TDemoBitmap::Init(); }
    // Class id 1, no flags, frame "GRAPHIC", a new empty bitmap picture.
    void Init() override;
};

} // namespace sld
