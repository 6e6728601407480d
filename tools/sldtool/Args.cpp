/*
 * Sorts a command's arguments into option values, flags and positionals in one pass of the
 * constructor, throwing UsageError at the first it cannot place. The Require checks and the
 * accessors then work only on what that pass collected.
 */
#include "Args.h"

#include "Command.h"

namespace sldtool {

TArgs::TArgs(const QStringList& args, const QSet<QString>& valueOptions, const QSet<QString>& flags)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // "--opt=value" is "--opt value".
        if (const int eq = a.indexOf('='); a.startsWith("--") && eq > 2) {
            // For "--size=800x600" eq is 6, so the name is "--size" and the value "800x600";
            // "--=x" has eq 2 and ends as an unknown option.
            const QString name = a.left(eq);
            if (flags.contains(name))
                throw UsageError("option " + name.toStdString() + " takes no value");
            if (!valueOptions.contains(name))
                throw UsageError("unknown option " + name.toStdString());
            m_values[name] = a.mid(eq + 1);
            continue;
        }
        if (valueOptions.contains(a)) {
            if (i + 1 >= args.size())
                throw UsageError("option " + a.toStdString() + " needs a value");
            // The next argument is taken even when it looks like an option; a repeated option
            // keeps its last value.
            m_values[a] = args[++i];
        } else if (flags.contains(a)) {
            m_flags.insert(a);
        } else if (a.startsWith('-') && a.size() > 1) {
            throw UsageError("unknown option " + a.toStdString());
        } else {
            m_positional << a;
        }
    }
}

void TArgs::RequirePositional(int n, const char* what) const
{
    if (m_positional.size() != n)
        throw UsageError(std::string("expected ") + what);
}

void TArgs::RequireOption(const QString& option) const
{
    if (!m_values.contains(option))
        throw UsageError("missing option " + option.toStdString());
}

} // namespace sldtool
