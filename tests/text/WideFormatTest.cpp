// The wide formatter: a table of format cases, its two errors, truncation
// at the buffer's end and growth past the first buffer.

#include "text/FormatSettings.h"
#include "text/WideFormat.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One call of the formatter. The arguments are a vector, so a row can hold none, one or several of
// mixed types.
struct FormatCase {
    const char* name;
    std::u16string format;
    std::vector<TVarRec> args;
    std::u16string expected;
};

class WideFormat : public testing::Test {
protected:
    // The formatter's float types read the process settings; these cases
    // use the plain ones.
    void SetUp() override { saved = FormatSettings(); FormatSettings() = TFormatSettings{}; }
    // Puts back the settings the process had, so the plain ones set above do not leak into other
    // tests.
    void TearDown() override { FormatSettings() = saved; }
    TFormatSettings saved;
};

TEST_F(WideFormat, Cases)
{
    // A named array decays to a pointer, which makes this argument a wide C string and not a
    // std::u16string.
    const char16_t wideC[] = u"wide C";
    const FormatCase cases[] = {
        {"plain_text_unchanged", u"abc", {}, u"abc"},
        {"percent_percent", u"100%%", {}, u"100%"},
        {"lone_percent_at_end_dropped", u"100%", {}, u"100"},
        {"format_ends_inside_specifier", u"a%5", {42}, u"a"},
        {"format_ends_after_dot", u"a%-3.", {42}, u"a"},
        {"format_ends_after_index", u"a%0:", {42}, u"a"},
        {"signed_decimal", u"%d", {-42}, u"-42"},
        {"width_pads_left", u"%5d", {42}, u"   42"},
        {"minus_pads_right", u"%-5d|", {42}, u"42   |"},
        {"width_smaller_than_text", u"%1d", {12345}, u"12345"},
        {"precision_zero_pads_after_sign", u"%.3d", {-5}, u"-005"},
        {"precision_16_applies", u"%.16d", {7}, u"0000000000000007"},
        {"precision_above_16_ignored", u"%.20d", {7}, u"7"},
        {"unsigned_of_negative", u"%u", {-1}, u"4294967295"},
        {"hex_upper_for_lower_x", u"%x", {255}, u"FF"},
        {"hex_of_negative_32_bit", u"%x", {-1}, u"FFFFFFFF"},
        {"int64_decimal", u"%d", {std::int64_t{-9000000000}}, u"-9000000000"},
        {"int64_hex", u"%.4X", {std::int64_t{0x1ABCDEF01}}, u"1ABCDEF01"},
        {"pointer_eight_digits", u"%p", {reinterpret_cast<void*>(0x1234)}, u"00001234"},
        {"index_reorders", u"%1:d %0:d", {1, 2}, u"2 1"},
        {"index_then_continues", u"%1:d %d %0:d", {1, 2, 3}, u"2 3 1"},
        {"index_then_minus", u"%0:-3d|", {7}, u"7  |"},
        {"star_width", u"%*d", {4, 7}, u"   7"},
        {"star_negative_width_is_zero", u"%*d", {-4, 7}, u"7"},
        {"star_precision", u"%.*d", {3, 7}, u"007"},
        {"star_from_non_integer_is_zero", u"%*d|", {u'x', 7}, u"7|"},
        {"star_negative_precision_none", u"%.*s", {-1, std::u16string(u"abc")}, u"abc"},
        {"upper_case_type", u"%D", {3}, u"3"},
        {"wide_string", u"[%s]", {std::u16string(u"\u0105\u0107")}, u"[\u0105\u0107]"},
        {"wide_string_precision", u"%.2s", {std::u16string(u"abcdef")}, u"ab"},
        {"wide_string_precision_zero", u"%.0s|", {std::u16string(u"abc")}, u"|"},
        {"wide_c_string", u"%s", {wideC}, u"wide C"},
        {"wide_c_string_bounded", u"%.4s", {wideC}, u"wide"},
        {"ansi_string_utf8", u"%s", {std::string("B\xC5\x82\xC4\x85" "d")}, u"B\u0142\u0105d"},
        {"ansi_c_string", u"%5s", {"ab"}, u"   ab"},
        {"short_string", u"%s", {TShortString("short")}, u"short"},
        {"char_argument", u"%s", {'Q'}, u"Q"},
        {"char_argument_high_byte", u"%s", {'\xE9'}, u"\u00E9"},
        {"variant_value", u"%s", {TVariant{TVariant::vsValue, u"v"}}, u"v"},
        {"variant_null_empty", u"<%s>", {TVariant{TVariant::vsNull, u"x"}}, u"<>"},
        {"program_progress_line", u"Slajd: %d / %d", {3, 42}, u"Slajd: 3 / 42"},
        {"huge_extended_question_marks", u"%.2f", {1e300L}, u"???"},
        {"huge_extended_any_type", u"%g|%e|%n|%m", {1e300L, 1e301L, 1e302L, 1e303L}, u"???|???|???|???"},
        {"infinity_question_marks", u"%f", {std::numeric_limits<long double>::infinity()}, u"???"},
        {"negative_huge_ordinary", u"%.2f", {-1e300L}, u"-1E300"},
        {"nan_ordinary", u"%f", {std::numeric_limits<long double>::quiet_NaN()}, u"NAN"},
        {"currency_argument", u"%f", {TCurrency{-12500}}, u"-1.25"},
        {"float_width", u"%8.2f", {3.14159L}, u"    3.14"},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        // An error is caught inside the loop, so it fails its own row and the remaining rows still
        // run.
        try {
            EXPECT_EQ(WideFmtStr(c.format, c.args), c.expected);
        } catch (const EConvertError& e) {
            ADD_FAILURE() << "raised: " << e.what();
        }
    }
}

