/*
 * Reads RTF bytes into a text document in one pass, or takes them as plain text when they lack the
 * RTF signature. The main loop splits the input into braces, control words and text, and a stack
 * of group states says what formatting holds and where content goes. Text gathers first as
 * undecoded bytes, then as Unicode, and is written when its format changes or something else must
 * follow it. Table cells are written into a separate document, which is turned into a real table
 * once text outside the table arrives. Pictures are returned in a list, and the text holds an
 * object character with the index of each.
 */
#include "platform/rtf/RtfReader.h"

#include "platform/io/ByteReader.h"
#include "platform/picture/Graphic.h"
#include "platform/codepage/DoubleByte.h"
#include "platform/codepage/SymbolFonts.h"
#include "platform/rtf/CodePageDecoder.h"
#include "platform/rtf/FontResolver.h"
#include "platform/rtf/RtfPicture.h"
#include "platform/rtf/RtfTable.h"

#include <QColor>
#include <QPoint>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>

#include <algorithm>
#include <cstring>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sld {
namespace {

// Measures beyond these are damage, not layout; clamping them keeps the
// layout engine's work sensible.
constexpr int kMaxTwips = 31680;       // 22 inches
// In twips this is 32760, as a half-point is ten twips.
constexpr int kMaxHalfPoints = 3276;   // the rich-edit control's largest size
constexpr int kMaxTabStops = 64;
constexpr int kMaxUnicodeSkip = 16;

// Takes a 64-bit value so that callers can pass products, such as five times a parameter, without
// overflowing before the limit is applied.
int Clamp(long long v, int lo, int hi)
{
    return static_cast<int>(std::clamp<long long>(v, lo, hi));
}

// The destination is part of the group state: a control word sets it, inner groups inherit it, and
// the closing brace brings back the one outside.
enum class Dest {
    Text,        // content goes into the document
    Skip,        // content is read and dropped
    FontTable,
    ColorTable,
    Picture,
    NestedRow,   // a nested row's properties: dropped, but the row ends there
};

// The defaults are what \plain restores; 24 half-points are 12 points. Equality decides whether
// new text may join the text already waiting, so anything that changes how characters look has to
// be a field here, or runs with different looks would merge.
struct CharState {
    int font = -1;          // -1: the document's default font (\deff)
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    QTextCharFormat::UnderlineStyle underline = QTextCharFormat::NoUnderline;
    bool strike = false;
    int foreground = 0;     // colour table index; 0 is the automatic colour
    int background = 0;
    int valign = 0;         // 0 normal, 1 superscript, 2 subscript
    int up = 0;             // half-points
    bool caps = false;
    bool smallCaps = false;
    bool hidden = false;
    int spacing = 0;        // twips between characters (\expnd, \expndtw)
    int scaleX = 100;       // per cent of the glyphs' natural width (\charscalex)
    bool operator==(const CharState&) const = default;
};

struct TabStop {
    int position;
    QTextOption::TabType type;
};

// Lengths are in twips. A paragraph takes the values in force where it ends, not where it starts.
// Since inTable belongs to this state, \pard also takes the text out of the table until \intbl or
// \cell puts it back.
struct ParaState {
    Qt::Alignment align = Qt::AlignLeft;
    int left = 0, right = 0, first = 0;
    int before = 0, after = 0;
    int lineSpacing = 0;
    bool lineMultiple = false;
    std::vector<TabStop> tabs;
    QTextOption::TabType nextTabType = QTextOption::LeftTab;
    bool inTable = false;   // \intbl: the paragraph is in a table cell
};

// Copied at an opening brace and dropped at the closing one, which is how formatting set inside a
// group ends with it. The fallback length uc is scoped in the same way.
struct GroupState {
    CharState chr;
    ParaState para;
    Dest dest = Dest::Text;
    int uc = 1;
};

// A control word's numeric parameter as the handlers take it.
struct WordArg {
    bool has;    // a number was written
    int value;   // the number (0 when none was)
    bool on;     // a toggle's meaning: no number, or one other than 0
};

class Reader;
using WordHandler = void (*)(Reader&, GroupState&, const WordArg&);
using WordTable = std::unordered_map<std::string_view, WordHandler>;

// An empty family means the entry has not been resolved. Font() fills in family and symbolic
// together, so both are meaningful only in an entry obtained through it.
struct FontEntry {
    QString name;
    int charset = -1;
    int codePage = 0;       // \cpg, wins over the character set
    FontFamilyClass cls = FontFamilyClass::Nil;
    QString family;         // resolved on first use
    bool symbolic = false;
};

// Gathers one \pict group until its brace closes. Goal sizes are in twips and scales in per cent.
// The nibble is a first hex digit waiting for its second, or -1 when none waits.
struct PictureState {
    RtfPictureKind kind = RtfPictureKind::None;
    int picw = 0, pich = 0, goalw = 0, goalh = 0;
    int scalex = 100, scaley = 100;
    int mapMode = 0;
    int bitsPerPixel = 1, planes = 1, widthBytes = 0;
    QByteArray data;
    int pendingNibble = -1;
};

class Reader {
public:
    // The reader keeps references to both arguments, and m_in reads the same bytes that Peek
    // indexes, so the input and the document must outlive it.
    Reader(const QByteArray& rtf, QTextDocument& doc)
        : m_bytes(rtf),
          m_in(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(rtf.constData()),
                                             static_cast<std::size_t>(rtf.size()))),
          m_doc(doc), m_cursor(&doc)
    {
    }

    RtfReadResult Run();

private:
    // Lexing.
    bool Peek(char& c) const;
    // Takes one byte and moves on; callers Peek first to know that there is one.
    char Next() { return static_cast<char>(m_in.u8()); }
    void ReadControl();
    void ControlWord(const std::string& word, bool hasParam, int param);
    void TextWord(const std::string& word, const WordArg& arg);
    static const WordTable& TextWords();
    static WordTable DocumentWords();
    static WordTable CharacterWords();
    static WordTable ParagraphWords();
    static WordTable TableWords();
    void ControlSymbol(char c);
    void OpenGroup();
    void CloseGroup();

    // Content.
    GroupState& S() { return m_stack.back(); }
    bool Skipping() const { return m_overflow > 0 || m_stack.back().dest == Dest::Skip; }
    bool ConsumeUnicodeSkip();
    void TextByte(unsigned char b, bool raw);
    void TextChar(char16_t c);
    void FlushBytes();
    void FlushText();
    void ParagraphBreak();
    void Finish();
    const FontEntry* Font(int id);
    int CodePageOf(const CharState& st);
    QTextCharFormat MakeCharFormat(const CharState& st);
    QColor Colour(int index) const;   // invalid for 0 (automatic) and unknown entries
    QTextBlockFormat MakeBlockFormat(const ParaState& p) const;
    void FontTableText(char c);
    void FontTableByte(unsigned char b);
    void ColorTableText(char c);
    void PictureText(char c);
    void EndPicture(const PictureState& pic);
    void InsertPicture(std::shared_ptr<const TGraphic> g, int wTwips, int hTwips);

    // Tables: a cell's paragraphs are read into a document of their own.
    void Place(bool inTable);
    void BeginCell();
    void CloseCell();
    void CellWord();
    void RowWord();
    void EndRowCells();
    void EndTable();

    const QByteArray& m_bytes;
    ByteReader m_in;
    QTextDocument& m_doc;
    QTextCursor m_cursor;

    // The stack starts with one state that belongs to no group and is not popped, so S() is valid
    // even before the first brace and after unbalanced ones.
    std::vector<GroupState> m_stack{GroupState{}};
    int m_overflow = 0;      // groups opened beyond the depth limit
    bool m_starred = false;  // a \* was just read
    int m_skipCount = 0;     // characters still to drop after \uN

