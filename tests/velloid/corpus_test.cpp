// Every real drawing opens or fails cleanly, every page loads or reports -2, nothing crashes.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fstream>
#include <sstream>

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
