#include "demo/DemoAVI.h"

#include "demo/DemoClasses.h"
#include "platform/tempfile/TempFile.h"

#include <QFile>

namespace sld {

TDemoAVI::~TDemoAVI()
{
    if (FTempCreated && !FFileName.empty())
        DeleteFileA(FFileName);
}

void TDemoAVI::Init()
{
    FClassId = ClassIdAVI;
    FFlags = 0;
    FFrameName = "GRAPHIC";
}

std::int64_t TDemoAVI::ClipSize() const
{
    if (FFileName.empty())
        return -1;
    QFile file(QString::fromStdString(FFileName));
    return file.exists() ? file.size() : -1;
}

TPartResult TDemoAVI::ReadBigPart(TMemoryStream& stream, TPartHeader& header)
{
    if (header.Kind != KindFileImage)
        return prSkip;
    // The data is checked to be there before any file is made.
    const auto bytes = stream.ReadView(header.Length);
    const std::string dir = PrivateTempDir();
    FFileName = dir.empty() ? std::string() : dir + ClipFileName;
    FTempCreated = true;
    TExclusiveFile file(FFileName);  // EFCreateError, also for an empty name
    file.Write(bytes.data(), bytes.size());
    file.Close();
    return prHandled;
}

void TDemoAVI::WriteParts(TMemoryStream& stream)
{
    TDemoComponent::WriteParts(stream);
    if (FFileName.empty())
        return;
    QFile file(QString::fromStdString(FFileName));
    if (!file.open(QIODevice::ReadOnly))
        throw ERecordError("Cannot write AVI " + FFileName);
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw ERecordError("Cannot write AVI " + FFileName);
    WriteBigPart(stream, KindFileImage, bytes.constData(), std::size_t(bytes.size()));
}

} // namespace sld
