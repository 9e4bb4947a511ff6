// Small PDF documents written by the tests themselves.
#ifndef TESTS_PDF_FIXTURE_H
#define TESTS_PDF_FIXTURE_H

#include <string>
#include <vector>

struct FixturePage {
    std::string content;  // content stream
    float w = 612, h = 792;
    int rotate = 0;
    std::string extraResources;  // e.g. "/XObject << /X1 7 0 R >>"; a /Font entry replaces the shared fonts
    std::string boxes;           // the page's box entries instead of "/MediaBox [0 0 w h]"
    bool broken = false;         // a page PDFium refuses to load (not a page dictionary)
};

// A document whose pages share the font resources /F1 (Helvetica) and /F2 (Courier).
// Extra objects (numbered from 1000, e.g. form XObjects) are appended verbatim as
// "<n> 0 obj\n<body>\nendobj\n".
std::string fixture_pdf(const std::vector<FixturePage>& pages,
                        const std::vector<std::pair<int, std::string>>& extra = {});
std::string fixture_write(const std::string& name, const std::string& bytes);  // path in a temp dir
std::string fixture_dir();

#endif