    int m_ansiCodePage = 1252;
    int m_defaultFont = 0;
    std::map<int, FontEntry> m_fonts;
    int m_fontBeingRead = -1;
    QByteArray m_fontNameBytes;
    std::vector<QColor> m_colors;      // invalid QColor: automatic
    QColor m_colorBeingRead;
    bool m_colorTouched = false;
    PictureState m_picture;

    // Text waits in two stages, each with the format it was read under. m_bytesPending holds
    // undecoded bytes that come after everything in m_text, so FlushBytes has to run before
    // FlushText or the order of the text would change.
    QString m_text;
    CharState m_textState;
    QByteArray m_bytesPending;
    CharState m_bytesState;
    // A double-byte lead byte waits for its trail byte: after a raw lead
    // the next raw byte is the trail whatever it is, backslash and braces
    // too; after an escaped one, the next escape or raw byte.
    enum class Lead { None, Escaped, Raw } m_lead = Lead::None;
    // These two describe the block the cursor is in: whether anything was written to it, and
    // whether the last thing written was a paragraph break. They move together with the cursor
    // when a cell begins or ends.
    bool m_blockEmpty = true;
    bool m_endsWithPar = false;
    bool m_finished = false;
    RtfReadResult m_result;

    // Filled by the table words and read when a row is complete, so the definition may stand
    // before or after the text of the cells as long as it comes before \row.
    RtfRowBuilder m_rowDef;
    // The paragraphs of the table being read, all its cells one after
    // another; none while no table is.
    std::unique_ptr<QTextDocument> m_tableText;
    // While this is set, m_cursor points into m_tableText and m_main keeps the place in the
    // document; otherwise m_cursor is in the document itself.
    bool m_inCell = false;
    int m_cellFirstBlock = 0;
    struct Target {
        QTextCursor cursor;
        bool blockEmpty = true;
        bool endsWithPar = false;
    } m_main;                                // where the document goes on meanwhile
    // The finished cells of the current row, as ranges of block numbers in m_tableText.
    // EndRowCells moves them into m_rows together with the row's definition.
    std::vector<RtfCellText> m_rowCells;
    std::vector<RtfTableRow> m_rows;
};

// Looks at the next byte without taking it; at the end of the input it returns false and leaves c
// alone.
bool Reader::Peek(char& c) const
{
    if (m_in.atEnd())
        return false;
    c = static_cast<char>(static_cast<unsigned char>(m_bytes[static_cast<qsizetype>(m_in.position())]));
    return true;
}

bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Returns -1 for anything that is not a hex digit, which callers also use as the test for one.
int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Meant for one run per reader, since the result is moved out at the end and the parsing state is
// not reset.
RtfReadResult Reader::Run()
{
    m_doc.clear();
    m_cursor = QTextCursor(&m_doc);
    // One edit block around the whole read keeps the document from updating its layout after each
    // insertion.
    m_cursor.beginEditBlock();
    m_textState = S().chr;
    char c = 0;
    while (!m_finished && Peek(c)) {
        Next();
        // In code page 932 the bytes 0x83 0x5C are one character, and reading the second as a
        // backslash would turn the text after it into a control word. Line ends are let through to
        // the switch, which drops them, so a pair split across two lines still joins.
        if (m_lead == Lead::Raw && c != '\r' && c != '\n' && m_overflow == 0 && S().dest == Dest::Text) {
            TextByte(static_cast<unsigned char>(c), true);
            continue;
        }
        switch (c) {
        case '{': OpenGroup(); break;
        case '}': CloseGroup(); break;
        case '\\': ReadControl(); break;
        case '\r':
        case '\n':
            break;   // line ends of the file carry no meaning
        default:
            if (m_overflow > 0)
                break;
            switch (S().dest) {
            case Dest::Text:
                // Each raw byte counts as one fallback character here, before it is looked at, so
                // a dropped byte can neither start a double-byte pair nor reach the text.
                if (ConsumeUnicodeSkip())
                    break;
                if (c == '\t')
                    TextChar(u'\t');
                else if (static_cast<unsigned char>(c) >= 0x20)
                    TextByte(static_cast<unsigned char>(c), true);
                break;
            case Dest::FontTable: FontTableText(c); break;
            case Dest::ColorTable: ColorTableText(c); break;
            case Dest::Picture: PictureText(c); break;
            case Dest::Skip:
            case Dest::NestedRow: break;
            }
        }
    }
    // Reached when the input ends before the outermost group closes; the text read so far is still
    // written out.
    if (!m_finished)
        Finish();
    m_cursor.endEditBlock();
    return std::move(m_result);
}

void Reader::OpenGroup()
{
    m_skipCount = 0;
    m_starred = false;
    // The base state is not a group, so kRtfMaxGroupDepth groups get a state of their own. Deeper
    // ones are only counted, which lets CloseGroup match their braces without the stack growing,
    // and their content is dropped.
    if (m_overflow > 0 || static_cast<int>(m_stack.size()) > kRtfMaxGroupDepth) {
        ++m_overflow;
        return;
    }
    m_stack.push_back(m_stack.back());
}

void Reader::CloseGroup()
{
    m_skipCount = 0;
    m_starred = false;
    if (m_overflow > 0) {
        --m_overflow;
        return;
    }
    if (m_stack.size() <= 1)
        return;   // an unbalanced closing brace: the outermost state stays
    // Read before the pop, because the work below depends on both the destination being left and
    // the one returned to.
    const Dest closing = S().dest;
    if (m_stack.size() == 2) {
        // The document's own group ends: what follows it is not read.
        Finish();
        m_finished = true;
        return;
    }
    m_stack.pop_back();
    // Each font may sit in a group of its own that inherits the destination, so the table is over
    // only when the group outside is no longer part of it. The same test below tells the end of a
    // picture from the end of a group inside it.
    if (closing == Dest::FontTable && S().dest != Dest::FontTable) {
        m_fontBeingRead = -1;
        m_fontNameBytes.clear();
    }
    if (closing == Dest::Picture && S().dest != Dest::Picture) {
        // The picture is inserted after the pop, so its object character takes the formatting of
        // the surrounding text and not what was set inside the group.
        PictureState pic = std::move(m_picture);
        m_picture = PictureState{};
        if (S().dest == Dest::Text && m_overflow == 0)
            EndPicture(pic);
    }
}

// Reads what follows a backslash. For \fs24 the word is "fs" and the number 24; for \li-360 they
// are "li" and -360. A character that is not a letter makes a control symbol instead.
void Reader::ReadControl()
{
    char c = 0;
    if (!Peek(c))
        return;
    if (!IsAlpha(c)) {
        Next();
        ControlSymbol(c);
        return;
    }
    std::string word;
    while (Peek(c) && IsAlpha(c)) {
        Next();
        // Letters beyond the limit are still consumed, or the rest of a long word would appear as
        // text.
        if (word.size() < 32)
            word.push_back(c);
    }
    bool hasParam = false;
    bool negative = false;
    long long value = 0;
    if (Peek(c) && c == '-') {
        Next();
        negative = true;
    }
    while (Peek(c) && IsDigit(c)) {
        Next();
        hasParam = true;
        // Capping at each digit keeps the multiplication from overflowing however many digits
        // follow; the value is brought into int range afterwards.
        value = std::min<long long>(value * 10 + (c - '0'), 1LL << 40);
    }
    // One space ends the word and belongs to it; a second one is text.
    if (Peek(c) && c == ' ')
        Next();
    if (negative)
        value = -value;
    const int param = Clamp(value, -2147483647, 2147483647);
    ControlWord(word, hasParam, param);
}

bool Reader::ConsumeUnicodeSkip()
{
    if (m_skipCount <= 0)
        return false;
    --m_skipCount;
    return true;
}

