#pragma once
// One sldtool command: its name, a line for the command list, its help text
// and what it does. Each command lives in a file of its own and is listed
// in Commands.cpp.

#include <QStringList>
#include <QTextStream>

#include <stdexcept>
#include <string>
#include <vector>

namespace sldtool {

// Exit statuses.
constexpr int ExitOk = 0;
constexpr int ExitBadInput = 1;
constexpr int ExitUsage = 2;

// Bad usage: unknown option, missing argument (exit 2).
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Bad input: a file that cannot be read, a manifest or presentation that is
// wrong (exit 1). The message is printed as it stands.
class InputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TToolIo {
    QTextStream& out;
    QTextStream& err;
    QString toolPath;  // this program's own file, for the default player
};

struct TCommand {
    const char* name;
    const char* summary;
    const char* help;  // usage and options, printed by --help
    int (*run)(const QStringList& args, TToolIo& io);
};

const std::vector<TCommand>& Commands();

// Runs sldtool with its arguments (without the program name).
int RunTool(const QStringList& args, TToolIo& io);

// The whole process after main(): the application object, then RunTool
// on stdout and stderr. Returns the exit status.
int ToolMain(int argc, char** argv);

} // namespace sldtool
