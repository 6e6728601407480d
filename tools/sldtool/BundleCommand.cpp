// sldtool bundle: an existing presentation's payload behind our player.
#include "Args.h"
#include "Command.h"
#include "Commands.h"
#include "FileIo.h"

#include "demo/Payload.h"

namespace sldtool {

namespace {

int runBundle(const QStringList& argv, TToolIo& io)
{
    const TArgs args(argv, {"-o", "--player"}, {});
    args.RequirePositional(1, "one SOURCE");
    args.RequireOption("-o");
    std::vector<std::uint8_t> source = ToVector(ReadWholeFile(args.Positional()[0]));
    // The payload is checked as the player would check it, then copied as
    // it stands.
    sld::TDemoPayload payload;
    payload.LoadAnyBytes(std::move(source), args.Positional()[0].toStdString());
    WritePlayerWithPayload(PlayerPath(args.Value("--player"), io.toolPath), payload.FPayload, args.Value("-o"));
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