void Reader::ControlSymbol(char c)
{
    // The mark holds for the next control word only; ControlWord takes and clears it, and a brace
    // cancels it.
    if (c == '*') {
        m_starred = true;
        return;
    }
    if (c == '\'') {
        int value = 0;
        int digits = 0;
        char h = 0;
        // Both digits are read even in a group beyond the depth limit, so they cannot be taken for
        // text. \'e9 gives 14 * 16 + 9 = 233, and a character that is no hex digit stays for the
        // main loop.
        while (digits < 2 && Peek(h) && HexValue(h) >= 0) {
            Next();
            value = value * 16 + HexValue(h);
            ++digits;
        }
        if (m_overflow > 0 || digits < 2)
            return;   // a cut-off escape stands for nothing
        switch (S().dest) {
        case Dest::Text:
            if (!ConsumeUnicodeSkip())
                TextByte(static_cast<unsigned char>(value), false);
            break;
        case Dest::FontTable: FontTableByte(static_cast<unsigned char>(value)); break;
        default: break;
        }
        return;
    }
    if (m_overflow > 0)
        return;
    // In a font name these are ordinary characters, so they go the way of unescaped ones.
    if (S().dest == Dest::FontTable && (c == '{' || c == '}' || c == '\\')) {
        FontTableText(c);
        return;
    }
    if (S().dest != Dest::Text)
        return;
    if (ConsumeUnicodeSkip())
        return;
    switch (c) {
    case '\\':
    case '{':
    // Passed as escaped so that, if the byte begins or ends a pair, the lexer goes on treating
    // later backslashes and braces as syntax.
    case '}': TextByte(static_cast<unsigned char>(c), false); break;
    case '~': TextChar(u'\u00A0'); break;
    case '-': TextChar(u'\u00AD'); break;
    case '_': TextChar(u'\u2011'); break;
    case '\r':
    // A backslash before a line end means the same as \par.
    case '\n': ParagraphBreak(); break;
    case '\t': TextChar(u'\t'); break;
    default: break;   // \| \: and the like: index and formula marks
    }
}

// Destinations whose content is never shown.
bool IsSkippedDestination(const std::string& w)
{
    static const char* const names[] = {
        "stylesheet", "info", "header", "footer", "headerl", "headerr", "headerf",
        "footerl", "footerr", "footerf", "footnote", "annotation", "atnid", "atnauthor",
        "fldinst", "objdata", "objclass", "objname", "objalias", "objsect", "objtime",
        "xe", "tc", "txe", "rxe", "bkmkstart", "bkmkend", "pn", "pntxta", "pntxtb",
        "listtable", "listoverridetable", "rsidtbl", "generator", "filetbl", "revtbl",
        "pgdsctbl", "nonshppict", "userprops", "docvar", "template", "themedata",
        "colorschememapping", "latentstyles", "datastore", "xmlnstbl", "fchars", "lchars",
        "author", "operator", "title", "subject", "keywords", "comment", "doccomm",
        "company", "buptim", "creatim", "printim", "revtim", "category", "manager",
        "hlinkbase", "picprop", "blipuid", "shpinst", "macpict", "pmmetafile", "ud",
        "mmathPr", "wgrffmtfilter", "falt", "panose", "ftnsep", "ftnsepc", "ftncn",
        "aftnsep", "aftnsepc", "aftncn", "private", "protusertbl", "background",
        // Text for readers without nested tables; their cells are read in place.
        "nonesttables",
    };
    for (const char* n : names)
        if (w == n)
            return true;
    return false;
}

int DefaultParam(bool hasParam, int param, int fallback) { return hasParam ? param : fallback; }

// The alignment set by \tqr and its like holds for one stop, so it is reset even when the list is
// full and the stop is dropped.
void AddTabStop(ParaState& pa, int position)
{
    if (static_cast<int>(pa.tabs.size()) < kMaxTabStops)
        pa.tabs.push_back({Clamp(position, 0, kMaxTwips), pa.nextTabType});
    pa.nextTabType = QTextOption::LeftTab;
}

// The order of the tests matters: words that name a destination come first, then binary data, then
// the words of the current destination, and last those of the text. Words that nothing handles
// have no effect.
void Reader::ControlWord(const std::string& w, bool hasParam, int param)
{
    const bool starred = m_starred;
    m_starred = false;
    if (m_overflow > 0)
        return;
    GroupState& st = S();

    // Destinations first: they decide what the rest of the group is.
    if (w == "fonttbl") { st.dest = Dest::FontTable; return; }
    // A new colour table replaces the old one, so indexes count from its first entry.
    if (w == "colortbl") { st.dest = Dest::ColorTable; m_colors.clear(); m_colorTouched = false; return; }
    if (w == "pict") {
        // A picture inside anything but text is dropped. Inside another picture this also keeps
        // m_picture from being reset while the outer one is still being read.
        if (st.dest == Dest::Text) {
            st.dest = Dest::Picture;
            m_picture = PictureState{};
        } else {
            st.dest = Dest::Skip;
        }
        return;
    }
    // These have to come before the test for a starred word, since \shppict is written with a star
    // and its group would be skipped.
    if (w == "shppict" || w == "fldrslt" || w == "result" || w == "shprslt") {
        return;   // their content is what is shown
    }
    // Nested tables are read in place, their cells split by tabs, which
    // stop at the cells' edges; each of their rows ends a paragraph.
    if (w == "nesttableprops" && st.dest == Dest::Text) {
        st.dest = Dest::NestedRow;
        st.para.tabs.clear();
        return;
    }
    // The cell edges become tab stops of the paragraph that holds the row's text, where \nestcell
    // left tabs: \cellx2000 puts a stop at 2000 twips. ParagraphBreak then ends that paragraph
    // with those stops in force.
    if (st.dest == Dest::NestedRow) {
        if (w == "cellx")
            AddTabStop(st.para, param);
        else if (w == "nestrow")
            ParagraphBreak();
        return;
    }
    // A star marks a destination that a reader may ignore when it does not know it. In a group
    // already skipped the word goes on, because \bin still has to be handled there.
    if (IsSkippedDestination(w) || (starred && st.dest != Dest::Skip)) {
        st.dest = Dest::Skip;
        return;
    }
    // Comes before the return for skipped groups: a stray brace among the bytes of a dropped
    // picture would otherwise upset the group count. A negative length counts as 0 and one past
    // the end is cut to what remains.
    if (w == "bin") {
        // Binary data: its bytes are not RTF and must not be lexed.
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(param, 0)),
                                                    m_in.remaining());
        if (st.dest == Dest::Picture) {
            auto bytes = m_in.take(n, "picture data");
            m_picture.data.append(reinterpret_cast<const char*>(bytes.data()),
                                  static_cast<qsizetype>(bytes.size()));
        } else {
            m_in.skip(n, "binary data");
        }
        return;
    }
    if (st.dest == Dest::Skip)
        return;

    // \f starts an empty entry, replacing an earlier one of the same number, and the words after
    // it describe that entry until the next \f. Words before the first \f are ignored.
    if (st.dest == Dest::FontTable) {
        if (w == "f") {
            m_fontBeingRead = param;
            m_fontNameBytes.clear();
            m_fonts[param] = FontEntry{};
        } else if (m_fontBeingRead >= 0) {
            FontEntry& fe = m_fonts[m_fontBeingRead];
            if (w == "fcharset") fe.charset = param;
            else if (w == "cpg") fe.codePage = param;
            else if (w == "froman") fe.cls = FontFamilyClass::Roman;
            else if (w == "fswiss") fe.cls = FontFamilyClass::Swiss;
            else if (w == "fmodern") fe.cls = FontFamilyClass::Modern;
            else if (w == "fscript") fe.cls = FontFamilyClass::Script;
            else if (w == "fdecor") fe.cls = FontFamilyClass::Decor;
            else if (w == "ftech") fe.cls = FontFamilyClass::Tech;
            else if (w == "fbidi") fe.cls = FontFamilyClass::Bidi;
        }
        return;
    }
    if (st.dest == Dest::ColorTable) {
        // A component outside the range is limited rather than wrapped around, so 300 reads as
        // 255.
        const int v = Clamp(param, 0, 255);
        if (w == "red") { m_colorBeingRead.setRed(v); m_colorTouched = true; }
        else if (w == "green") { m_colorBeingRead.setGreen(v); m_colorTouched = true; }
        else if (w == "blue") { m_colorBeingRead.setBlue(v); m_colorTouched = true; }
        return;
    }
    if (st.dest == Dest::Picture) {
        // The limits keep the later arithmetic in range. The size of 1 << 20 times 1440 needs 64
        // bits in EndPicture but cannot overflow them, and a scale of at least 1 keeps a picture
        // from vanishing.
        PictureState& p = m_picture;
        if (w == "wmetafile") { p.kind = RtfPictureKind::Wmf; p.mapMode = param; }
        else if (w == "emfblip") p.kind = RtfPictureKind::Emf;
        else if (w == "pngblip") p.kind = RtfPictureKind::Png;
        else if (w == "jpegblip") p.kind = RtfPictureKind::Jpeg;
        else if (w == "dibitmap") p.kind = RtfPictureKind::Dib;
        else if (w == "wbitmap") p.kind = RtfPictureKind::Ddb;
        else if (w == "picw") p.picw = Clamp(param, 0, 1 << 20);
        else if (w == "pich") p.pich = Clamp(param, 0, 1 << 20);
        else if (w == "picwgoal") p.goalw = Clamp(param, 0, 1 << 20);
        else if (w == "pichgoal") p.goalh = Clamp(param, 0, 1 << 20);
        else if (w == "picscalex") p.scalex = Clamp(param, 1, 1000);
        else if (w == "picscaley") p.scaley = Clamp(param, 1, 1000);
        else if (w == "wbmbitspixel") p.bitsPerPixel = Clamp(param, 1, 32);
        else if (w == "wbmplanes") p.planes = Clamp(param, 1, 4);
        else if (w == "wbmwidthbytes") p.widthBytes = Clamp(param, 0, 1 << 20);
        return;
    }

    // Text destination from here on.
    if (w == "u" && hasParam) {
        if (!ConsumeUnicodeSkip()) {
            // The number is a signed 16-bit value, so codes from 0x8000 up are written as
            // negatives: -4051 + 65536 = 61485, which is U+F02D.
            int v = param;
            if (v < 0)
                v += 65536;
            // A symbol face's glyphs written as U+F0xx: the symbol the byte
            // stands for.
            const FontEntry* fe = Font(S().chr.font);
            // Only the low byte is looked up, so U+F02D is the face's character 0x2D. A result of
            // 0 means there is no counterpart, and the code stays as written.
            if (fe && fe->symbolic && v >= 0xF020 && v <= 0xF0FF) {
                const auto e = SymbolEncodingOf(fe->name.toStdU16String(), fe->charset);
                if (const char16_t u = SymbolToUnicode(e, static_cast<unsigned char>(v & 0xFF)))
                    v = u;
            }
            // A character beyond U+FFFF is written as two such words, one for each surrogate; the
            // halves become whole again by lying side by side in m_text.
            TextChar(static_cast<char16_t>(std::clamp(v, 0, 0xFFFF)));
        }
        m_skipCount = st.uc;
        return;
    }
    if (ConsumeUnicodeSkip())
        return;

    TextWord(w, WordArg{hasParam, param, !hasParam || param != 0});
}

