#include "demo/DemoAVI.h"

#include "demo/DemoClasses.h"
#include "platform/log/Log.h"
#include "platform/tempfile/TempFile.h"

#include <QFile>

namespace sld {

TDemoAVI::~TDemoAVI()
{
    if (FTempCreated && !FTempFile.name.empty())
        DeletePrivateFile(FTempFile);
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
    FTempCreated = true;
    // A record with a second clip part keeps the last one, in a file of its own.
    if (!FTempFile.name.empty())
        DeletePrivateFile(FTempFile);
    try {
        TExclusiveFile file(CreatePrivateFile(ClipFileName, FTempFile));
        FFileName = FTempFile.path;
        file.Write(bytes.data(), bytes.size());
        file.Close();
    } catch (const EWriteError& e) {
        // The player answers with message 100 alone; the log and sldtool
        // check say what really happened (a full disk, most often).
        qCWarning(lcSldplay, "The clip cannot be written to %s: %s", FTempFile.location.c_str(), e.what());
        throw EWriteError("The clip cannot be written to \"" + FTempFile.location + "\": " + e.what());
    } catch (const EFCreateError& e) {
        qCWarning(lcSldplay, "%s", e.what());
        throw;
    }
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
