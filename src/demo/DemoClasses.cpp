/*
 * Maps stored class ids to class names and to newly loaded records. Both switches must list the
 * same ids: a class missing from the second cannot be read, even if it has a name.
 */
#include "demo/DemoClasses.h"

#include "demo/DemoAVI.h"
#include "demo/DemoFrameDef.h"
#include "demo/DemoGraphic.h"
#include "demo/DemoText.h"

namespace sld {

const char* ClassNameOf(std::uint16_t classId)
{
    switch (classId) {
    case ClassIdBitmap: return "TDemoBitmap";
    case ClassIdMetafile: return "TDemoMetafile";
    case ClassIdPlainText: return "TDemoPlainText";
    case ClassIdAVI: return "TDemoAVI";
    case ClassIdRTFText: return "TDemoRTFText";
    case ClassIdFrameDef: return "TDemoFrameDef";
    default: return nullptr;
    }
}

std::unique_ptr<TExtendedRecord> CreateRecord(TMemoryStream& stream, const TRecordHeader& header)
{
    // For an unknown id, ClassIdTerminator included, the stream is not touched, so the caller
    // decides what happens to the body. An exception from loading passes through.
    switch (header.ClassId) {
    case ClassIdBitmap: return TSimpleRecord::CreateFromStream<TDemoBitmap>(stream, header);
    case ClassIdMetafile: return TSimpleRecord::CreateFromStream<TDemoMetafile>(stream, header);
    case ClassIdPlainText: return TSimpleRecord::CreateFromStream<TDemoPlainText>(stream, header);
    case ClassIdAVI: return TSimpleRecord::CreateFromStream<TDemoAVI>(stream, header);
    case ClassIdRTFText: return TSimpleRecord::CreateFromStream<TDemoRTFText>(stream, header);
    case ClassIdFrameDef: return TSimpleRecord::CreateFromStream<TDemoFrameDef>(stream, header);
    default: return nullptr;
    }
}

} // namespace sld
