#pragma once
// Finds the installed font family that stands in for a font an RTF document
// names, through fontconfig's own substitution rules (Liberation Serif, Sans
// and Mono for Times New Roman, Arial and Courier New). Windows added script
// suffixes to font names ("Times New Roman CE", "Arial Cyr") that fontconfig
// does not know; they are cut off first. A name fontconfig has no rule for
// falls back to the generic family the document gives (\froman, \fswiss,
// \fmodern, ...) rather than to the system's default face; a decorative one
// (\fdecor) falls back to the sans-serif face that stands in for Arial.

#include <QString>

namespace sld {

enum class FontFamilyClass { Nil, Roman, Swiss, Modern, Script, Decor, Tech, Bidi };

// The family to ask Qt for; results are cached for the whole process.
QString ResolveFontFamily(const QString& rtfName, FontFamilyClass cls = FontFamilyClass::Nil);

} // namespace sld
