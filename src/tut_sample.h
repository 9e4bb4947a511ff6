// The tour's sample drawing: a two-page Letter PDF 1.4 with a small floor plan in vector strokes,
// built as text so the program needs no PDF file of its own. The output is pure ASCII, every line
// ends with a single line feed, and it is the same bytes on every call.
//
// The plan's top wall is 360 points long: 5 paper inches, 30 ft at 6 ft per inch.
#pragma once

#include <string>
#include <vector>

// Writer state: the output so far, its length, and each object's start offset (object n at n - 1),
// which the cross-reference table lists.
extern std::string g_tpb;
extern int g_tp_off;
extern std::vector<int> g_tp_offs;

void tp_put(const std::string& text);
void tp_obj_begin(int n);
void tp_stream_obj(int n, const std::string& content);
void tp_xref_line(int offset);

// Builds the whole document from scratch (the writer state is reset first).
std::string tut_sample_pdf();

// Writes the document to path, replacing any file there. Returns the number of bytes written, or
// -1 when the file cannot be opened or not all of it reached the disk.
int tut_write_sample(const char* path);

std::string tut_cat(const std::string& a, const std::string& b, const std::string& c);
std::string tut_cat4(const std::string& a, const std::string& b, const std::string& c, const std::string& d);
std::string tut_i2s(int n);
