#pragma once
// A small command-line reader: positional arguments and named options, each
// option known in advance; anything else is a usage error.

#include <QMap>
#include <QSet>
#include <QStringList>

namespace sldtool {

class TArgs {
public:
    // valueOptions take the next argument ("-o OUT") or the text after "="
    // ("--size=800x600"); flags take none. "-" alone is a positional
    // argument, and an option's value ("-o -").
    TArgs(const QStringList& args, const QSet<QString>& valueOptions, const QSet<QString>& flags);

    const QStringList& Positional() const { return m_positional; }
    bool Has(const QString& option) const { return m_values.contains(option) || m_flags.contains(option); }
    QString Value(const QString& option) const { return m_values.value(option); }
    // Throws UsageError unless exactly n positional arguments were given.
    void RequirePositional(int n, const char* what) const;
    void RequireOption(const QString& option) const;

private:
    QStringList m_positional;
    QMap<QString, QString> m_values;
    QSet<QString> m_flags;
};

} // namespace sldtool
