/*
 * Turns a JSON manifest into the records of a presentation: one frame shared by the show and one
 * for each slide. ReadManifest walks the document from the top and hands each object to a reader
 * that builds one record. Two things travel down with every call: the rule for which files may be
 * read, and the place in the manifest, such as "slides[2].items[0]", for messages. The first
 * broken rule ends the reading with an InputError, so a caller never gets half a presentation.
 * Flag and unit bits can also be turned back into names for JSON.
 */
#include "Manifest.h"

#include "Command.h"
#include "SafeFiles.h"

#include "demo/DemoAVI.h"
#include "demo/DemoFrameDef.h"
#include "demo/DemoGraphic.h"
#include "demo/DemoText.h"
#include "platform/codepage/CodePage.h"
#include "platform/metafile/PlaceableWmf.h"
#include "platform/picture/BitmapPicture.h"

#include <QDir>
#include <QFileInfo>

namespace sldtool {

using namespace sld;

namespace {

// One bit under two spellings. Reading accepts either; writing uses the short one.
struct TName {
    const char* name;
    const char* longName;
    std::uint32_t bit;
};

const TName kFlagNames[] = {
    {"align_left", "dfAlignLeft", dfAlignLeft},
    {"align_right", "dfAlignRight", dfAlignRight},
    {"align_top", "dfAlignTop", dfAlignTop},
    {"align_bottom", "dfAlignBottom", dfAlignBottom},
    {"title_background", "dfTitleBackground", dfTitleBackground},
    {"tile_horz", "dfTileHorz", dfTileHorz},
    {"tile_vert", "dfTileVert", dfTileVert},
    {"auto_play", "dfAutoPlay", dfAutoPlay},
};

const TName kUnitNames[] = {
    {"horz_pixels", "fuHorzPixels", fuHorzPixels},
    {"horz_reference", "fuHorzReference", fuHorzReference},
    {"vert_pixels", "fuVertPixels", fuVertPixels},
    {"vert_reference", "fuVertReference", fuVertReference},
};

// Being noreturn, this can end a branch of a reader that would otherwise have to return a value.
[[noreturn]] void bad(const QString& where, const QString& what)
{
    throw InputError(("manifest " + where + ": " + what).toStdString());
}

// Accepts one name or number, or an array of them whose bits are combined. An empty array gives 0,
// and an array inside the array is refused because the entries go through the same single-value
// test. Numbers make it possible to set bits that have no name in the table.
std::uint32_t parseBits(const QJsonValue& v, const QString& where, std::span<const TName> names)
{
    const auto one = [&](const QJsonValue& x) -> std::uint32_t {
        if (x.isDouble()) {
            const double d = x.toDouble();
            // The range is tested before the cast, since converting a double outside the range of
            // the target type is undefined. Casting and comparing then catches fractions: 1.5
            // becomes 1 and no longer matches.
            if (d < 0 || d > 4294967295.0 || d != double(std::uint32_t(d)))
                bad(where, "not a 32-bit unsigned number: " + QString::number(d));
            return std::uint32_t(d);
        }
        if (x.isString()) {
            for (const TName& n : names)
                if (x.toString() == n.name || x.toString() == n.longName)
                    return n.bit;
            bad(where, "unknown name \"" + x.toString() + "\"");
        }
        bad(where, "expected a name or a number");
    };
    if (v.isArray()) {
        std::uint32_t bits = 0;
        for (const QJsonValue& x : v.toArray())
            bits |= one(x);
        return bits;
    }
    return one(v);
}

// The reverse of parseBits. Each named bit is removed once its name is listed, and whatever is
// left goes in as one number, so reading the array gives the same value again. This holds as long
// as each table entry is a single bit. The names follow the order of the table, and a value of 0
// gives an empty array.
QJsonValue bitsToJson(std::uint32_t bits, std::span<const TName> names)
{
    QJsonArray a;
    for (const TName& n : names)
        if (bits & n.bit) {
            a.append(n.name);
            bits &= ~n.bit;
        }
    if (bits)
        a.append(double(bits));
    return a;
}

std::int32_t int32Of(const QJsonValue& v, const QString& where)
{
    const double d = v.toDouble(0.5);
    if (!v.isDouble() || d != double(std::int32_t(d)))
        bad(where, "expected a 32-bit integer");
    return std::int32_t(d);
}

QString stringOf(const QJsonValue& v, const QString& where)
{
    if (!v.isString())
        bad(where, "expected a string");
    return v.toString();
}

// Names are stored in the records as byte strings, so the JSON text goes through UTF-16 and is
// then converted.
std::string ansiOf(const QJsonValue& v, const QString& where)
{
    return ToAnsi(stringOf(v, where).toStdU16String());
}

// Without this a misspelt key would be ignored and its field would quietly keep the default. A key
// added to a reader must also be added to the list it passes here.
void checkKeys(const QJsonObject& o, const QString& where, const QStringList& allowed)
{
    for (auto it = o.begin(); it != o.end(); ++it)
        if (!allowed.contains(it.key()))
            bad(where, "unknown key \"" + it.key() + "\"");
}

// The file that `key` names, read under the rule (regular files, inside the
// manifest's folder unless --allow-outside).
QByteArray fileOf(const QJsonObject& o, const TInputRule& rule, const QString& where, QString* path = nullptr,
                  const char* key = "file", std::int64_t maxBytes = kMaxEmbeddedFile)
{
    if (!o.contains(key))
        bad(where, QString("needs a \"%1\"").arg(key));
    // An absolute path in the manifest passes through absoluteFilePath unchanged, so joining it to
    // the folder does not confine it; ReadInputFile applies the rule.
    const QString p = QDir(rule.folder).absoluteFilePath(stringOf(o[key], where + "." + key));
    if (path)
        *path = p;
    // Thrown again with the place in the manifest in front, so the message tells which entry named
    // the file.
    try {
        return ReadInputFile(p, rule, maxBytes);
    } catch (const InputError& e) {
        bad(where, QString::fromStdString(e.what()));
    }
}

// Parts no field takes: a file of them as extract writes it, or hexadecimal.
void readKept(TExtendedRecord& r, const QJsonObject& o, const TInputRule& rule, const QString& where)
{
    if (o.contains("kept_parts_file")) {
        if (o.contains("kept_parts"))
            bad(where, "needs either \"kept_parts\" or \"kept_parts_file\", not both");
        const QByteArray raw = fileOf(o, rule, where, nullptr, "kept_parts_file");
        r.FKeptParts.assign(raw.begin(), raw.end());
        return;
    }
    if (!o.contains("kept_parts"))
        return;
    const QByteArray hex = stringOf(o["kept_parts"], where + ".kept_parts").toLatin1();
    const QByteArray raw = QByteArray::fromHex(hex);
    // fromHex skips characters that are not hexadecimal digits and reports nothing, so the result
    // is turned back and compared. This also catches an odd number of digits: "abc" comes back as
    // "0abc". Capital digits are accepted, spaces are not.
    if (raw.toHex() != hex.toLower())
        bad(where, "kept_parts is not hexadecimal");
    r.FKeptParts.assign(raw.begin(), raw.end());
}

std::unique_ptr<TExtendedRecord> readFrame(const QJsonObject& o, const TInputRule& rule, const QString& where)
{
    checkKeys(o, where,
              {"type", "name", "rect", "font_size", "code_page", "units", "font_name", "kept_parts", "kept_parts_file"});
    // A key left out keeps the value the new record starts with, so every field is optional.
    auto def = std::make_unique<TDemoFrameDef>();
    if (o.contains("name"))
        def->FName = ansiOf(o["name"], where + ".name");
    if (o.contains("rect")) {
        // toArray gives an empty array for any other kind of value, so it can be called before the
        // type is tested.
        const QJsonArray r = o["rect"].toArray();
        if (!o["rect"].isArray() || r.size() != 4)
            bad(where + ".rect", "expected [left, top, right, bottom]");
        def->FRect = {int32Of(r[0], where + ".rect"), int32Of(r[1], where + ".rect"),
                      int32Of(r[2], where + ".rect"), int32Of(r[3], where + ".rect")};
    }
    if (o.contains("font_size"))
        def->FFontSize = int32Of(o["font_size"], where + ".font_size");
    if (o.contains("code_page"))
        def->FCodePage = int32Of(o["code_page"], where + ".code_page");
    if (o.contains("units"))
        def->FUnits = parseBits(o["units"], where + ".units", kUnitNames);
    if (o.contains("font_name"))
        def->FFontName = ansiOf(o["font_name"], where + ".font_name");
    readKept(*def, o, rule, where);
    return def;
}

// A metafile as the player stores it: a bare Windows metafile gets the
// placeable header that gives it a size; anything else is kept as it is.
QByteArray AsStoredMetafile(const QByteArray& bytes)
{
    // A view into bytes, not a copy, so it is valid only while that array lives.
    const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                             std::size_t(bytes.size()));
    if (!IsBareWmf(data))
        return bytes;
    const std::string placeable = WithPlaceableHeader(data);
    return QByteArray(placeable.data(), qsizetype(placeable.size()));
}

// Builds one record from one object. Frame definitions branch off first because they allow other
// keys; the remaining types share flags, frame name and kept parts, which are set at the end once
// the branch for the type has made the item.
std::unique_ptr<TExtendedRecord> readItem(const QJsonObject& o, const TInputRule& rule, const QString& where)
{
    // A missing type is not tested here: it matches no branch and ends in the unknown type error
    // below.
    const QString type = o["type"].toString();
    if (type == "frame")
        return readFrame(o, rule, where);
    checkKeys(o, where, {"type", "flags", "frame", "file", "text", "encoding", "kept_parts", "kept_parts_file"});
    std::unique_ptr<TDemoComponent> item;
    if (type == "text" || type == "rtf") {
        // Both arms have to convert to one pointer type, so RTF is handled through the plain text
        // class from here on.
        auto text = type == "text" ? std::make_unique<TDemoPlainText>() : std::make_unique<TDemoRTFText>();
        // The two are equal when both keys are present or both are missing, so exactly one has to
        // be given.
        if (o.contains("text") == o.contains("file"))
            bad(where, "needs either \"text\" or \"file\"");
        if (o.contains("text")) {
            text->FText = stringOf(o["text"], where + ".text").toStdU16String();
        } else {
            // A text holds at most MaxStringUnits code units, and UTF-8 needs
            // at most three bytes for one.
            const QByteArray bytes = fileOf(o, rule, where, nullptr, "file", std::int64_t(3 * MaxStringUnits));
            // Plain text files are UTF-8; an RTF file is one code unit per byte.
            const QString enc = o.contains("encoding") ? stringOf(o["encoding"], where + ".encoding")
                                                       : (type == "text" ? "utf8" : "bytes");
            if (enc == "utf8") {
                text->FText = FromAnsi(std::string_view(bytes.constData(), std::size_t(bytes.size())));
            } else if (enc == "bytes") {
                // Each byte becomes the code unit of the same value. The cast through unsigned
                // char matters from 0x80 up: where char is signed, 0xE9 would otherwise become
                // 0xFFE9 instead of 0x00E9.
                text->FText.assign(std::size_t(bytes.size()), u'\0');
                for (qsizetype i = 0; i < bytes.size(); ++i)
                    text->FText[std::size_t(i)] = char16_t(static_cast<unsigned char>(bytes[i]));
            } else {
                bad(where + ".encoding", "expected \"utf8\" or \"bytes\"");
            }
        }
        // The limit on the file's bytes is not enough: a file of 3 * MaxStringUnits ASCII
        // characters passes it but decodes to three times the units allowed. Text given directly
        // in the manifest is measured only here.
        if (text->FText.size() > MaxStringUnits)
            bad(where, "text longer than " + QString::number(MaxStringUnits) + " code units");
        item = std::move(text);
    } else if (type == "bitmap" || type == "metafile") {
        std::unique_ptr<TDemoGraphic> graphic;
        if (type == "bitmap")
            graphic = std::make_unique<TDemoBitmap>();
        else
            graphic = std::make_unique<TDemoMetafile>();
        const QByteArray bytes = fileOf(o, rule, where);
        try {
            // The conversion stands inside the try as well, so a PictureError from it is reported
            // with its place in the manifest, just like one from loading.
            graphic->FGraphic->LoadFromBytes(type == "bitmap" ? ConvertToBmp(bytes) : AsStoredMetafile(bytes));
        } catch (const PictureError& e) {
            bad(where, QString::fromStdString(e.what()));
        }
        item = std::move(graphic);
    } else if (type == "clip") {
        auto clip = std::make_unique<TDemoAVI>();
        // The clip keeps the path and not the bytes read here, which serve only for the check. The
        // file therefore has to stay in place until the item is saved.
        QString path;
        const QByteArray bytes = fileOf(o, rule, where, &path);
        // A RIFF file starts with its tag, four bytes of size and the form type, so 12 bytes are
        // the least that can hold both tags.
        if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "AVI ")
            bad(where, "not an AVI file (RIFF form AVI)");
        // Saving the item copies this file into the record.
        clip->FFileName = path.toStdString();
        item = std::move(clip);
    } else {
        bad(where, "unknown type \"" + type + "\" (text, rtf, bitmap, metafile, clip, frame)");
    }
    // Each branch above either set item or left through bad(), so it is never null here.
    if (o.contains("flags"))
        item->FFlags = parseBits(o["flags"], where + ".flags", kFlagNames);
    if (o.contains("frame"))
        item->FFrameName = ansiOf(o["frame"], where + ".frame");
    readKept(*item, o, rule, where);
    return item;
}

