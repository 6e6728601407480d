// sldtool info: every part decoded and shown.
#include "Args.h"
#include "Command.h"
#include "Commands.h"
#include "OutputFile.h"
#include "PartReads.h"
#include "Presentation.h"

#include "demo/DemoAVI.h"
#include "demo/DemoClasses.h"
#include "demo/DemoFrameDef.h"
#include "demo/DemoGraphic.h"
#include "demo/DemoText.h"
#include "Manifest.h"
#include "platform/metafile/MetafilePicture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace sldtool {

using namespace sld;

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// Builds the JSON for one record by trying the classes one after another. The casts do not exclude
// each other: a text, for example, gets the flags and frame of a component as well as its own
// text. A class with no branch here is still listed with its id, name and size.
QJsonObject describe(TExtendedRecord& r, const TRecordHeader& h)
{
    QJsonObject o;
    o["class_id"] = int(h.ClassId);
    o["class"] = ClassNameOf(h.ClassId);
    o["size"] = double(h.Size);
    if (auto* item = dynamic_cast<TDemoComponent*>(&r)) {
        // A double holds every 32-bit value exactly, while an int would show flags with the top
        // bit set as negative.
        o["flags"] = double(item->FFlags);
        o["frame"] = qs(item->FFrameName);
    }
    if (auto* text = dynamic_cast<TDemoPlainText*>(&r))
        o["text"] = QString::fromStdU16String(text->FText);
    if (auto* pic = dynamic_cast<TDemoGraphic*>(&r)) {
        // The class of the picture decides the format: whatever is not a metafile picture is
        // reported as bmp.
        const auto* meta = dynamic_cast<const TMetafilePicture*>(pic->FGraphic.get());
        o["format"] = meta ? (meta->IsEmf() ? "emf" : "wmf") : "bmp";
        o["width"] = pic->FGraphic->Width();
        o["height"] = pic->FGraphic->Height();
    }
    if (auto* clip = dynamic_cast<TDemoAVI*>(&r))
        o["clip_size"] = double(clip->ClipSize() < 0 ? 0 : clip->ClipSize());
    if (auto* def = dynamic_cast<TDemoFrameDef*>(&r)) {
        o["name"] = qs(def->FName);
        o["rect"] = QJsonArray{def->FRect.Left, def->FRect.Top, def->FRect.Right, def->FRect.Bottom};
        o["font_size"] = def->FFontSize;
        o["code_page"] = def->FCodePage;
        o["units"] = double(def->FUnits);
        o["font_name"] = qs(def->FFontName);
    }
    // As written back: the zeros standing for a cut-short part's missing
    // bytes count.
    if (r.KeptSize() != 0)
        o["kept_size"] = double(r.KeptSize());
    return o;
}

// One line per record for people.
QString line(const QJsonObject& o)
{
    // Numbers are printed through qint64, so a large size appears in full digits and not in
    // exponent form.
    QString s = "  " + o["class"].toString() + " (size " + QString::number(qint64(o["size"].toDouble())) + ")";
    // This list fixes the order people see, because QJsonObject keeps its keys sorted by name. A
    // key that describe did not set is passed over, so one list serves every class of record. A
    // new field needs its key here too, or it shows up in the JSON output alone.
    for (const char* key : {"flags", "frame", "format", "width", "height", "clip_size", "name", "font_size",
                            "code_page", "units", "font_name", "kept_size"}) {
        if (!o.contains(key))
            continue;
        const QJsonValue v = o[key];
        s += QString(" ") + key + "=" +
             (v.isString() ? "\"" + v.toString() + "\"" : QString::number(qint64(v.toDouble())));
    }
    if (o.contains("rect")) {
        const QJsonArray r = o["rect"].toArray();
        s += QString(" rect=[%1, %2, %3, %4]").arg(r[0].toInt()).arg(r[1].toInt()).arg(r[2].toInt()).arg(r[3].toInt());
    }
    if (o.contains("text")) {
        QString t = o["text"].toString();
        // Text of up to 60 units is shown whole; longer text is cut to 57 plus three dots, which
        // makes 60 again. The cut comes before the line breaks are escaped, so an escape is never
        // split, though escapes can make the printed text longer than 60.
        if (t.size() > 60)
            t = t.left(57) + "...";
        s += " text=\"" + t.replace('\n', "\\n").replace('\r', "\\r") + "\"";
    }
    return s;
}

