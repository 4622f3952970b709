/*
 * Parses a text of type lines with FileTypeList::Parse, then looks up extensions with TypeOf. The
 * cases cover comments, tabs, CRLF, a last line without a line end, malformed lines, an extension
 * listed twice, case folding and lookups that must find nothing.
 */
#include "server/common/file_type_list.h"

#include <gtest/gtest.h>

namespace lf {
namespace {

TEST(FileTypeListTest, ReadsTypesAndTheirExtensions) {
    const FileTypeList list = FileTypeList::Parse(
        "# a comment line\n"
        "application/pdf\t\t\t\t\tpdf\n"
        "video/quicktime\t\t\t\t\tqt mov\r\n"
        "image/svg+xml  svg svgz   # a comment after the extensions\n"
        "application/spdx+json\t\t\tspdx.json\n"
        "text/x-csh\t\t\t\t\tcsh\n"
        "application/x-csh\t\t\t\tcsh\n"
        "application/x-ext\t\t\t\tUPPER\n"
        "text/plain\n"
        "notatype\t\t\t\t\tnope\n"
        "/half\t\t\t\t\t\thalf\n"
        "  \t\n"
        "image/webp webp");  // no line end at the end
    struct Case {
        const char* extension;
        const char* type;
        const char* what;
    };
    const Case cases[] = {
        {".pdf", "application/pdf", "one extension"},
        {".mov", "video/quicktime", "the second of two"},
        {".qt", "video/quicktime", "the first of two"},
        {".svgz", "image/svg+xml", "a comment behind"},
        {".csh", "text/x-csh", "listed twice: the first type"},
        {".upper", "application/x-ext", "extensions are kept in lower case"},
        {".webp", "image/webp", "the last line"},
        {".json", "", "an extension with a dot is none a path ends in"},
        {".nope", "", "a line without a type"},
        {".half", "", "a type without its kind"},
        {".txt", "", "a type without extensions"},
        {"pdf", "", "without its dot"},
        {".", "", "a dot alone"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // TypeOf takes the extension with its leading dot; without the dot nothing is found.
        EXPECT_EQ(list.TypeOf(c.extension), c.type);
    }
    // The eight are pdf, qt, mov, svg, svgz, csh, upper and webp; the second csh, the dotted
    // extension and the rejected lines add none.
    EXPECT_EQ(list.Count(), 8u);
}

}  // namespace
}  // namespace lf
