#ifndef TESTS_TEMP_DIR_H
#define TESTS_TEMP_DIR_H

// A fresh folder under /tmp for one test, removed with everything in it when the test ends.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

struct TempDir {
    std::string path;
    explicit TempDir(const char* prefix = "vemora_test") {
        std::string tmpl = std::string("/tmp/") + prefix + "_XXXXXX";
        path = mkdtemp(tmpl.data()) ? tmpl : "";
    }
    ~TempDir() {
        if (!path.empty()) std::filesystem::remove_all(path);
    }
    // Writes a file of these bytes in the folder; its path.
    std::string put(const std::string& name, const std::string& bytes) const {
        std::string p = path + "/" + name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
};

#endif
