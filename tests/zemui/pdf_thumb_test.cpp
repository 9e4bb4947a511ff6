// Thumbnails: the preview file a request writes in both back ends, its size and name, and when a
// request does nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "pdf_test_util.h"
#include "zemui_pdf.h"

namespace {

// An A4 portrait page, its upper half black.
std::string a4_path() {
    FixturePage p;
    p.w = 595.276f, p.h = 841.89f;
    p.content = "0 0 0 rg 0 421 595.276 421 re f\n";
    static std::string path = fixture_write("thumb_a4.pdf", fixture_pdf({p}));
    return path;
}

// The file once it appears (a worker writes it), "" after 30 s.
std::string wait_file(const std::string& path) {
    for (int i = 0; i < 600; i++) {
        std::ifstream f(path, std::ios::binary);
        if (f) {
            std::stringstream s;
            s << f.rdbuf();
            return s.str();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return "";
}

long mtime_ns(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_mtim.tv_sec * 1000000000L + st.st_mtim.tv_nsec : -1;
}

TEST(PdfThumb, AnA4PageBecomesA362By512PreviewInBothBackEnds) {
    ASSERT_EQ(pdfw_init(), 1);
    for (int vector = 1; vector >= 0; vector--) {
        SCOPED_TRACE(vector ? "library" : "PDFium");
        vector ? bind_vector() : bind_cpu();
        std::string png = fixture_dir() + (vector ? "/v.png" : "/c.png");
        std::string ppm = png.substr(0, png.size() - 3) + "ppm";
        zemui_pdf_thumbnail_async(a4_path().c_str(), png.c_str(), 512);
        std::string data = wait_file(ppm);
        const std::string head = "P6\n362 512\n255\n";
        ASSERT_EQ(data.substr(0, head.size()), head);
        ASSERT_EQ(data.size(), head.size() + 362 * 512 * 3);
        const unsigned char* px = (const unsigned char*)data.data() + head.size();
        EXPECT_LT(px[(100 * 362 + 180) * 3], 40);   // top half: black
        EXPECT_GT(px[(400 * 362 + 180) * 3], 215);  // bottom half: white
        EXPECT_EQ(access(png.c_str(), F_OK), -1);   // only the ".ppm" is written
        EXPECT_EQ(access((ppm + ".tmp").c_str(), F_OK), -1);
    }
    bind_vector();
}

TEST(PdfThumb, OnlyAMissingOrOlderPreviewIsWritten) {
    ASSERT_EQ(pdfw_init(), 1);
    bind_vector();
    std::string png = fixture_dir() + "/again.png", ppm = fixture_dir() + "/again.ppm";
    zemui_pdf_thumbnail_async(a4_path().c_str(), png.c_str(), 64);
    ASSERT_FALSE(wait_file(ppm).empty());
    // Older than the document: the next request renews it.
    struct timeval old[2] = {{1000, 0}, {1000, 0}};
    ASSERT_EQ(utimes(ppm.c_str(), old), 0);
    zemui_pdf_thumbnail_async(a4_path().c_str(), png.c_str(), 64);
    for (int i = 0; i < 600 && mtime_ns(ppm) == 1000000000000L; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    long renewed = mtime_ns(ppm);
    EXPECT_GT(renewed, 1000000000000L);
    // Not older: nothing is done (the file keeps its time).
    zemui_pdf_thumbnail_async(a4_path().c_str(), png.c_str(), 64);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(mtime_ns(ppm), renewed);
    // Requests that start nothing.
    std::string never = fixture_dir() + "/never.png";
    zemui_pdf_thumbnail_async((fixture_dir() + "/no such.pdf").c_str(), never.c_str(), 64);
    zemui_pdf_thumbnail_async(a4_path().c_str(), never.c_str(), 7);
    zemui_pdf_thumbnail_async(a4_path().c_str(), ".png", 64);  // shorter than 5: no file name
    zemui_pdf_thumbnail_async(a4_path().c_str(), "", 64);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(access((fixture_dir() + "/never.ppm").c_str(), F_OK), -1);
    EXPECT_EQ(access(".ppm", F_OK), -1);
}

}  // namespace