// What info prints: the JSON document, or one line per part and record.
QString report(const TDemoPayload& payload, const QJsonArray& parts, bool json)
{
    if (json) {
        // The JSON form carries the records just as describe built them, including the full text
        // that the line form shortens.
        const QJsonObject root{{"payload_offset", double(payload.FPayloadOffset)},
                               {"payload_size", double(payload.FPayload.size())},
                               {"slide_count", payload.SlideCount()},
                               {"parts", parts}};
        return QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Indented));
    }
    QString text;
    QTextStream out(&text);
    out << "payload at offset " << payload.FPayloadOffset << ", " << qint64(payload.FPayload.size())
        << " bytes, " << payload.SlideCount() << " slides\n";
    for (const QJsonValue& pv : parts) {
        const QJsonObject p = pv.toObject();
        const int index = p["index"].toInt();
        // Part 0 is the common one, so the index of any other part is also its slide number,
        // counted from 1.
        out << (index == 0 ? QString("common part") : "slide " + QString::number(index))
            << " (part " << index << " at offset " << p["offset"].toInt() << "): "
            << p["records"].toArray().size() << " records\n";
        for (const QJsonValue& r : p["records"].toArray())
            out << line(r.toObject()) << "\n";
    }
    out.flush();
    return text;
}

// Gathers every part before it prints, so a part that cannot be decoded ends the command by
// exception and no half report is written.
int runInfo(const QStringList& argv, TToolIo& io)
{
    const TArgs args(argv, {"-o"}, {"--json"});
    args.RequirePositional(1, "one FILE");
    TDemoPayload payload;
    OpenPresentation(payload, args.Positional()[0]);

    // Every part is read, so info bounds its work as check does: a part at
    // an earlier one's offset has its records, and overlapping parts stop
    // at the budget.
    TPartReads reads(payload);
    // Holds the records of part i at index i. Each turn of the loop must add exactly one entry,
    // even for a repeated part, or the lookup by an earlier index would return another part's
    // records.
    std::vector<QJsonArray> read;
    for (int i = 0; i < payload.PartCount(); ++i) {
        QJsonArray records;
        // A result of zero or more is the index of an earlier part with the same stream. Its
        // records are reused without decoding and nothing is charged to the budget; this is tested
        // first, so a repeat is still shown when the budget is used up.
        if (const int same = reads.SameStreamAs(i); same >= 0) {
            records = read[std::size_t(same)];
        } else if (!reads.MayRead()) {
            throw InputError("part " + std::to_string(i) + " " + reads.NotRead());
        } else {
            // LoadPart fills the headers next to the items, and the loop below pairs them by
            // position: headers[k] describes item k.
            std::vector<TRecordHeader> headers;
            const auto frame = payload.LoadPart(i, &headers);
            // The work of a part is known only once it has been decoded, so it is charged
            // afterwards and counts against the parts that follow.
            reads.Spent(payload.LastInflateWork());
            for (int k = 0; k < frame->Count(); ++k)
                records.append(describe(*frame->GetItem(k), headers[std::size_t(k)]));
        }
        read.push_back(records);
    }
    QJsonArray parts;
    // A second pass gives each part its own index and offset, also where two parts share the same
    // records.
    for (int i = 0; i < payload.PartCount(); ++i) {
        const QJsonArray& records = read[std::size_t(i)];
        parts.append(QJsonObject{{"index", i}, {"offset", payload.FPartOffsets[std::size_t(i)]}, {"records", records}});
    }
    const QString text = report(payload, parts, args.Has("--json"));
    // A dash means standard output, the same as leaving the option out.
    if (args.Has("-o") && args.Value("-o") != "-")
        WriteOutputFile(args.Value("-o"), text.toUtf8(), true);
    else
        io.out << text;
    return ExitOk;
}

} // namespace

TCommand InfoCommand()
{
    return {"info", "decode every part and show its records",
            "usage: sldtool info FILE [--json] [-o OUT|-]\n"
            "\n"
            "FILE is a bare payload or an executable carrying one. Every part is\n"
            "decoded as the player decodes it; a damaged file exits with status 1.\n"
            "  --json   print {\"payload_offset\", \"payload_size\", \"slide_count\",\n"
            "           \"parts\": [{\"index\", \"offset\", \"records\": [...]}]}\n"
            "  -o OUT   write it to OUT (whole or not at all); - or none: stdout\n",
            runInfo};
}

} // namespace sldtool