// Looks among the words that stand for a character first, then among those with a handler. A word
// found in neither is ignored.
void Reader::TextWord(const std::string& w, const WordArg& arg)
{
    // Special characters.
    static const std::map<std::string, char16_t> specials = {
        {"tab", u'\t'}, {"line", u'\u2028'}, {"emdash", u'\u2014'}, {"endash", u'\u2013'},
        {"emspace", u'\u2003'}, {"enspace", u'\u2002'}, {"qmspace", u'\u2005'},
        {"bullet", u'\u2022'}, {"lquote", u'\u2018'}, {"rquote", u'\u2019'},
        {"ldblquote", u'\u201C'}, {"rdblquote", u'\u201D'}, {"zwj", u'\u200D'},
        {"zwnj", u'\u200C'}, {"ltrmark", u'\u200E'}, {"rtlmark", u'\u200F'},
        {"nestcell", u'\t'},
    };
    if (auto it = specials.find(w); it != specials.end()) {
        TextChar(it->second);
        return;
    }
    const WordTable& words = TextWords();
    if (auto it = words.find(w); it != words.end())
        it->second(*this, S(), arg);
}

namespace {

QTextCharFormat::UnderlineStyle Underline(const WordArg& a, QTextCharFormat::UnderlineStyle style)
{
    return a.on ? style : QTextCharFormat::NoUnderline;
}

int HalfPoints(const WordArg& a, int fallback)
{
    return Clamp(DefaultParam(a.has, a.value, fallback), -kMaxHalfPoints, kMaxHalfPoints);
}

} // namespace

// Document-wide settings and breaks.
WordTable Reader::DocumentWords()
{
    using A = const WordArg&;
    using G = GroupState&;
    using R = Reader&;
    return {
        {"ansicpg", [](R r, G, A a) { if (a.value > 0) r.m_ansiCodePage = a.value; }},
        {"ansi", [](R r, G, A) { r.m_ansiCodePage = 1252; }},
        {"mac", [](R r, G, A) { r.m_ansiCodePage = 10000; }},
        {"pc", [](R r, G, A) { r.m_ansiCodePage = 437; }},
        {"pca", [](R r, G, A) { r.m_ansiCodePage = 850; }},
        {"deff", [](R r, G, A a) { r.m_defaultFont = a.value; }},
        {"deftab", [](R r, G, A a) { r.m_result.defaultTabTwips = Clamp(a.value, 1, kMaxTwips); }},
        {"uc", [](R, G g, A a) { g.uc = Clamp(a.value, 0, kMaxUnicodeSkip); }},
        // Breaks.
        {"par", [](R r, G, A) { r.ParagraphBreak(); }},
        {"page", [](R r, G, A) { r.ParagraphBreak(); }},
        {"sect", [](R r, G, A) { r.ParagraphBreak(); }},
        {"nestrow", [](R r, G, A) { r.ParagraphBreak(); }},
        {"cell", [](R r, G, A) { r.CellWord(); }},
        {"row", [](R r, G, A) { r.RowWord(); }},
    };
}

