// sldtool extract: a manifest and one file per item, which pack turns back
// into the same records.
#include "Args.h"
#include "Command.h"
#include "Commands.h"
#include "Manifest.h"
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

// Writes the item's file into dir as stem.<ext> and returns its manifest entry.
QJsonObject itemJson(TDemoComponent& item, TTargetDir& dir, const QString& stem)
{
    QJsonObject o{{"flags", FlagsToJson(item.FFlags)}, {"frame", qs(item.FFrameName)}};
    QString file;
    QByteArray bytes;
    if (auto* rtf = dynamic_cast<TDemoRTFText*>(&item)) {
        o["type"] = "rtf";
        file = stem + ".rtf";
        // One byte per code unit where every unit fits one, as RTF files
        // are read back; otherwise UTF-8, marked as such.
        if (std::all_of(rtf->FText.begin(), rtf->FText.end(), [](char16_t u) { return u <= 0xFF; })) {
            for (char16_t u : rtf->FText)
                bytes.append(char(u));
        } else {
            bytes = QByteArray::fromStdString(ToAnsi(rtf->FText));
            o["encoding"] = "utf8";
        }
    } else if (auto* text = dynamic_cast<TDemoPlainText*>(&item)) {
        o["type"] = "text";
        file = stem + ".txt";
        bytes = QByteArray::fromStdString(ToAnsi(text->FText));
    } else if (auto* pic = dynamic_cast<TDemoGraphic*>(&item)) {
        const auto* meta = dynamic_cast<const TMetafilePicture*>(pic->FGraphic.get());
        o["type"] = meta ? "metafile" : "bitmap";
        file = stem + (meta ? (meta->IsEmf() ? ".emf" : ".wmf") : ".bmp");
        bytes = pic->FGraphic->SaveToBytes();
    } else if (auto* clip = dynamic_cast<TDemoAVI*>(&item)) {
        o["type"] = "clip";
        if (clip->FFileName.empty())
            throw InputError("a clip item without its clip cannot be extracted");
        file = stem + ".avi";
        // Each clip has a file of its own, copied in pieces.
        dir.CopyFrom(file, QString::fromStdString(clip->FFileName));
        o["file"] = file;
        return o;
    }
    dir.Write(file, bytes);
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

int runExtract(const QStringList& argv, TToolIo& io)
{
    const TArgs args(argv, {}, {});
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
    (void)io;
    return ExitOk;
}

} // namespace

TCommand ExtractCommand()
{
    return {"extract", "write a manifest and one file per item",
            "usage: sldtool extract FILE DIR\n"
            "\n"
            "Writes DIR/manifest.json and one file per item (.bmp, .wmf, .emf, .rtf,\n"
            ".txt, .avi), and a .parts file for a record's parts that no field takes;\n"
            "packing that manifest gives the same records. A symbolic link (or anything\n"
            "but a regular file) in DIR under a name to be written is refused, exit 1.\n",
            runExtract};
}

} // namespace sldtool
