#include "demo/DemoGraphic.h"

#include "demo/DemoClasses.h"
#include "platform/metafile/MetafilePicture.h"
#include "platform/picture/BitmapPicture.h"

namespace sld {

TPartResult TDemoGraphic::ReadBigPart(TMemoryStream& stream, TPartHeader& header)
{
    if (header.Kind != KindFileImage)
        return prSkip;
    // Raises the stream read error when the part runs past the record.
    const auto bytes = stream.ReadView(header.Length);
    // In place when the part's bytes have an owner: a full-screen picture
    // is then not copied at all.
    if (stream.Owner())
        FGraphic->LoadFromShared(bytes, stream.Owner());
    else
        FGraphic->LoadFromBytes(
            QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
    return prHandled;
}

void TDemoGraphic::WriteParts(TMemoryStream& stream)
{
    TDemoComponent::WriteParts(stream);
    const QByteArray bytes = FGraphic ? FGraphic->SaveToBytes() : QByteArray();
    WriteBigPart(stream, KindFileImage, bytes.constData(), std::size_t(bytes.size()));
}

void TDemoMetafile::Init()
{
    FClassId = ClassIdMetafile;
    FFlags = 0;
    FFrameName = "GRAPHIC";
    FGraphic = std::make_unique<TMetafilePicture>();
}

void TDemoBitmap::Init()
{
    FClassId = ClassIdBitmap;
    FFlags = 0;
    FFrameName = "GRAPHIC";
    FGraphic = std::make_unique<TBitmapPicture>();
}

} // namespace sld
