/*
 * Checks the generated tutorial PDF first as raw bytes and then through a real PDF reader. The
 * byte tests follow the file's own references, from startxref to the cross-reference table to the
 * objects, and from a stream's declared length to its end marker. A pinned size and hash catch
 * other changes in the output, and the write test compares the file on disk with the string in
 * memory.
 */
#include "tut_sample.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

// PDFium ships without headers; these are the few calls this check needs.
extern "C" {
typedef struct fpdf_document_t__* FPDF_DOCUMENT;
typedef struct {
    float width;
    float height;
} FS_SIZEF;
void FPDF_InitLibrary();
FPDF_DOCUMENT FPDF_LoadMemDocument(const void* data, int size, const char* password);
int FPDF_GetPageCount(FPDF_DOCUMENT doc);
int FPDF_GetPageSizeByIndexF(FPDF_DOCUMENT doc, int index, FS_SIZEF* size);
void FPDF_CloseDocument(FPDF_DOCUMENT doc);
}

namespace {

std::string sha256_hex(const std::string& s) {
    unsigned char md[32];
    unsigned int len = 0;
    EVP_Digest(s.data(), s.size(), md, &len, EVP_sha256(), nullptr);
    std::string hex;
    char b[3];
    for (unsigned int i = 0; i < len; i++) {
        // Two hex digits and the terminator fill the three bytes of b.
        std::snprintf(b, sizeof b, "%02x", md[i]);
        hex += b;
    }
    return hex;
}

// Base 10 is given so that a zero-padded offset such as 0000000015 reads as 15 and not as octal.
// Parsing stops at the first character that is not a digit.
long number_at(const std::string& s, size_t pos) { return std::strtol(s.c_str() + pos, nullptr, 10); }

TEST(TutSample, HeaderAndCrossReferenceOffsets) {
    std::string pdf = tut_sample_pdf();
    ASSERT_EQ(pdf.rfind("%PDF-1.4\n", 0), 0u);
    ASSERT_EQ(pdf.size() >= 6 ? pdf.substr(pdf.size() - 6) : "", "%%EOF\n");

    size_t sx = pdf.rfind("startxref\n");
    ASSERT_NE(sx, std::string::npos);
    long xref = number_at(pdf, sx + 10);
    const std::string table = "xref\n0 7\n0000000000 65535 f \n";
    ASSERT_EQ(pdf.compare(xref, table.size(), table), 0);

    size_t entry = xref + table.size();
    // Entry 0 heads the free list, so the objects start at 1. An entry takes 20 bytes: a ten-digit
    // offset, then the ten characters compared below.
    for (int n = 1; n <= 6; n++, entry += 20) {
        std::string line = pdf.substr(entry, 20);
        ASSERT_EQ(line.substr(10), " 00000 n \n") << "entry " << n;
        long off = number_at(line, 0);
        std::string head = std::to_string(n) + " 0 obj\n";
        EXPECT_EQ(pdf.compare(off, head.size(), head), 0) << "object " << n;
        // The offset must land at the start of a line, not on a matching text inside one.
        EXPECT_EQ(pdf[off - 1], '\n') << "object " << n;
    }
    EXPECT_EQ(pdf.compare(entry, 8, "trailer\n"), 0);
}

TEST(TutSample, StreamLengthsCountContentOnly) {
    std::string pdf = tut_sample_pdf();
    int streams = 0;
    for (size_t at = pdf.find("/Length "); at != std::string::npos; at = pdf.find("/Length ", at + 1)) {
        long len = number_at(pdf, at + 8);
        // 11 is the length of " >>\nstream\n", so body is the first content byte.
        size_t body = pdf.find(" >>\nstream\n", at) + 11;
        EXPECT_EQ(pdf.compare(body + len, 11, "\nendstream\n"), 0) << "stream " << streams;
        // The first end marker must sit right behind the declared length, after one newline, so a
        // length running on into a later stream fails.
        EXPECT_EQ(pdf.find("endstream", body), (size_t)(body + len + 1));
        streams++;
    }
    EXPECT_EQ(streams, 2);
}

TEST(TutSample, SameBytesEveryTimeAndPinned) {
    std::string a = tut_sample_pdf();
    std::string b = tut_sample_pdf();
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.size(), 1071u);
    EXPECT_EQ(sha256_hex(a), "df2f13a77845aa14e279da7584e18552f0eb668089d17f960f161472159bb23e");
}

TEST(TutSample, WriteReportsBytesOrFailure) {
    std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "tut_sample_test";
    std::filesystem::create_directories(dir);
    std::string path = (dir / "tutorial_sample.pdf").string();
    {
        std::ofstream old(path);
        old << std::string(5000, 'x');  // a longer old file must not leave a tail behind
    }
    std::string pdf = tut_sample_pdf();
    EXPECT_EQ(tut_write_sample(path.c_str()), (int)pdf.size());
    std::ifstream in(path, std::ios::binary);
    std::stringstream got;
    got << in.rdbuf();
    EXPECT_EQ(got.str(), pdf);

    EXPECT_EQ(tut_write_sample((dir / "missing" / "x.pdf").string().c_str()), -1);
    std::filesystem::remove_all(dir);
}

TEST(TutSample, OpensAsTwoLetterPages) {
    std::string pdf = tut_sample_pdf();
    FPDF_InitLibrary();
    // PDFium reads from this buffer while the document is open, so pdf has to outlive doc.
    FPDF_DOCUMENT doc = FPDF_LoadMemDocument(pdf.data(), (int)pdf.size(), nullptr);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(FPDF_GetPageCount(doc), 2);
    for (int i = 0; i < 2; i++) {
        FS_SIZEF sz{};
        ASSERT_TRUE(FPDF_GetPageSizeByIndexF(doc, i, &sz));
        // 612 by 792 points is 8.5 by 11 inches at 72 points per inch.
        EXPECT_EQ(sz.width, 612.0f);
        EXPECT_EQ(sz.height, 792.0f);
    }
    FPDF_CloseDocument(doc);
}

}  // namespace
