// The tour's sample drawing, written byte for byte the same on every run so that its measurement
// file and the tour's wording (a 30 ft top wall at 6 ft per inch) always match the page.
#include "tut_sample.h"

#include <cstdio>

std::string g_tpb;
int g_tp_off = 0;
std::vector<int> g_tp_offs;

std::string tut_cat(const std::string& a, const std::string& b, const std::string& c) {
    std::string s;
    s.reserve(a.size() + b.size() + c.size());
    s += a;
    s += b;
    s += c;
    return s;
}

std::string tut_cat4(const std::string& a, const std::string& b, const std::string& c, const std::string& d) {
    return tut_cat(a, b, c) + d;
}

std::string tut_i2s(int n) { return std::to_string(n); }

void tp_put(const std::string& text) {
    g_tpb += text;
    g_tp_off += (int)text.size();
}

void tp_obj_begin(int n) {
    if ((int)g_tp_offs.size() < n) g_tp_offs.resize(n, 0);
    g_tp_offs[n - 1] = g_tp_off;
    tp_put(tut_cat(tut_i2s(n), " 0 obj\n", ""));
}

// The length counts the content only; the line feed before "endstream" belongs to the keyword.
void tp_stream_obj(int n, const std::string& content) {
    tp_obj_begin(n);
    tp_put(tut_cat("<< /Length ", tut_i2s((int)content.size()), " >>\nstream\n"));
    tp_put(content);
    tp_put("\nendstream\nendobj\n");
}

// Each entry is exactly 20 bytes, as readers index the table by entry size.
void tp_xref_line(int offset) {
    char line[32];
    std::snprintf(line, sizeof line, "%010d 00000 n \n", offset);
    tp_put(line);
}

std::string tut_sample_pdf() {
    g_tpb.clear();
    g_tp_off = 0;
    g_tp_offs.clear();

    tp_put("%PDF-1.4\n");
    tp_obj_begin(1);
    tp_put("<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
    tp_obj_begin(2);
    tp_put("<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>\nendobj\n");

    tp_obj_begin(3);
    tp_put(
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << >> "
        "/Contents 4 0 R >>\nendobj\n");
    // Page 1: a 360 x 240 pt plan with two interior walls, door openings painted white over the
    // walls, two double-line windows in the top wall and a dimension line with ticks below.
    tp_stream_obj(4, tut_cat4("0 G 1 j 4 w\n126 250 360 240 re S\n2 w\n306 250 m 306 400 l S\n"
                              "126 400 m 486 400 l S\n",
                              "1 G 9 w\n196 250 m 240 250 l S\n306 300 m 306 340 l S\n"
                              "380 400 m 424 400 l S\n",
                              "0 G 1 w\n170 490 m 250 490 l S\n170 486 m 250 486 l S\n"
                              "380 490 m 450 490 l S\n380 486 m 450 486 l S\n",
                              "2 w\n126 205 m 306 205 l S\n126 199 m 126 211 l S\n"
                              "306 199 m 306 211 l S\n"));

    tp_obj_begin(5);
    tp_put(
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << >> "
        "/Contents 6 0 R >>\nendobj\n");
    // Page 2 exists so the tour can show paging: three rooms and two dividing lines.
    tp_stream_obj(6, tut_cat("0 G 2 w\n80 430 200 160 re S\n320 430 212 160 re S\n"
                             "80 220 452 150 re S\n",
                             "1 w\n80 300 m 532 300 l S\n306 220 m 306 370 l S\n", ""));

    int xref = g_tp_off;
    tp_put("xref\n0 7\n0000000000 65535 f \n");
    for (int i = 0; i < 6; i++) tp_xref_line(g_tp_offs[i]);
    tp_put(tut_cat("trailer\n<< /Size 7 /Root 1 0 R >>\nstartxref\n", tut_i2s(xref), "\n%%EOF\n"));
    return g_tpb;
}

int tut_write_sample(const char* path) {
    std::string pdf = tut_sample_pdf();
    FILE* f = std::fopen(path, "wb");
    if (!f) return -1;
    size_t n = std::fwrite(pdf.data(), 1, pdf.size(), f);
    // A short or unflushed write leaves a truncated PDF; report it rather than open a broken file.
    if (std::fclose(f) != 0 || n != pdf.size()) return -1;
    return (int)n;
}