// Character formats.
WordTable Reader::CharacterWords()
{
    using A = const WordArg&;
    using G = GroupState&;
    using R = Reader&;
    // These change only the group's character state and flush nothing. Text already waiting
    // carries its own copy of the state, and the next character notices the difference.
    // Superscript and subscript share one field, so the later of the two wins.
    return {
        {"plain", [](R, G g, A) { g.chr = CharState{}; }},
        {"f", [](R, G g, A a) { g.chr.font = a.value; }},
        {"fs", [](R, G g, A a) { g.chr.halfPoints = Clamp(DefaultParam(a.has, a.value, 24), 1, kMaxHalfPoints); }},
        {"b", [](R, G g, A a) { g.chr.bold = a.on; }},
        {"i", [](R, G g, A a) { g.chr.italic = a.on; }},
        {"ul", [](R, G g, A a) { g.chr.underline = Underline(a, QTextCharFormat::SingleUnderline); }},
        {"ulw", [](R, G g, A a) { g.chr.underline = Underline(a, QTextCharFormat::SingleUnderline); }},
        {"uldb", [](R, G g, A a) { g.chr.underline = Underline(a, QTextCharFormat::SingleUnderline); }},
        {"ulth", [](R, G g, A a) { g.chr.underline = Underline(a, QTextCharFormat::SingleUnderline); }},
        {"ulhair", [](R, G g, A a) { g.chr.underline = Underline(a, QTextCharFormat::SingleUnderline); }},
        {"ulldash", [](R, G g, A a) { g.chr.underline = Underline(a, QTextCharFormat::SingleUnderline); }},
        {"ulthdash", [](R, G g, A a) { g.chr.underline = Underline(a, QTextCharFormat::SingleUnderline); }},
        {"uld", [](R, G g, A a) { g.chr.underline = Underline(a, QTextCharFormat::DotLine); }},
        {"ulthd", [](R, G g, A a) { g.chr.underline = Underline(a, QTextCharFormat::DotLine); }},
        {"uldash", [](R, G g, A a) { g.chr.underline = Underline(a, QTextCharFormat::DashUnderline); }},
        {"uldashd", [](R, G g, A a) { g.chr.underline = Underline(a, QTextCharFormat::DashDotLine); }},
        {"uldashdd", [](R, G g, A a) { g.chr.underline = Underline(a, QTextCharFormat::DashDotDotLine); }},
        {"ulwave", [](R, G g, A a) { g.chr.underline = Underline(a, QTextCharFormat::WaveUnderline); }},
        {"ulhwave", [](R, G g, A a) { g.chr.underline = Underline(a, QTextCharFormat::WaveUnderline); }},
        {"ululdbwave", [](R, G g, A a) { g.chr.underline = Underline(a, QTextCharFormat::WaveUnderline); }},
        {"ulnone", [](R, G g, A) { g.chr.underline = QTextCharFormat::NoUnderline; }},
        {"strike", [](R, G g, A a) { g.chr.strike = a.on; }},
        {"striked", [](R, G g, A a) { g.chr.strike = a.on; }},
        {"cf", [](R, G g, A a) { g.chr.foreground = Clamp(a.value, 0, 1 << 16); }},
        {"cb", [](R, G g, A a) { g.chr.background = Clamp(a.value, 0, 1 << 16); }},
        {"highlight", [](R, G g, A a) { g.chr.background = Clamp(a.value, 0, 1 << 16); }},
        {"chcbpat", [](R, G g, A a) { g.chr.background = Clamp(a.value, 0, 1 << 16); }},
        {"super", [](R, G g, A a) { g.chr.valign = a.on ? 1 : 0; }},
        {"sub", [](R, G g, A a) { g.chr.valign = a.on ? 2 : 0; }},
        {"nosupersub", [](R, G g, A) { g.chr.valign = 0; }},
        {"up", [](R, G g, A a) { g.chr.up = HalfPoints(a, 6); }},
        {"dn", [](R, G g, A a) { g.chr.up = -HalfPoints(a, 6); }},
        {"caps", [](R, G g, A a) { g.chr.caps = a.on; }},
        {"scaps", [](R, G g, A a) { g.chr.smallCaps = a.on; }},
        {"v", [](R, G g, A a) { g.chr.hidden = a.on; }},
        // \expnd counts quarter points, five twips each.
        {"expnd", [](R, G g, A a) { g.chr.spacing = Clamp(5LL * a.value, -kMaxTwips, kMaxTwips); }},
        {"expndtw", [](R, G g, A a) { g.chr.spacing = Clamp(a.value, -kMaxTwips, kMaxTwips); }},
        {"charscalex", [](R, G g, A a) { g.chr.scaleX = Clamp(DefaultParam(a.has, a.value, 100), 1, 600); }},
    };
}

// Paragraph formats.
WordTable Reader::ParagraphWords()
{
    using A = const WordArg&;
    using G = GroupState&;
    using R = Reader&;
    // These may stand anywhere in a paragraph before its end. Words that choose a tab's alignment
    // only set it for the next \tx or \tb, so \tqr\tx1440 is one right-aligned stop at 1440 twips.
    return {
        {"pard", [](R, G g, A) { g.para = ParaState{}; }},
        {"ql", [](R, G g, A) { g.para.align = Qt::AlignLeft; }},
        {"qc", [](R, G g, A) { g.para.align = Qt::AlignHCenter; }},
        {"qr", [](R, G g, A) { g.para.align = Qt::AlignRight; }},
        {"qj", [](R, G g, A) { g.para.align = Qt::AlignJustify; }},
        {"qd", [](R, G g, A) { g.para.align = Qt::AlignJustify; }},
        {"li", [](R, G g, A a) { g.para.left = Clamp(a.value, -kMaxTwips, kMaxTwips); }},
        {"lin", [](R, G g, A a) { g.para.left = Clamp(a.value, -kMaxTwips, kMaxTwips); }},
        {"ri", [](R, G g, A a) { g.para.right = Clamp(a.value, -kMaxTwips, kMaxTwips); }},
        {"rin", [](R, G g, A a) { g.para.right = Clamp(a.value, -kMaxTwips, kMaxTwips); }},
        {"fi", [](R, G g, A a) { g.para.first = Clamp(a.value, -kMaxTwips, kMaxTwips); }},
        {"sb", [](R, G g, A a) { g.para.before = Clamp(a.value, 0, kMaxTwips); }},
        {"sa", [](R, G g, A a) { g.para.after = Clamp(a.value, 0, kMaxTwips); }},
        // \sl1000 is how Word writes "single"; it is no minimum to keep.
        {"sl", [](R, G g, A a) { g.para.lineSpacing = a.value == 1000 ? 0 : Clamp(a.value, -kMaxTwips, kMaxTwips); }},
        {"slmult", [](R, G g, A a) { g.para.lineMultiple = a.on; }},
        {"tqr", [](R, G g, A) { g.para.nextTabType = QTextOption::RightTab; }},
        {"tqc", [](R, G g, A) { g.para.nextTabType = QTextOption::CenterTab; }},
        {"tqdec", [](R, G g, A) { g.para.nextTabType = QTextOption::DelimiterTab; }},
        {"tx", [](R, G g, A a) { AddTabStop(g.para, a.value); }},
        {"tb", [](R, G g, A a) { AddTabStop(g.para, a.value); }},
        {"intbl", [](R, G g, A) { g.para.inTable = true; }},
        {"itap", [](R, G g, A a) { g.para.inTable = a.value > 0; }},
    };
}

