#include "Command.h"

#include "demo/DemoError.h"

namespace sldtool {

namespace {

void printCommandList(QTextStream& s)
{
    s << "usage: sldtool COMMAND [ARGS]   (sldtool COMMAND --help for one command)\n"
         "       sldtool --version\n\ncommands:\n";
    for (const TCommand& c : Commands())
        s << "  " << QString(c.name).leftJustified(9) << c.summary << "\n";
}

} // namespace

int RunTool(const QStringList& args, TToolIo& io)
{
    if (args.isEmpty()) {
        printCommandList(io.err);
        return ExitUsage;
    }
    if (args[0] == "--version") {
        io.out << "sldtool " << SLD_VERSION << "\n";
        return ExitOk;
    }
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        printCommandList(io.out);
        return ExitOk;
    }
    for (const TCommand& c : Commands()) {
        if (args[0] != c.name)
            continue;
        const QStringList rest = args.mid(1);
        if (rest.contains("--help") || rest.contains("-h")) {
            io.out << c.help;
            return ExitOk;
        }
        try {
            return c.run(rest, io);
        } catch (const UsageError& e) {
            io.err << "sldtool " << c.name << ": " << e.what() << "\n\n" << c.help;
            return ExitUsage;
        } catch (const InputError& e) {
            io.err << "sldtool " << c.name << ": " << e.what() << "\n";
            return ExitBadInput;
        } catch (const sld::TDemoDataError& e) {
            io.err << "sldtool " << c.name << ": " << e.what() << "\n" << QString::fromStdString(e.Where())
                   << "\n";
            return ExitBadInput;
        } catch (const std::exception& e) {
            io.err << "sldtool " << c.name << ": " << e.what() << "\n";
            return ExitBadInput;
        }
    }
    io.err << "sldtool: unknown command " << args[0] << "\n\n";
    printCommandList(io.err);
    return ExitUsage;
}

} // namespace sldtool
