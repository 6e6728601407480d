// sldtool bundle: an existing presentation's payload behind our player.
#include "Args.h"
#include "Command.h"
#include "Commands.h"
#include "FileIo.h"

#include "demo/Payload.h"
#include "demo/PayloadWriter.h"

namespace sldtool {

namespace {

int runBundle(const QStringList& argv, TToolIo& io)
{
    const TArgs args(argv, {"-o", "--player"}, {});
    args.RequirePositional(1, "one SOURCE");
    args.RequireOption("-o");
    const std::vector<std::uint8_t> source = ToVector(ReadWholeFile(args.Positional()[0]));
    // The payload is checked as the player would check it, then copied as
    // it stands.
    sld::TDemoPayload payload;
    if (sld::TDemoPayload::HasPayloadHeader(source))
        payload.LoadBareBytes(source);
    else
        payload.LoadExecutableBytes(source);
    const QString playerPath = PlayerPath(args.Value("--player"), io.toolPath);
    const QByteArray player = ReadWholeFile(playerPath);
    std::vector<std::uint8_t> out;
    try {
        out = sld::AttachPayload(ToVector(player), payload.FPayload);
    } catch (const std::invalid_argument& e) {
        throw InputError(playerPath.toStdString() + ": " + e.what());
    }
    WriteWholeFile(args.Value("-o"), ToByteArray(out), true);
    return ExitOk;
}

} // namespace

TCommand BundleCommand()
{
    return {"bundle", "put a presentation's payload behind our player",
            "usage: sldtool bundle SOURCE -o OUT [--player EXE]\n"
            "\n"
            "SOURCE is a bare payload or any executable carrying one (the word at file\n"
            "offset 252 gives its offset). Its payload bytes are copied unchanged.\n"
            "  -o OUT          the executable to write\n"
            "  --player EXE    the player to use; default: sldplay beside sldtool\n",
            runBundle};
}

} // namespace sldtool