TEST_F(WideFormat, Errors)
{
    struct ErrorCase {
        const char* name;
        std::u16string format;
        std::vector<TVarRec> args;
        std::string message;
    };
    // The message quotes the failing specifier alone, without the text around it: "x %5s" reports
    // %5s. Two errors are told apart: an argument of the wrong type, and no argument at the
    // position asked for. In the last row the specifier has 36 characters and the quote stops
    // after 30, which are the four of "%0:-" and 26 of the zeros.
    const ErrorCase cases[] = {
        {"string_type_for_integer", u"x %5s", {1}, "Format '%5s' invalid or incompatible with argument"},
        {"missing_second_argument", u"%d %d", {1}, "No argument for format '%d'"},
        {"no_arguments", u"%s", {}, "No argument for format '%s'"},
        {"index_past_end", u"%3:d", {1}, "No argument for format '%3:d'"},
        {"integer_type_for_float", u"%d", {1.5}, "Format '%d' invalid or incompatible with argument"},
        {"float_type_for_integer", u"%f", {1}, "Format '%f' invalid or incompatible with argument"},
        {"unknown_type", u"%z", {1}, "Format '%z' invalid or incompatible with argument"},
        {"boolean_never_accepted", u"%s", {true}, "Format '%s' invalid or incompatible with argument"},
        {"wide_char_never_accepted", u"%s", {u'a'}, "Format '%s' invalid or incompatible with argument"},
        {"object_never_accepted", u"%p", {TObjectRef{}}, "Format '%p' invalid or incompatible with argument"},
        {"interface_never_accepted", u"%s", {TInterfaceRef{}}, "Format '%s' invalid or incompatible with argument"},
        {"specifier_cut_to_30", u"%0:-" + std::u16string(30, u'0') + u"5d", {true},
         "Format '%0:-" + std::string(26, '0') + "' invalid or incompatible with argument"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // The result is dropped because the call has to throw; reaching the next line is the
            // failure.
            WideFmtStr(c.format, c.args);
            ADD_FAILURE() << "no error raised";
        } catch (const EConvertError& e) {
            // The expected side is a std::string, so this compares the characters and not two
            // pointers.
            EXPECT_EQ(e.what(), c.message);
        }
    }
}

TEST_F(WideFormat, BufferLengthCutsSilently)
{
    // The buffer is filled with a marker so that a write beyond the allowed length would show.
    char16_t buffer[8] = {u'#', u'#', u'#', u'#', u'#', u'#', u'#', u'#'};
    const std::u16string format = u"abcdef";
    // The length given is 3 although the array holds 8. The return value is the number of units
    // written, not the length the full text would have had.
    EXPECT_EQ(WideFormatBuf(buffer, 3, format.data(), 6, {}), 3u);
    EXPECT_EQ(std::u16string(buffer, 4), u"abc#");  // no terminator written

    // A padded argument is cut at the end of the buffer too.
    const TVarRec args[] = {42};
    // The full text would be x, three blanks and 42. Four units hold the x and the blanks, so both
    // digits are lost and no error is raised.
    EXPECT_EQ(WideFormatBuf(buffer, 4, u"x%5d", 4, args), 4u);
    EXPECT_EQ(std::u16string(buffer, 4), u"x   ");
    // FmtLen bounds the format; it need not be terminated.
    EXPECT_EQ(WideFormatBuf(buffer, 8, u"abcdef", 2, {}), 2u);
    // A buffer of length zero is allowed and takes nothing.
    EXPECT_EQ(WideFormatBuf(buffer, 0, u"abc", 3, {}), 0u);
}

TEST_F(WideFormat, GrowsPastTheFirstBuffer)
{
    // Far beyond the first buffer, so a result that was cut there would come out shorter than the
    // argument. The format itself is just two units long, so it is the argument that forces the
    // growth.
    const std::u16string big(10000, u'\u0142');
    const TVarRec args[] = {big};
    EXPECT_EQ(WideFmtStr(u"%s", args), big);
    // Right at the first buffer's capacity (4,097 units) the result must
    // still come out whole.
    const std::u16string edge(4097, u'e');
    // A text that exactly fills a buffer looks the same as one that was cut at its end, which
    // makes this length worth its own case.
    const TVarRec edgeArgs[] = {edge};
    EXPECT_EQ(WideFmtStr(u"%s", edgeArgs), edge);
    // A long format without specifiers takes the growing path at once.
    const std::u16string longFormat(5000, u'f');
    EXPECT_EQ(WideFmtStr(longFormat, {}), longFormat);
    // An empty format gives an empty result without needing any argument.
    EXPECT_EQ(WideFmtStr(u"", {}), u"");
}

TEST_F(WideFormat, LoadedEntries)
{
    // The format comes from the string table by its id: entry 11 is "Slajd: %d / %d", and the two
    // numbers fill it in order.
    const TVarRec progress[] = {3, 42};
    EXPECT_EQ(WideFmtLoadStr(11, progress), u"Slajd: 3 / 42");
    const TVarRec screen[] = {1024, 768};
    EXPECT_EQ(WideFmtLoadStr(101, screen), u"Program wymaga rozdzielczo\u015Bci 1024 x 768.");
    // Id 200 has no entry, so the loaded format is empty. The result is empty too, and the two
    // unused arguments raise no error.
    EXPECT_EQ(WideFmtLoadStr(200, progress), u"");
}

} // namespace
