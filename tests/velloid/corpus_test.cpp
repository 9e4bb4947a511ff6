// Every real drawing opens or fails cleanly, every page loads or reports -2, nothing crashes.
#include <gtest/gtest.h>

#include <dirent.h>
#include <stddef.h>
#include <fstream>
#include <sstream>

#include "page_output_hash.h"
#include "pdf_fixture.h"
#include "test_util.h"

#ifndef VEMORA_CORPUS_DIR
#define VEMORA_CORPUS_DIR "../shared/corpus"
#endif

static std::vector<std::string> corpus_files() {
    std::vector<std::string> out;
    if (DIR* d = opendir(VEMORA_CORPUS_DIR)) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            if (n.size() > 4 && n.substr(n.size() - 4) == ".pdf") out.push_back(VEMORA_CORPUS_DIR "/" + n);
        }
        closedir(d);
    }
    std::sort(out.begin(), out.end());
    return out;
}

static void sweep(const std::string& path, bool mustOpen) {
    testing::internal::CaptureStderr();
    int n = velloid_open(path.c_str());
    std::string err = testing::internal::GetCapturedStderr();
    if (n < 0) {
        EXPECT_FALSE(mustOpen) << path;
        EXPECT_EQ(n, -1);
        EXPECT_NE(err.find("[velloid] cannot open "), std::string::npos) << path;
        return;
    }
    for (int p = 0; p < n; p++) {
        int rc = velloid_load_page(p);
        EXPECT_TRUE(rc == 0 || rc == -2) << path << " page " << p;
        if (rc == 0) {
            EXPECT_GT(velloid_page_width(), 0.0f);
            EXPECT_NE(velloid_stats()[0], 0);
        }
    }
    wait_worker_idle(n - 1, n);
    velloid_close();
}

TEST(Corpus, EveryDrawingOpensOrFailsCleanly) {
    std::vector<std::string> files = corpus_files();
    if (files.empty()) GTEST_SKIP() << "no corpus at " VEMORA_CORPUS_DIR;
    for (const std::string& f : files) sweep(f, f.find("broken_") == std::string::npos);
}

TEST(Corpus, TruncatedDrawingFailsOrOpensWithoutCrashing) {
    std::vector<std::string> files = corpus_files();
    if (files.empty()) GTEST_SKIP() << "no corpus at " VEMORA_CORPUS_DIR;
    for (const std::string& f : files) {
        if (f.find("mech_flange") == std::string::npos && f.find("text_heavy") == std::string::npos) continue;
        std::ifstream in(f, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        std::string bytes = ss.str();
        for (size_t cut : {bytes.size() / 2, bytes.size() - 200, (size_t)1000})
            sweep(fixture_write("truncated.pdf", bytes.substr(0, cut)), false);
    }
}

// A page built twice, each time from a freshly opened document, gives the same bytes: textures,
// instances, line records and groups, images, snap corners and the statistics line up to its
// timings. The glyph outlines are banded on a second thread and fonts lie at other addresses in
// each open; neither may show in the output.
static uint64_t page_output_hash(const std::string& path, int page) {
    if (velloid_open(path.c_str()) < 1 || velloid_load_page(page) != 0) return 0;
    uint64_t h = page_output_hash();
    velloid_close();
    return h;
}

TEST(Corpus, APageBuildsToTheSameBytesEveryTime) {
    const char* pages[] = {"text_heavy_paper_14p.pdf", "mech_drawing_A4_kompas3d.pdf",
                           "type3_pk_fonts_pdftex.pdf", "cadastral_extract_A4_itext.pdf",
                           "arch_floorplans_A1_autocad2017.pdf"};
    velloid_set_line_mode(1);
    for (const char* name : pages) {
        std::string path = std::string(VEMORA_CORPUS_DIR "/") + name;
        if (!std::ifstream(path)) GTEST_SKIP() << "no corpus at " VEMORA_CORPUS_DIR;
        uint64_t first = page_output_hash(path, 0);
        ASSERT_NE(first, 0u) << name;
        for (int run = 0; run < 2; run++)
            EXPECT_EQ(page_output_hash(path, 0), first) << name << ", build " << run + 2;
    }
    velloid_set_line_mode(0);
}
