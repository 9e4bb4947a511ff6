/*
 * Builds small PDF files in memory and stores them in a temporary directory for the tests.
 * fixture_pdf first collects object bodies by number, then writes them in ascending order while
 * noting byte offsets, and finally derives the cross-reference table and trailer from those
 * offsets. Bodies must therefore be final before writing starts.
 */
#include "pdf_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <unistd.h>

std::string fixture_pdf(const std::vector<FixturePage>& pages,
                        const std::vector<std::pair<int, std::string>>& extra) {
    // Objects: 1 catalog, 2 page tree, 3 Helvetica, 4 Courier, then per page (page, contents).
    std::map<int, std::string> objs;
    objs[1] = "<< /Type /Catalog /Pages 2 0 R >>";
    std::string kids;
    // Page i is object 10 + 2i and its contents the next number, so the third page is 14 and 15.
    // Numbers 5 to 9 stay free for extra objects.
    for (size_t i = 0; i < pages.size(); i++) kids += std::to_string(10 + 2 * i) + " 0 R ";
    objs[2] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>";
    objs[3] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
    objs[4] = "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>";
    for (size_t i = 0; i < pages.size(); i++) {
        const FixturePage& p = pages[i];
        int po = 10 + 2 * (int)i, co = po + 1;
        char box[96];
        snprintf(box, sizeof box, "[0 0 %g %g]", p.w, p.h);
        // A broken page is still listed and counted in the page tree, but its object is a font
        // dictionary instead of a page.
        if (p.broken)
            objs[po] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
        else
            objs[po] =
                "<< /Type /Page /Parent 2 0 R " +
                (p.boxes.empty() ? "/MediaBox " + std::string(box) : p.boxes) +
                (p.rotate ? " /Rotate " + std::to_string(p.rotate) : "") + " /Resources << " +
                (p.extraResources.find("/Font") == std::string::npos ? "/Font << /F1 3 0 R /F2 4 0 R >> "
                                                                     : "") +
                p.extraResources + " >> /Contents " + std::to_string(co) + " 0 R >>";
        objs[co] =
            "<< /Length " + std::to_string(p.content.size()) + " >>\nstream\n" + p.content + "\nendstream";
    }
    // Runs after the standard objects are filled in, so an extra with the same number replaces one
    // of them.
    for (auto& [n, body] : extra) objs[n] = body;

    std::string out = "%PDF-1.7\n";
    std::map<int, size_t> offs;
    for (auto& [n, body] : objs) {
        offs[n] = out.size();
        out += std::to_string(n) + " 0 obj\n" + body + "\nendobj\n";
    }
    // The map is sorted, so its last key is the highest number; a single page ends at 11, giving
    // size 12 with entry 0 included.
    int size = objs.rbegin()->first + 1;
    size_t xref = out.size();
    out += "xref\n0 " + std::to_string(size) + "\n0000000000 65535 f \n";
    // Unused numbers need an entry too, because the table is one unbroken run from 0. Each entry
    // must be exactly 20 bytes, which is why a space precedes the newline.
    for (int n = 1; n < size; n++) {
        char line[32];
        if (offs.count(n))
            snprintf(line, sizeof line, "%010zu 00000 n \n", offs[n]);
        else
            snprintf(line, sizeof line, "0000000000 65535 f \n");
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(size) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return out;
}

std::string fixture_dir() {
    // Kept for the whole process, so all fixtures share one directory; if mkdtemp fails, the
    // working directory is used.
    static std::string dir;
    if (dir.empty()) {
        char tmpl[] = "/tmp/velloid_test_XXXXXX";
        const char* d = mkdtemp(tmpl);
        dir = d ? d : ".";
    }
    return dir;
}

std::string fixture_write(const std::string& name, const std::string& bytes) {
    std::string path = fixture_dir() + "/" + name;
    FILE* f = fopen(path.c_str(), "wb");
    // A failed open is not reported here; the path is returned regardless. An existing file of the
    // same name is overwritten.
    if (f) {
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
    return path;
}
