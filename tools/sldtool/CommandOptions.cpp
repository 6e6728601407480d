/*
 * Turns option text into checked values and supplies the default size. SurfaceSizeOption hands a
 * given --size to ParseSizeOption, which sends each side through ParseNumberOption, so bad text
 * and values out of range end in the same UsageError.
 */
#include "CommandOptions.h"

#include "Args.h"
#include "Command.h"

#include "text/WideFormat.h"

#include <QGuiApplication>
#include <QStringList>

namespace sldtool {

int ParseNumberOption(const QString& text, int lo, int hi, const char* option)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    // ok is false for empty text, trailing letters and numbers too big for an int.
    if (!ok || v < lo || v > hi)
        throw UsageError(std::string(option) + " wants a number from " + std::to_string(lo) + " to " +
                         std::to_string(hi));
    return v;
}

QSize ParseSizeOption(const QString& text, const char* option)
{
    const QStringList wh = text.split('x');
    // "800x" still splits in two; its empty second half is refused by ParseNumberOption.
    if (wh.size() != 2)
        throw UsageError(std::string(option) + " wants WxH");
    return QSize(ParseNumberOption(wh[0], 1, kMaxSurfaceSide, option),
                 ParseNumberOption(wh[1], 1, kMaxSurfaceSide, option));
}

QSize SurfaceSizeOption(const TArgs& args)
{
    return args.Has("--size") ? ParseSizeOption(args.Value("--size")) : QSize(1024, 768);
}

void RequireGraphicalApplication(const char* work)
{
    // The cast gives null for a missing application object as well as for a non-graphical one.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        throw InputError(std::string(work) + " needs the graphical application object");
}

QString ProgressText(int k, int n)
{
    const TVarRec args[] = {std::int32_t(k), std::int32_t(n)};
    return QString::fromStdU16String(WideFmtLoadStr(11, args));
}

} // namespace sldtool