// Table rows: their definition and the borders of their cells.
WordTable Reader::TableWords()
{
    using A = const WordArg&;
    using G = GroupState&;
    using R = Reader&;
    // The row definition belongs to the reader, so closing a group does not undo it. Words for
    // paragraph and row borders select None, so that the style and width after them do not land on
    // the cell edge chosen before. \clcbpat looks up its colour at once and therefore needs the
    // colour table read already.
    return {
        {"trowd", [](R r, G, A) { r.m_rowDef.Reset(); }},
        {"trleft", [](R r, G, A a) { r.m_rowDef.SetLeft(Clamp(a.value, -kMaxTwips, kMaxTwips)); }},
        {"trgaph", [](R r, G, A a) { r.m_rowDef.SetGap(Clamp(a.value, 0, kMaxTwips)); }},
        {"trql", [](R r, G, A) { r.m_rowDef.SetAlignment(Qt::AlignLeft); }},
        {"trqc", [](R r, G, A) { r.m_rowDef.SetAlignment(Qt::AlignHCenter); }},
        {"trqr", [](R r, G, A) { r.m_rowDef.SetAlignment(Qt::AlignRight); }},
        {"clcbpat", [](R r, G, A a) { r.m_rowDef.SetShading(r.Colour(a.value)); }},
        {"cellx", [](R r, G, A a) { r.m_rowDef.EndCell(a.value); }},
        {"clbrdrt", [](R r, G, A) { r.m_rowDef.SelectBorder(RtfRowBuilder::Top); }},
        {"clbrdrl", [](R r, G, A) { r.m_rowDef.SelectBorder(RtfRowBuilder::Left); }},
        {"clbrdrb", [](R r, G, A) { r.m_rowDef.SelectBorder(RtfRowBuilder::Bottom); }},
        {"clbrdrr", [](R r, G, A) { r.m_rowDef.SelectBorder(RtfRowBuilder::Right); }},
        {"brdrt", [](R r, G, A) { r.m_rowDef.SelectBorder(RtfRowBuilder::None); }},
        {"brdrl", [](R r, G, A) { r.m_rowDef.SelectBorder(RtfRowBuilder::None); }},
        {"brdrb", [](R r, G, A) { r.m_rowDef.SelectBorder(RtfRowBuilder::None); }},
        {"brdrr", [](R r, G, A) { r.m_rowDef.SelectBorder(RtfRowBuilder::None); }},
        {"box", [](R r, G, A) { r.m_rowDef.SelectBorder(RtfRowBuilder::None); }},
        {"trbrdrt", [](R r, G, A) { r.m_rowDef.SelectBorder(RtfRowBuilder::None); }},
        {"trbrdrl", [](R r, G, A) { r.m_rowDef.SelectBorder(RtfRowBuilder::None); }},
        {"trbrdrb", [](R r, G, A) { r.m_rowDef.SelectBorder(RtfRowBuilder::None); }},
        {"trbrdrr", [](R r, G, A) { r.m_rowDef.SelectBorder(RtfRowBuilder::None); }},
        {"trbrdrh", [](R r, G, A) { r.m_rowDef.SelectBorder(RtfRowBuilder::None); }},
        {"trbrdrv", [](R r, G, A) { r.m_rowDef.SelectBorder(RtfRowBuilder::None); }},
        // Every line style is drawn as a plain line.
        {"brdrs", [](R r, G, A) { r.m_rowDef.SetBorderStyle(true); }},
        {"brdrth", [](R r, G, A) { r.m_rowDef.SetBorderStyle(true); }},
        {"brdrsh", [](R r, G, A) { r.m_rowDef.SetBorderStyle(true); }},
        {"brdrdb", [](R r, G, A) { r.m_rowDef.SetBorderStyle(true); }},
        {"brdrdot", [](R r, G, A) { r.m_rowDef.SetBorderStyle(true); }},
        {"brdrdash", [](R r, G, A) { r.m_rowDef.SetBorderStyle(true); }},
        {"brdrhair", [](R r, G, A) { r.m_rowDef.SetBorderStyle(true); }},
        {"brdrtriple", [](R r, G, A) { r.m_rowDef.SetBorderStyle(true); }},
        {"brdrnone", [](R r, G, A) { r.m_rowDef.SetBorderStyle(false); }},
        {"brdrw", [](R r, G, A a) { r.m_rowDef.SetBorderWidth(a.value); }},
    };
}

// The control words of the text, found by name.
const WordTable& Reader::TextWords()
{
    // Built on first use and shared by all readers afterwards. The keys are views of string
    // literals, so they stay valid after the partial tables are gone.
    static const WordTable table = [] {
        WordTable all;
        // An insert leaves an existing key alone, so a word present in two tables would keep the
        // handler of the earlier one.
        for (const WordTable& part : {DocumentWords(), CharacterWords(), ParagraphWords(), TableWords()})
            all.insert(part.begin(), part.end());
        return all;
    }();
    return table;
}

// A negative or unknown number falls back to the document's default font, and the result is
// nullptr when that is missing too, so callers must test it. The pointer stays good while other
// fonts are added, as map entries do not move.
const FontEntry* Reader::Font(int id)
{
    auto it = m_fonts.find(id < 0 ? m_defaultFont : id);
    if (it == m_fonts.end() && id >= 0)
        it = m_fonts.find(m_defaultFont);
    if (it == m_fonts.end())
        return nullptr;
    FontEntry& fe = it->second;
    // Resolved on first use and not while the table is read, because the name is complete only at
    // its semicolon.
    if (fe.family.isEmpty()) {
        fe.family = ResolveFontFamily(fe.name, fe.cls);
        fe.symbolic = SymbolEncodingOf(fe.name.toStdU16String(), fe.charset) != SymbolEncoding::None;
        // Its characters are turned into Unicode ones, which a text face draws;
        // the symbol faces here know only their own encodings.
        if (fe.symbolic)
            fe.family = ResolveFontFamily(QStringLiteral("Times New Roman"), FontFamilyClass::Roman);
    }
    return &fe;
}

int Reader::CodePageOf(const CharState& st)
{
    const FontEntry* fe = Font(st.font);
    if (fe) {
        // An explicit \cpg wins, then the character set, then the document's code page. In a
        // document with \ansicpg1251, a font of character set 0 is read as 1251 and not as 1252.
        if (fe->codePage > 0)
            return fe->codePage;
        const int cp = CodePageOfCharset(fe->charset);
        // ANSI_CHARSET in a document of another ANSI code page means that code page.
        if (cp > 0 && !(fe->charset == 0 && m_ansiCodePage != 1252))
            return cp;
    }
    return m_ansiCodePage;
}

// Sorts a byte into one of three ways: a symbol face's byte is translated alone, one below 0x80 is
// a character as it is, and the rest wait to be decoded together.
void Reader::TextByte(unsigned char b, bool raw)
{
    if (S().chr.hidden)
        return;
    const FontEntry* fe = Font(S().chr.font);
    if (fe && fe->symbolic) {
        // A byte the symbol table has no character for goes on below and is read by code page.
        if (char16_t u = SymbolToUnicode(SymbolEncodingOf(fe->name.toStdU16String(), fe->charset), b)) {
            TextChar(u);
            return;
        }
    }
    if (m_lead != Lead::None) {
        // The trail byte of a double-byte character, whatever its value.
        m_lead = Lead::None;
        m_bytesPending.append(static_cast<char>(b));
        return;
    }
    // Reached only when no lead byte waits; the test above must come first because a trail byte
    // can lie below 0x80.
    if (b < 0x80) {
        TextChar(static_cast<char16_t>(b));
        return;
    }
    // The code page comes from the font in the format, so bytes read under different formats
    // cannot be decoded as one run.
    if (!m_bytesPending.isEmpty() && !(m_bytesState == S().chr))
        FlushBytes();
    m_bytesState = S().chr;
    m_bytesPending.append(static_cast<char>(b));
    if (IsLeadByte(CodePageOf(m_bytesState), b))
        m_lead = raw ? Lead::Raw : Lead::Escaped;
}

void Reader::FlushBytes()
{
    m_lead = Lead::None;   // a lead byte cut off by anything else stands alone
    if (m_bytesPending.isEmpty())
        return;
    // The whole run is decoded in one call, which keeps the two bytes of a pair together.
    const QByteArray bytes = std::move(m_bytesPending);
    m_bytesPending.clear();
    const QString text = DecodeCodePage(CodePageOf(m_bytesState), bytes);
    // Text of another format has to be written before the decoded run can take its place in
    // m_text.
    if (!m_text.isEmpty() && !(m_textState == m_bytesState))
        FlushText();
    m_textState = m_bytesState;
    m_text += text;
}

void Reader::TextChar(char16_t c)
{
    // Earlier bytes are decoded first to keep the order. This happens even if the new character is
    // hidden, because those bytes were visible when they were read.
    FlushBytes();
    if (S().chr.hidden)
        return;
    if (!m_text.isEmpty() && !(m_textState == S().chr))
        FlushText();
    m_textState = S().chr;
    m_text += QChar(c);
}

void Reader::FlushText()
{
    if (m_text.isEmpty())
        return;
    // Place may switch m_cursor between the document and a cell, so it has to run before the
    // insertion.
    Place(S().para.inTable);
    m_cursor.insertText(m_text, MakeCharFormat(m_textState));
    m_text.clear();
    m_blockEmpty = false;
    m_endsWithPar = false;
}

