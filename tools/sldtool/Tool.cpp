/*
 * Runs the command named by the first argument and turns its outcome into an exit code. Version
 * and help requests are answered here, without running a command. Commands report failure by
 * throwing; the messages go to io.err, with one exit code for bad usage and another for every
 * other exception derived from std::exception.
 */
#include "Command.h"

#include "demo/DemoError.h"

namespace sldtool {

namespace {

void printCommandList(QTextStream& s)
{
    s << "usage: sldtool COMMAND [ARGS]   (sldtool COMMAND --help for one command)\n"
         "       sldtool --version\n\ncommands:\n";
    // Padding does not truncate: "sheet" gets four spaces, while a name of nine or more letters
    // would touch its summary.
    for (const TCommand& c : Commands())
        s << "  " << QString(c.name).leftJustified(9) << c.summary << "\n";
}

// Bad usage: what was wrong, and where the whole usage is.
int usageError(TToolIo& io, const QString& what, const QString& helpCommand)
{
    io.err << what << "\nTry '" << helpCommand << "' for more information.\n";
    return ExitUsage;
}

} // namespace

int RunTool(const QStringList& args, TToolIo& io)
{
    if (args.isEmpty())
        return usageError(io, "usage: sldtool COMMAND [ARGS]", "sldtool --help");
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
        // Help wins wherever it stands among the arguments, even as an option's value, and before
        // the command can complain about missing ones.
        if (rest.contains("--help") || rest.contains("-h")) {
            io.out << c.help;
            return ExitOk;
        }
        try {
            // Handlers are tried in order, so the specific ones must stay ahead of std::exception,
            // which would otherwise take their errors and lose the usage hint or the place of the
            // damage.
            return c.run(rest, io);
        } catch (const UsageError& e) {
            return usageError(io, QString("sldtool %1: %2").arg(c.name, e.what()),
                              QString("sldtool %1 --help").arg(c.name));
        } catch (const InputError& e) {
            io.err << "sldtool " << c.name << ": " << e.what() << "\n";
            return ExitBadInput;
        } catch (const sld::TNoPresentationError& e) {
            // Not damaged data: nothing of a presentation is there at all.
            io.err << "sldtool " << c.name << ": " << QString::fromStdString(e.Detail()) << "\n";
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
    return usageError(io, "sldtool: unknown command " + args[0], "sldtool --help");
}

} // namespace sldtool
