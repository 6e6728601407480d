// sldtool extract: a manifest and one file per item, which pack turns back
// into the same records.
#include "Args.h"
#include "Command.h"
#include "Commands.h"
#include "Manifest.h"
#include "OutputFile.h"
#include "Presentation.h"
#include "Progress.h"
#include "SafeFiles.h"

#include "demo/DemoAVI.h"
#include "demo/DemoFrameDef.h"
#include "demo/DemoGraphic.h"
#include "demo/DemoText.h"
#include "platform/codepage/CodePage.h"
#include "platform/metafile/MetafilePicture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>

namespace sldtool {

using namespace sld;

namespace {

QString qs(const std::string& s) { return QString::fromStdU16String(FromAnsi(s)); }

QJsonObject frameJson(const TDemoFrameDef& def)
{
    return QJsonObject{{"type", "frame"},
                       {"name", qs(def.FName)},
                       {"rect", QJsonArray{def.FRect.Left, def.FRect.Top, def.FRect.Right, def.FRect.Bottom}},
                       {"font_size", def.FFontSize},
                       {"code_page", def.FCodePage},
                       {"units", UnitsToJson(def.FUnits)},
                       {"font_name", qs(def.FFontName)}};
}

// An item's file: its type in the manifest, the file's extension and its
// bytes, or for a clip the temporary file that holds them.
struct TItemFile {
    QString type;
    QString ext;
    QByteArray bytes;
    QString clipPath;
    bool utf8 = false;  // rich text that had to be written as UTF-8
};

TItemFile itemFile(TDemoComponent& item)
{
    TItemFile f;
    if (auto* rtf = dynamic_cast<TDemoRTFText*>(&item)) {
        f.type = "rtf";
        f.ext = ".rtf";
        // One byte per code unit where every unit fits one, as RTF files
        // are read back; otherwise UTF-8, marked as such.
        if (std::all_of(rtf->FText.begin(), rtf->FText.end(), [](char16_t u) { return u <= 0xFF; })) {
            for (char16_t u : rtf->FText)
                f.bytes.append(char(u));
        } else {
            f.bytes = QByteArray::fromStdString(ToAnsi(rtf->FText));
            f.utf8 = true;
        }
    } else if (auto* text = dynamic_cast<TDemoPlainText*>(&item)) {
        f.type = "text";
        f.ext = ".txt";
        f.bytes = QByteArray::fromStdString(ToAnsi(text->FText));
    } else if (auto* pic = dynamic_cast<TDemoGraphic*>(&item)) {
        const auto* meta = dynamic_cast<const TMetafilePicture*>(pic->FGraphic.get());
        f.type = meta ? "metafile" : "bitmap";
        f.ext = meta ? (meta->IsEmf() ? ".emf" : ".wmf") : ".bmp";
        f.bytes = pic->FGraphic->SaveToBytes();
    } else if (auto* clip = dynamic_cast<TDemoAVI*>(&item)) {
        f.type = "clip";
        f.ext = ".avi";
        if (clip->FFileName.empty())
            throw InputError("a clip item without its clip cannot be extracted");
        f.clipPath = QString::fromStdString(clip->FFileName);
    }
    return f;
}

// Writes the item's file into dir as stem.<ext> and returns its manifest entry.
QJsonObject itemJson(TDemoComponent& item, TTargetDir& dir, const QString& stem)
{
    QJsonObject o{{"flags", FlagsToJson(item.FFlags)}, {"frame", qs(item.FFrameName)}};
    const TItemFile f = itemFile(item);
    o["type"] = f.type;
    if (f.utf8)
        o["encoding"] = "utf8";
    const QString file = stem + f.ext;
    // Each clip has a file of its own, copied in pieces.
    if (!f.clipPath.isEmpty())
        dir.CopyFrom(file, f.clipPath);
    else
        dir.Write(file, f.bytes);
    o["file"] = file;
    return o;
}

// The most zeros extract writes in place of the missing bytes of a kept
// part that its record cut short. They are not in the file, so without a
// bound a few damaged bytes declaring a big part would have extract write
// gigabytes.
constexpr std::size_t kMaxKeptZeros = std::size_t(64) << 20;

// The kept parts as the record writes them back, zeros included, to a file
// of their own as they are, not through a hexadecimal copy in the manifest.
void writeKept(const TExtendedRecord& r, TTargetDir& dir, const QString& name, const QString& where)
{
    if (r.FKeptZeros > kMaxKeptZeros)
        throw InputError(where.toStdString() + ": its last kept part lacks " + std::to_string(r.FKeptZeros) +
                         " bytes, more than extract fills in with zeros (" + std::to_string(kMaxKeptZeros >> 20) +
                         " MB)");
    dir.Write(name, r.FKeptParts, r.FKeptZeros);
}

QJsonArray partJson(const TDemoFrame& frame, TTargetDir& dir, const QString& prefix)
{
    QJsonArray list;
    for (int i = 0; i < frame.Count(); ++i) {
        TExtendedRecord* r = frame.GetItem(i);
        const QString stem = QString("%1-%2").arg(prefix).arg(i, 2, 10, QChar('0'));
        QJsonObject o;
        if (auto* def = dynamic_cast<TDemoFrameDef*>(r))
            o = frameJson(*def);
        else if (auto* item = dynamic_cast<TDemoComponent*>(r))
            o = itemJson(*item, dir, stem);
        if (r->KeptSize() != 0) {
            writeKept(*r, dir, stem + ".parts", QString("%1 record %2").arg(prefix).arg(i));
            o["kept_parts_file"] = stem + ".parts";
        }
        list.append(o);
    }
    return list;
}

// The part and record an --item name picks: "common-NN" or "slideNNN-NN",
// as extract names the item's file.
std::pair<int, int> parseItem(const QString& name, const TDemoPayload& payload)
{
    static const QRegularExpression form("^(common|slide(\\d{1,9}))-(\\d{1,9})$");
    const QRegularExpressionMatch m = form.match(name);
    if (!m.hasMatch())
        throw UsageError("--item wants common-NN or slideNNN-NN (as extract names the files), not '" +
                         name.toStdString() + "'");
    const int part = m.captured(1) == "common" ? 0 : m.captured(2).toInt();
    if (part >= payload.PartCount())
        throw InputError("there is no slide " + std::to_string(part) + " (the show has " +
                         std::to_string(payload.SlideCount()) + ")");
    return {part, m.captured(3).toInt()};
}

// --item: that one item's file, to OUT or stdout.
int extractOne(const TDemoPayload& payload, const QString& name, const QString& outPath)
{
    const auto [part, record] = parseItem(name, payload);
    const auto frame = payload.LoadPart(part);
    if (record >= frame->Count())
        throw InputError(name.toStdString() + ": part " + std::to_string(part) + " has " +
                         std::to_string(frame->Count()) + " records");
    auto* item = dynamic_cast<TDemoComponent*>(frame->GetItem(record));
    if (!item)
        throw InputError(name.toStdString() + " is a frame definition, which has no file of its own");
    const TItemFile f = itemFile(*item);
    if (f.clipPath.isEmpty()) {
        WriteOutputFile(outPath, f.bytes, true);
        return ExitOk;
    }
    QFile clip(f.clipPath);
    if (!clip.open(QIODevice::ReadOnly))
        throw InputError("cannot read the clip of " + name.toStdString() + ": " + clip.errorString().toStdString());
    TOutputFile out(outPath, true);
    // In pieces: a clip can be large.
    while (!clip.atEnd()) {
        const QByteArray piece = clip.read(1 << 20);
        if (piece.isEmpty() || out.Device().write(piece) != piece.size())
            throw InputError("cannot write " + outPath.toStdString() + ": " + out.Device().errorString().toStdString());
    }
    out.Commit();
    return ExitOk;
}

int runExtract(const QStringList& argv, TToolIo&)
{
    const TArgs args(argv, {"--item", "-o"}, {});
    if (args.Has("--item")) {
        args.RequirePositional(1, "one FILE with --item");
        args.RequireOption("-o");
        TDemoPayload payload;
        OpenPresentation(payload, args.Positional()[0]);
        return extractOne(payload, args.Value("--item"), args.Value("-o"));
    }
    if (args.Has("-o"))
        throw UsageError("-o goes with --item; the whole show is extracted into DIR");
    args.RequirePositional(2, "FILE and DIR");
    TDemoPayload payload;
    OpenPresentation(payload, args.Positional()[0]);
    TTargetDir dir(args.Positional()[1]);

    QJsonObject manifest;
    TProgress progress("extracting", payload.PartCount());
    manifest["common"] = partJson(*payload.LoadPart(0), dir, "common");
    progress.Step("common part");
    QJsonArray slides;
    for (int i = 1; i < payload.PartCount(); ++i) {
        slides.append(QJsonObject{{"items", partJson(*payload.LoadPart(i), dir, QString("slide%1").arg(i, 3, 10, QChar('0')))}});
        progress.Step(QString("slide %1").arg(i));
    }
    manifest["slides"] = slides;
    dir.Write("manifest.json", QJsonDocument(manifest).toJson(QJsonDocument::Indented));
    return ExitOk;
}

} // namespace

TCommand ExtractCommand()
{
    return {"extract", "write a manifest and one file per item",
            "usage: sldtool extract FILE DIR\n"
            "       sldtool extract FILE --item NAME -o OUT|-\n"
            "\n"
            "Writes DIR/manifest.json and one file per item (.bmp, .wmf, .emf, .rtf,\n"
            ".txt, .avi), and a .parts file for a record's parts that no field takes;\n"
            "packing that manifest gives the same records. A symbolic link (or anything\n"
            "but a regular file) in DIR under a name to be written is refused, exit 1.\n"
            "  --item NAME  only the file of item NAME (common-00, slide001-02, ... as\n"
            "               DIR would name it), to OUT or with -o - to stdout\n",
            runExtract};
}

} // namespace sldtool
