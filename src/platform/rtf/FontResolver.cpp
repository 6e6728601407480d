/*
 * Maps a document's font name to an installed family. The name, less its script suffix, goes to
 * fontconfig first; if the answer shows that the name is unknown, a generic family chosen by class
 * is asked for instead. Because fontconfig offers some face even for names it has never heard of,
 * an unknown name is told by its getting the same answer as a nonsense family. Results stay cached
 * for the process.
 */
#include "platform/rtf/FontResolver.h"

#include <fontconfig/fontconfig.h>

#include <QHash>
#include <QStringList>

namespace sld {
namespace {

// What fontconfig answers for a family it has no rule and no face for.
QString MatchFamily(const QString& name)
{
    FcPattern* pat = FcPatternCreate();
    const QByteArray utf8 = name.toUtf8();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(utf8.constData()));
    // Both substitutions must come before FcFontMatch: the first applies the configured alias
    // rules, the second fills in what the pattern leaves open.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pat, &result);
    QString family;
    FcChar8* s = nullptr;
    // The string belongs to match, so it is copied before match is destroyed.
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &s) == FcResultMatch)
        family = QString::fromUtf8(reinterpret_cast<const char*>(s));
    if (match)
        FcPatternDestroy(match);
    FcPatternDestroy(pat);
    return family;
}

QString StripScriptSuffix(QString name)
{
    static const QStringList suffixes = {" CE", " Cyr", " Greek", " Tur", " Baltic",
                                         " (Hebrew)", " (Arabic)", " (Vietnamese)"};
    name = name.trimmed();
    for (const QString& s : suffixes)
        if (name.endsWith(s, Qt::CaseInsensitive))
            return name.left(name.size() - s.size()).trimmed();
    return name;
}

const char* GenericOf(FontFamilyClass cls)
{
    switch (cls) {
    case FontFamilyClass::Roman: return "serif";
    case FontFamilyClass::Swiss: return "sans-serif";
    case FontFamilyClass::Modern: return "monospace";
    case FontFamilyClass::Script: return "cursive";
    // fontconfig's "fantasy" is a dingbat face here, which draws letters as
    // pictures; Windows' font mapper gives a decorative face it lacks the
    // plain sans-serif face of a document, and so does this.
    case FontFamilyClass::Decor: return "Arial";
    default: return nullptr;
    }
}

} // namespace

QString ResolveFontFamily(const QString& rtfName, FontFamilyClass cls)
{
    static QHash<QString, QString> cache;
    static const QString fallback = MatchFamily(QStringLiteral("sld-no-such-font-family"));
    // The class is part of the key because one unknown name can resolve to serif as Roman and to
    // sans-serif as Swiss.
    const QString key = rtfName + QChar(u'\x1f') + QString::number(int(cls));
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;

    const QString name = StripScriptSuffix(rtfName);
    QString family = name.isEmpty() ? QString() : MatchFamily(name);
    // A name that is itself the default face also gets the fallback answer; the comparison keeps
    // it as known.
    const bool unknown = family.isEmpty()
        || (family == fallback && family.compare(name, Qt::CaseInsensitive) != 0);
    if (unknown) {
        // Nil, Tech and Bidi have no generic, so they keep the default face already matched.
        if (const char* generic = GenericOf(cls))
            family = MatchFamily(QString::fromLatin1(generic));
        else if (family.isEmpty())
            family = fallback;
    }
    cache.insert(key, family);
    return family;
}

} // namespace sld
