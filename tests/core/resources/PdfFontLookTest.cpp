// The look a stand-in face must have for a font of the page: from the words of real producers'
// font names (TeX's short names included) and the descriptor's values.

#include <gtest/gtest.h>

#include <string>

#include "resources/PdfFontLook.h"

using namespace folvane;

namespace {

struct LookCase {
    const char* name;
    int flags;
    int weight;
    float stemV;
    float italicAngle;
    // 's' serif, 'a' sans, 'm' fixed pitch.
    char kind;
    bool bold;
    bool italic;
};

const LookCase kCases[] = {
    {"LONDBM+CMR10", 4, 0, 69, 0, 's', false, false},
    {"ABCDEF+CMBX12", 4, 0, 109, 0, 's', true, false},
    {"CMTI10", 4, 0, 68, -14.04f, 's', false, true},
    {"CMSL10", 4, 0, 0, 0, 's', false, true},
    {"LONDCH+CMTT10", 4, 0, 69, 0, 'm', false, false},
    {"CMSS10", 4, 0, 78, 0, 'a', false, false},
    {"CMSSBX10", 4, 0, 0, 0, 'a', true, false},
    {"SFRM1000", 4, 0, 0, 0, 's', false, false},
    {"LMRoman10-Bold", 4, 0, 0, 0, 's', true, false},
    {"LMMono10-Regular", 4, 0, 0, 0, 'm', false, false},
    {"LMSans10-Oblique", 4, 0, 0, 0, 'a', false, true},
    {"Helvetica-Bold", 32, 0, 0, 0, 'a', true, false},
    {"Arial,BoldItalic", 32, 0, 0, 0, 'a', true, true},
    {"Times-Italic", 34, 0, 0, 0, 's', false, true},
    {"Courier", 33, 0, 0, 0, 'm', false, false},
    // Only the descriptor tells: fixed pitch, serif, force bold, weight, italic flag.
    {"F1", 1, 0, 0, 0, 'm', false, false},
    {"F2", 2, 0, 0, 0, 's', false, false},
    {"F3", 2 | 262144, 0, 0, 0, 's', true, false},
    {"F4", 32, 700, 0, 0, 'a', true, false},
    {"F5", 32 | 64, 0, 0, 0, 'a', false, true},
    // A stem tells only when the name names no family: Ghostscript measures its own stems.
    {"F6", 4, 0, 114, 0, 'a', true, false},
    {"PPVPFS+LiberationSerif", 4, 0, 114, 0, 's', false, false},
    {"TJGBOE+LiberationSerif-Bold", 4, 0, 109, 0, 's', true, false},
    {"MXEUAH+DejaVuSans", 4, 0, 268, 0, 'a', false, false},
    // Nothing tells: sans, regular.
    {"XYZABC+Unknown", 4, 0, 0, 0, 'a', false, false},
};

} // namespace

TEST(PdfFontLookTest, NamesAndDescriptorsGiveTheLook)
{
    for (const LookCase& c : kCases) {
        const PdfSubstituteFontStyle look = PdfFontLook::FromName(c.name, c.flags, c.weight, c.stemV, c.italicAngle);
        const char kind = look.fixedPitch ? 'm' : look.serif ? 's' : 'a';
        EXPECT_EQ(c.kind, kind) << c.name;
        EXPECT_EQ(c.bold, look.weight >= 600) << c.name;
        EXPECT_EQ(c.italic, look.italic) << c.name;
        const std::string first = PdfFontLook::FaceNames(look).front();
        EXPECT_EQ(c.kind == 'm', first.find("Mono") != std::string::npos) << c.name << " " << first;
        EXPECT_EQ(c.kind == 's', first.find("Serif") != std::string::npos) << c.name << " " << first;
        EXPECT_EQ(c.bold, first.find("Bold") != std::string::npos) << c.name << " " << first;
    }
}