QTextCharFormat Reader::MakeCharFormat(const CharState& st)
{
    QTextCharFormat f;
    const FontEntry* fe = Font(st.font);
    f.setFontFamilies(QStringList{fe ? fe->family : ResolveFontFamily(QStringLiteral("Times New Roman"))});
    // A half-point is ten twips: the default 24 gives 240, or 12 points.
    SetCharHeightTwips(f, st.halfPoints * 10);
    f.setFontWeight(st.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(st.italic);
    f.setUnderlineStyle(st.underline);
    f.setFontStrikeOut(st.strike);
    // Index 0, an index past the table and an automatic entry all leave the colour unset, so the
    // one the text is drawn with by default applies.
    if (st.foreground > 0 && st.foreground < static_cast<int>(m_colors.size())
        && m_colors[static_cast<std::size_t>(st.foreground)].isValid())
        f.setForeground(m_colors[static_cast<std::size_t>(st.foreground)]);
    if (st.background > 0 && st.background < static_cast<int>(m_colors.size())
        && m_colors[static_cast<std::size_t>(st.background)].isValid())
        f.setBackground(m_colors[static_cast<std::size_t>(st.background)]);
    if (st.valign == 1)
        f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (st.valign == 2)
        f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    // These properties are set only when they differ from the default, so a reader of the format
    // takes a missing one as no offset, no spacing or natural width.
    if (st.up != 0)
        f.setProperty(rtfprop::UpOffset, st.up);
    if (st.spacing != 0)
        f.setProperty(rtfprop::LetterSpacing, st.spacing);
    if (st.scaleX != 100)
        f.setFontStretch(st.scaleX);
    if (st.caps)
        f.setFontCapitalization(QFont::AllUppercase);
    else if (st.smallCaps)
        f.setFontCapitalization(QFont::SmallCaps);
    return f;
}

QColor Reader::Colour(int index) const
{
    if (index <= 0 || index >= static_cast<int>(m_colors.size()))
        return {};
    return m_colors[static_cast<std::size_t>(index)];
}

QTextBlockFormat Reader::MakeBlockFormat(const ParaState& p) const
{
    QTextBlockFormat f;
    // Without AlignAbsolute, Qt would swap left and right in a right-to-left paragraph.
    f.setAlignment(p.align | Qt::AlignAbsolute);
    f.setProperty(rtfprop::LeftIndent, p.left);
    f.setProperty(rtfprop::RightIndent, p.right);
    f.setProperty(rtfprop::FirstIndent, p.first);
    f.setProperty(rtfprop::SpaceBefore, p.before);
    f.setProperty(rtfprop::SpaceAfter, p.after);
    f.setProperty(rtfprop::LineSpacing, p.lineSpacing);
    f.setProperty(rtfprop::LineMultiple, p.lineMultiple);
    if (!p.tabs.empty()) {
        QList<QVariant> tabs;
        // Each stop is stored as a point: x is the position in twips and y the type of tab.
        for (const TabStop& t : p.tabs)
            tabs.append(QPoint(t.position, static_cast<int>(t.type)));
        f.setProperty(rtfprop::TabStops, tabs);
    }
    return f;
}

void Reader::ParagraphBreak()
{
    // Waiting text belongs to the paragraph being ended, so it has to be in the block before the
    // format is set and a new block begun.
    FlushBytes();
    FlushText();
    // FlushText places the cursor only when it has text to write; an empty paragraph still needs
    // to be sent to the cell or the document.
    Place(S().para.inTable);
    m_cursor.setBlockFormat(MakeBlockFormat(S().para));
    // The paragraph mark's format is what an empty paragraph is as tall as.
    if (m_blockEmpty)
        m_cursor.setBlockCharFormat(MakeCharFormat(S().chr));
    // The new block starts with a plain format because its own is not known until its end. The
    // character format carries over from the current state.
    m_cursor.insertBlock(QTextBlockFormat(), MakeCharFormat(S().chr));
    m_blockEmpty = true;
    m_endsWithPar = true;
}

void Reader::Finish()
{
    FlushBytes();
    FlushText();
    // A table still open is inserted now, which also moves the cursor back into the document for
    // the lines below.
    Place(false);
    // Each \par opens a new block, so "a\par" leaves a second, empty one; deleting the break
    // before it leaves a single paragraph. A document with just one block has no such break to
    // remove.
    if (m_endsWithPar && m_doc.blockCount() > 1) {
        // The control keeps no empty paragraph after a document's last \par.
        m_cursor.deletePreviousChar();
        return;
    }
    m_cursor.setBlockFormat(MakeBlockFormat(S().para));
    if (m_blockEmpty)
        m_cursor.setBlockCharFormat(MakeCharFormat(S().chr));
}

void Reader::FontTableText(char c)
{
    if (m_fontBeingRead < 0)
        return;
    if (c == ';') {
        FontEntry& fe = m_fonts[m_fontBeingRead];
        // The name is decoded only at its semicolon, when the character set written before it is
        // known.
        const int cp = fe.codePage > 0 ? fe.codePage
                       : CodePageOfCharset(fe.charset) > 0 ? CodePageOfCharset(fe.charset)
                                                           : m_ansiCodePage;
        fe.name = DecodeCodePage(cp, m_fontNameBytes).trimmed();
        m_fontNameBytes.clear();
        return;
    }
    if (static_cast<unsigned char>(c) >= 0x20 && m_fontNameBytes.size() < 256)
        m_fontNameBytes.append(c);
}

// Kept apart from FontTableText so that an escaped byte is part of the name whatever its value;
// \'3b is a semicolon but does not end the entry.
void Reader::FontTableByte(unsigned char b)
{
    if (m_fontBeingRead >= 0 && m_fontNameBytes.size() < 256)
        m_fontNameBytes.append(static_cast<char>(b));
}

void Reader::ColorTableText(char c)
{
    if (c != ';')
        return;
    // In "\colortbl;\red255;" the first semicolon comes with no component set, which makes entry 0
    // automatic, and the second stores red as entry 1.
    if (m_colors.size() < (1u << 16))
        m_colors.push_back(m_colorTouched ? m_colorBeingRead : QColor());
    // Back to black, so a component the next entry leaves out counts as 0.
    m_colorBeingRead = QColor(0, 0, 0);
    m_colorTouched = false;
}

void Reader::PictureText(char c)
{
    const int v = HexValue(c);
    if (v < 0)
        return;
    PictureState& p = m_picture;
    // Two digits make a byte: "4d" gives 4 * 16 + 13 = 77. Spaces and line ends return above
    // without touching the waiting digit, so a pair may be split by them.
    if (p.pendingNibble < 0) {
        p.pendingNibble = v;
    } else {
        p.data.append(static_cast<char>(p.pendingNibble * 16 + v));
        p.pendingNibble = -1;
    }
}

void Reader::EndPicture(const PictureState& pic)
{
    RtfPictureSpec spec;
    spec.kind = pic.kind;
    spec.picw = pic.picw;
    spec.pich = pic.pich;
    spec.mapMode = pic.mapMode;
    spec.bitsPerPixel = pic.bitsPerPixel;
    spec.planes = pic.planes;
    spec.widthBytes = pic.widthBytes;
    std::shared_ptr<const TGraphic> g = MakeRtfPicture(spec, pic.data);
    if (!g)
        return;   // a kind we cannot draw, or damaged data: nothing is shown

    // Goal size in twips; without one the picture's own size stands.
    int w = pic.goalw, h = pic.goalh;
    // If either goal is missing both are replaced, so the width and height come from the same
    // source and keep their proportions.
    if (w <= 0 || h <= 0) {
        const bool metafile = pic.kind == RtfPictureKind::Wmf || pic.kind == RtfPictureKind::Emf;
        if (metafile && pic.picw > 0 && pic.pich > 0) {
            // An inch is 2540 HIMETRIC units or 1440 twips, so 5080 units become 2880 twips. The
            // product is taken in 64 bits because it can exceed an int.
            w = static_cast<int>(static_cast<long long>(pic.picw) * 1440 / 2540);  // HIMETRIC
            h = static_cast<int>(static_cast<long long>(pic.pich) * 1440 / 2540);
        } else {
            // 1440 twips to the inch over 96 pixels makes 15 twips a pixel.
            w = g->Width() * 15;   // pixels of a 96-dpi screen
            h = g->Height() * 15;
        }
    }
    // The scale applies to the goal and to the natural size alike: 3000 twips at 50 per cent
    // become 1500. The lower limit keeps the size above zero.
    w = Clamp(static_cast<long long>(w) * pic.scalex / 100, 1, kMaxTwips);
    h = Clamp(static_cast<long long>(h) * pic.scaley / 100, 1, kMaxTwips);
    InsertPicture(std::move(g), w, h);
}

void Reader::InsertPicture(std::shared_ptr<const TGraphic> g, int wTwips, int hTwips)
{
    // The text before the picture goes in first, or the picture would overtake it.
    FlushBytes();
    FlushText();
    Place(S().para.inTable);
    QTextCharFormat f = MakeCharFormat(S().chr);
    f.setObjectType(kRtfPictureObject);
    // The index is taken before the picture is added, so it is the position the picture gets.
    // Whoever draws the object finds it in the result's list by this number.
    f.setProperty(rtfprop::PictureIndex, static_cast<int>(m_result.pictures.size()));
    f.setProperty(rtfprop::PictureWidth, wTwips);
    f.setProperty(rtfprop::PictureHeight, hTwips);
    m_result.pictures.push_back(std::move(g));
    m_cursor.insertText(QString(QChar::ObjectReplacementCharacter), f);
    m_blockEmpty = false;
    m_endsWithPar = false;
}

// Sends what follows into a cell of a table when inTable, else into the
// document, ending the table gathered so far.
void Reader::Place(bool inTable)
{
    // Nothing happens when the cursor is already where it should be, so this can be called before
    // each write. The end of a row does not end the table; only content outside a cell does.
    if (inTable && !m_inCell)
        BeginCell();
    else if (!inTable && m_tableText)
        EndTable();
}

// Runs only while no cell is open, since it saves the cursor as the place in the document. The two
// block flags are saved with it because they describe that place and not the cell.
void Reader::BeginCell()
{
    m_main = Target{m_cursor, m_blockEmpty, m_endsWithPar};
    if (!m_tableText) {
        m_tableText = std::make_unique<QTextDocument>();
        // This document is only a staging area, so keeping an undo history for it would be wasted
        // memory.
        m_tableText->setUndoRedoEnabled(false);
        m_cursor = QTextCursor(m_tableText.get());
    } else {
        m_cursor = QTextCursor(m_tableText.get());
        m_cursor.movePosition(QTextCursor::End);
        // Each cell starts in a block of its own, while the first one uses the block an empty
        // document already has. If the first cell has two paragraphs it covers blocks 0 and 1, and
        // the next starts at block 2.
        m_cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    }
    m_inCell = true;
    m_cellFirstBlock = m_cursor.blockNumber();
    m_blockEmpty = true;
    m_endsWithPar = false;
}

// Ends the cell being read (its last paragraph takes the paragraph format
// in force) and goes back to the document.
void Reader::CloseCell()
{
    if (!m_inCell)
        return;
    m_cursor.setBlockFormat(MakeBlockFormat(S().para));
    if (m_blockEmpty)
        m_cursor.setBlockCharFormat(MakeCharFormat(S().chr));
    // \cell ends the last paragraph without opening another, so the block the cursor is in is the
    // last of the cell.
    const int last = m_cursor.blockNumber();
    // Cells over the limit are joined to the last one kept, so their text is not lost.
    if (static_cast<int>(m_rowCells.size()) < kRtfMaxCells)
        m_rowCells.push_back(RtfCellText{m_cellFirstBlock, last});
    else
        m_rowCells.back().lastBlock = last;   // cells follow each other in the text
    m_inCell = false;
    // The document goes on exactly where BeginCell left it.
    m_cursor = m_main.cursor;
    m_blockEmpty = m_main.blockEmpty;
    m_endsWithPar = m_main.endsWithPar;
}

// \cell: the paragraph it ends is in a table, whatever \intbl said.
void Reader::CellWord()
{
    // Set before the flush, because FlushText decides by it where the waiting text goes. It stays
    // set in this group until \pard or \itap0 clears it.
    S().para.inTable = true;
    FlushBytes();
    FlushText();
    // For an empty cell nothing was flushed, so this opens the cell that the next call closes, and
    // the column is not lost.
    Place(true);
    CloseCell();
}

void Reader::RowWord()
{
    FlushBytes();
    FlushText();
    // Text after the last \cell is still in an open cell, which is closed here as the final one of
    // the row.
    CloseCell();
    EndRowCells();
}

void Reader::EndRowCells()
{
    // A \row with no cells before it adds no row.
    if (m_rowCells.empty())
        return;
    m_rows.push_back(RtfTableRow{m_rowDef.Def(), std::move(m_rowCells)});
    // A vector that has been moved from need not be empty, so it is cleared for the next row.
    m_rowCells.clear();
}

void Reader::EndTable()
{
    // A table cut short has an open cell or a row without \row; both are completed here, with the
    // row definition as it stands.
    CloseCell();
    EndRowCells();
    // Taking the document out of the member marks the table as ended, so Place will not end it
    // again. The local keeps it alive until its text has been copied into the table below.
    const std::unique_ptr<QTextDocument> text = std::move(m_tableText);
    const std::vector<RtfTableRow> rows = std::move(m_rows);
    m_rows.clear();
    if (rows.empty())
        return;
    // CloseCell has already put the cursor back in the document, so the table goes in where the
    // text before it stopped.
    InsertRtfTable(m_cursor, rows, *text);
    m_blockEmpty = true;
    m_endsWithPar = false;
}

// The signature has to be at the very first byte; with a space or a byte order mark before it the
// data is read as plain text.
bool LooksLikeRtf(const QByteArray& bytes)
{
    return bytes.startsWith("{\\rtf") || bytes.startsWith("{\\urtf");
}

void ReadPlainText(const QByteArray& bytes, QTextDocument& doc)
{
    doc.clear();
    QTextCursor cursor(&doc);
    cursor.beginEditBlock();
    QTextCharFormat f;
    f.setFontFamilies(QStringList{ResolveFontFamily(QStringLiteral("Times New Roman"),
                                                    FontFamilyClass::Roman)});
    // 240 twips are 12 points, the same size RTF text has without \fs.
    SetCharHeightTwips(f, 240);
    QTextBlockFormat b;
    b.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    cursor.setBlockFormat(b);
    cursor.setBlockCharFormat(f);
    QString text = QString::fromUtf8(bytes);
    // Pairs are replaced before single carriage returns, or each would count as two line ends.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QChar(u'\r'), QChar(u'\n'));
    const QStringList lines = text.split(QChar(u'\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // A break goes between lines and not after the last, so empty input leaves one empty
        // paragraph that already has its formats from above.
        if (i > 0)
            cursor.insertBlock(b, f);
        cursor.insertText(lines[i], f);
    }
    cursor.endEditBlock();
}

} // namespace

// The document's old content is replaced either way. Plain text returns a default result, which
// holds no pictures.
RtfReadResult ReadRtf(const QByteArray& rtf, QTextDocument& doc)
{
    if (!LooksLikeRtf(rtf)) {
        ReadPlainText(rtf, doc);
        return {};
    }
    Reader reader(rtf, doc);
    return reader.Run();
}

} // namespace sld
