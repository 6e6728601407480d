/*
 * Drives the ffmpeg and ffprobe command-line tools as child processes to make short clips and to
 * read lengths and frames back from them. Making a clip and extracting a frame both go through one
 * blocking launcher, so a tool that is missing, fails or overruns its minute shows up as false or
 * a null image. The remaining helpers work on the file itself, overwriting its data in place or
 * looking for it among the process's open descriptors.
 */
#include "TestClips.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace sldtest {

bool RunFfmpeg(const QStringList& arguments)
{
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", QStringList{"-nostdin", "-hide_banner", "-loglevel", "error", "-y"} + arguments);
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}

bool MakeClip(const QString& path, const QStringList& video, const QStringList& audio)
{
    QStringList args{"-f", "lavfi", "-i", "testsrc=size=160x120:rate=10"};
    if (!audio.isEmpty())
        args += QStringList{"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=22050"};
    // Both generated sources are endless, so the limit stands after the inputs, where it bounds
    // the output.
    args += QStringList{"-t", "2"} + video;
    args += audio.isEmpty() ? QStringList{"-an"} : audio;
    return RunFfmpeg(args << path);
}

bool WipeClipData(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = f.readAll();
    const qsizetype movi = bytes.indexOf("movi");
    if (!bytes.startsWith("RIFF") || movi < 0)
        return false;
    const qsizetype data = movi + 4;
    bytes.replace(data, bytes.size() - data, QByteArray(bytes.size() - data, '\0'));
    // Reading left the position at the end; without the seek the zeroed copy would be appended.
    // The length is unchanged, so no truncation is needed.
    return f.seek(0) && f.write(bytes) == bytes.size();
}

double VideoLength(const QString& clip)
{
    QProcess ffprobe;
    ffprobe.start("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries", "stream=duration", "-of",
                              "csv=p=0", clip});
    if (!ffprobe.waitForFinished(60000) || ffprobe.exitCode() != 0)
        return -1;
    bool ok = false;
    // Text that is not a number, such as N/A for an unknown duration, gives -1 as well.
    const double seconds = ffprobe.readAllStandardOutput().trimmed().toDouble(&ok);
    return ok ? seconds : -1;
}

QImage FrameShownAt(const QString& clip, double seconds, const QString& scratch)
{
    // A new name for each call keeps an earlier call's picture from being taken for this one's.
    static int serial = 0;
    const QString png = scratch + QStringLiteral("/expected-%1.png").arg(++serial);
    // Every picture due by then is written over the same file, so the last
    // one stays; bilinear 32-bit conversion, as the player's, leaves only
    // rounding differences.
    const QString select = QStringLiteral("select=lte(t\\,%1)").arg(seconds + 1e-4, 0, 'f', 6);
    if (!RunFfmpeg({"-sws_flags", "bilinear", "-i", clip, "-vf", select, "-fps_mode", "passthrough", "-update", "1",
                    "-pix_fmt", "bgra", png}))
        return {};
    return QImage(png);
}

bool HeldOpen(const QString& path)
{
    // The descriptor links hold resolved paths, so a relative or symlinked path must be resolved
    // before comparing.
    const QString target = QFileInfo(path).canonicalFilePath();
    if (target.isEmpty())
        return false;   // a file that is gone is held by nobody we could name
    const QDir fds("/proc/self/fd");
    for (const QFileInfo& fd : fds.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
        if (fd.symLinkTarget() == target)
            return true;
    return false;
}

} // namespace sldtest
