// sldtool pack: a presentation from a manifest.
#include "Args.h"
#include "Command.h"
#include "Commands.h"
#include "FileIo.h"
#include "Manifest.h"
#include "Progress.h"
#include "SafeFiles.h"

#include "demo/PayloadWriter.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>

namespace sldtool {

namespace {

// Everything that can be refused in the arguments or the manifest is refused before the output is
// named to a writing function. The order is: options, JSON, records in memory, encoded parts,
// payload, file. An error up to the payload therefore leaves an existing output as it was.
int runPack(const QStringList& argv, TToolIo& io)
{
    const TArgs args(argv, {"-o", "--player"}, {"--allow-outside"});
    args.RequirePositional(1, "one MANIFEST.json");
    args.RequireOption("-o");
    const QString manifestPath = args.Positional()[0];
    QJsonParseError perr;
    // The manifest itself is under no folder rule; it only has to be a regular file.
    const QJsonDocument doc = QJsonDocument::fromJson(ReadRegularFile(manifestPath), &perr);
    if (perr.error != QJsonParseError::NoError)
        throw InputError(manifestPath.toStdString() + ": JSON error at offset " +
                         std::to_string(perr.offset) + ": " + perr.errorString().toStdString());
    // An array at the top level is valid JSON too, so [] gets past the parser and is stopped here.
    if (!doc.isObject())
        throw InputError(manifestPath.toStdString() + ": the manifest must be a JSON object");
    // The folder is made absolute but its links are not resolved here; that happens when a named
    // file is read. For a manifest that is itself a link, it is the folder holding the link.
    const TPresentation pres =
        ReadManifest(doc.object(), {QFileInfo(manifestPath).absolutePath(), args.Has("--allow-outside")});

    sld::TPayloadWriter writer;
    {
        // One step for the common part and one per slide: three slides make four steps. The block
        // ends the bar's life, which wipes it before the note below can be printed.
        TProgress progress("packing", int(pres.slides.size()) + 1);
        // The common part has to go in first, as part 0, with the slides after it in manifest
        // order.
        writer.AddPart(sld::EncodePart(*pres.common));
        progress.Step("common part");
        for (const auto& slide : pres.slides) {
            writer.AddPart(sld::EncodePart(*slide));
            // The common part is counted too, so after the first slide PartCount() is 2 and the
            // label reads "slide 1".
            progress.Step(QString("slide %1").arg(writer.PartCount() - 1));
        }
    }
    const std::vector<std::uint8_t> payload = writer.Build();

    if (args.Has("--player"))
        WritePlayerWithPayload(args.Value("--player"), payload, args.Value("-o"));
    else
        WriteWholeFile(args.Value("-o"), ToByteArray(payload));
    // A bare payload plays with "sldplay FILE" only; its name should say so.
    const QString out = args.Value("-o");
    // Only advice: it goes to the error stream and the exit status stays ExitOk. SHOW.SLD passes,
    // as case is ignored; show.v2.bin gets the suggestion show.v2.sld, since only the last suffix
    // is dropped.
    if (!args.Has("--player") && !out.endsWith(".sld", Qt::CaseInsensitive))
        io.err << "sldtool pack: note: " << out << " is a bare payload (no --player); name it "
               << QFileInfo(out).completeBaseName() << ".sld, or give --player EXE for a show that runs on its own\n";
    return ExitOk;
}

} // namespace

TCommand PackCommand()
{
    return {"pack", "build a presentation from a manifest",
            "usage: sldtool pack MANIFEST.json -o OUT.sld [--allow-outside]\n"
            "       sldtool pack MANIFEST.json -o SHOW --player EXE [--allow-outside]\n"
            "\n"
            "Builds the presentation the manifest describes (see README.md): the common\n"
            "part and one zlib stream (level 9) per slide. The files the manifest names\n"
            "must be regular files (no FIFO, no device) of at most 2147418111 bytes, and\n"
            "lie inside the manifest's folder once links are resolved; anything else is\n"
            "refused with the reason, exit 1.\n"
            "  -o OUT           the file to write\n"
            "  --player EXE     write EXE with the payload appended and its offset in the\n"
            "                   word at file offset 252; without it, the bare payload,\n"
            "                   named *.sld, which sldplay FILE plays\n"
            "  --allow-outside  also read files outside the manifest's folder (only for\n"
            "                   a manifest you wrote yourself)\n",
            runPack};
}

} // namespace sldtool