// Each entry of an optional list of objects, read by readEntry(object, where).
template <typename ReadEntry>
void readList(TDemoFrame& frame, const QJsonValue& list, const QString& where, ReadEntry readEntry)
{
    // A missing key arrives as undefined and counts as an empty list. An explicit null is a
    // different value and is refused by the next test.
    if (list.isUndefined())
        return;
    if (!list.isArray())
        bad(where, "expected a list");
    const QJsonArray a = list.toArray();
    for (qsizetype i = 0; i < a.size(); ++i) {
        // Counts from 0, so the fourth entry of "common" is reported as "common[3]".
        const QString at = where + "[" + QString::number(i) + "]";
        if (!a[i].isObject())
            bad(at, "expected an object");
        frame.Add(readEntry(a[i].toObject(), at));
    }
}

void readItems(TDemoFrame& frame, const QJsonValue& list, const TInputRule& rule, const QString& where)
{
    readList(frame, list, where, [&](const QJsonObject& o, const QString& at) { return readItem(o, rule, at); });
}

} // namespace

QJsonValue FlagsToJson(std::uint32_t flags) { return bitsToJson(flags, kFlagNames); }
QJsonValue UnitsToJson(std::uint32_t units) { return bitsToJson(units, kUnitNames); }

// Builds the common part first, and the order of the steps is the order of its records: title,
// background, frame definitions, then the items under "common". All of these may be left out; only
// "slides" is required and must not be empty.
TPresentation ReadManifest(const QJsonObject& m, const TInputRule& rule)
{
    checkKeys(m, "", {"title", "background", "frames", "common", "slides"});
    TPresentation p;
    p.common = std::make_unique<TDemoFrame>();
    if (m.contains("title")) {
        auto title = std::make_unique<TDemoPlainText>();
        // A title given this way is an ordinary text item with fixed flags; other flags need a
        // text item under "common".
        title->FFlags = dfAlignLeft | dfTitleBackground;
        title->FText = stringOf(m["title"], "title").toStdU16String();
        p.common->Add(std::move(title));
    }
    if (m.contains("background")) {
        // The background is rewritten as a bitmap item, so it gets the same file rule, conversion
        // and messages as any other. The flag goes in as a number, which parseBits accepts as
        // readily as a name.
        QJsonObject o{{"type", "bitmap"}, {"file", m["background"]}, {"flags", double(dfTitleBackground)}};
        p.common->Add(readItem(o, rule, "background"));
    }
    readList(*p.common, m["frames"], "frames",
             [&](const QJsonObject& o, const QString& at) { return readFrame(o, rule, at); });
    readItems(*p.common, m["common"], rule, "common");
    if (!m["slides"].isArray() || m["slides"].toArray().isEmpty())
        bad("slides", "expected a list of at least one slide");
    const QJsonArray slides = m["slides"].toArray();
    for (qsizetype i = 0; i < slides.size(); ++i) {
        const QString at = "slides[" + QString::number(i) + "]";
        auto frame = std::make_unique<TDemoFrame>();
        // A slide is either a bare list of items or an object holding one. An object without
        // "items" gives an empty slide, because readList takes a missing list as no entries.
        if (slides[i].isArray()) {
            readItems(*frame, slides[i], rule, at);
        } else if (slides[i].isObject()) {
            checkKeys(slides[i].toObject(), at, {"items"});
            readItems(*frame, slides[i].toObject()["items"], rule, at + ".items");
        } else {
            bad(at, "expected {\"items\": [...]}");
        }
        // Slides are added in manifest order, so the place named in a message is also the index in
        // p.slides.
        p.slides.push_back(std::move(frame));
    }
    return p;
}

} // namespace sldtool
