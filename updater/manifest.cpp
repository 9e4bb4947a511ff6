// Verifying the manifest and building its notes.
#include "manifest.h"

#include "config.h"
#include "hash.h"
#include "sig.h"
#include "version.h"

#include <stdio.h>
#include <string.h>

#include <vector>

// The release public key chosen at configure time (VEMORA_UPDATE_PUBKEY): RELEASE_KEY_PEM.
#include "release_key.inc"

void uman_load_key(void) {
    // Cleared first, so that each early return leaves the key marked unusable.
    g_ucfg.key_ok = 0;
    std::string pem;
    if (g_ucfg.key_file[0]) {
        // A replacement key that cannot be read leaves no key at all, never the built-in one.
        if (ufile_read(g_ucfg.key_file, 65536, &pem) != 0) return;
    } else {
        pem = RELEASE_KEY_PEM;
    }
    g_ucfg.key_ok = usig_key_from_pem(pem.data(), pem.size(), g_ucfg.key_point) == 0;
}

static int reject(const char* msg) {
    snprintf(g_ucfg.verify_msg, sizeof g_ucfg.verify_msg, "%s", msg);
    return -1;
}

// The signature is checked over the raw bytes before the JSON reader sees them. manifest_version
// is emptied at the start and filled only near the end, so a failure here never leaves an earlier
// version behind. Go by the result, not by out: with a bad version, out is already filled.
int uman_verify_text(const std::string& manifest, const std::string& sig, UJson* out) {
    g_ucfg.verify_msg[0] = 0;
    g_ucfg.manifest_version[0] = 0;
    if (!g_ucfg.key_ok) return reject("bundle has no update key");
    std::vector<unsigned char> der;
    if (usig_base64_decode(sig.data(), sig.size(), &der) != 0) return reject("bad signature encoding");
    unsigned char rs[64], digest[32];
    // An empty signature text decodes as base64 to zero bytes and is refused here, so it reports a
    // failed check, not a bad encoding.
    if (usig_der_decode(der.data(), der.size(), rs) != 0) return reject("manifest signature check failed");
    if (uhash_buffer(manifest.data(), manifest.size(), digest) != 0 ||
        !usig_verify(g_ucfg.key_point, digest, rs))
        return reject("manifest signature check failed");
    if (ujson_parse(manifest.data(), manifest.size(), out) != 0) return reject("manifest is malformed");
    std::string version;
    if (!ujson_text(out, "version", &version)) return reject("manifest has a bad version");
    snprintf(g_ucfg.manifest_version, sizeof g_ucfg.manifest_version, "%s", version.c_str());
    // Checks the stored copy, not the parsed string, so the text that was checked is the text
    // later code reads.
    if (!uver_valid(g_ucfg.manifest_version)) {
        g_ucfg.manifest_version[0] = 0;
        return reject("manifest has a bad version");
    }
    return 0;
}

int uman_verify_pair(const char* manifest_path, const char* sig_path, UJson* out) {
    std::string manifest, sig;
    g_ucfg.verify_msg[0] = 0;
    if (!g_ucfg.key_ok) return reject("bundle has no update key");
    if (ufile_read(sig_path, 65536, &sig) != 0) return reject("bad signature encoding");
    if (ufile_read(manifest_path, 16u << 20, &manifest) != 0) {
        // Keep the order of the checks: an unreadable signature encoding wins over the manifest.
        std::vector<unsigned char> der;
        if (usig_base64_decode(sig.data(), sig.size(), &der) != 0) return reject("bad signature encoding");
        return reject("manifest signature check failed");
    }
    return uman_verify_text(manifest, sig, out);
}

int uman_artifact(const UJson* manifest, const char* field, std::string* out) {
    char path[256];
    // With the app "vemora" and the field "url" this gives "artifacts.vemora.linux-x64.url".
    snprintf(path, sizeof path, "%s.%s.%s.%s", "artifacts", g_ucfg.app, UMAN_PLATFORM, field);
    return ujson_text(manifest, path, out);
}

// A missing field becomes an empty string, so the line keeps its number of columns; dropping tabs
// and line ends keeps a value from adding columns or lines.
static std::string clean(const UJson* node, const char* key) {
    std::string v;
    if (!ujson_text(node, key, &v)) return std::string();
    std::string s;
    for (char c : v)
        if (c != '\t' && c != '\r' && c != '\n') s.push_back(c);
    return s;
}

// A notes line cut to 2,047 bytes with its newline, never inside a UTF-8 sequence.
static void emit(std::string* out, const std::string& line) {
    size_t n = line.size();
    if (n > 2046) {
        // line[n] is the first byte left out. While it is a continuation byte the cut moves back
        // to the lead byte, which is dropped too: a two-byte character at 2045 and 2046 gives n =
        // 2045.
        n = 2046;
        while (n > 0 && ((unsigned char)line[n] & 0xC0) == 0x80) n--;
    }
    out->append(line, 0, n);
    out->push_back('\n');
}

// Keeps the manifest's order. Malformed entries and items are skipped one by one and do not fail
// the whole; without a changelog array the result is empty.
std::string uman_notes(const UJson* manifest, const char* installed, int all) {
    std::string out;
    const UJson* log = ujson_find(manifest, "changelog");
    if (!log || log->kind != UJSON_ARRAY) return out;
    for (const UJson& entry : log->items) {
        if (entry.kind != UJSON_OBJECT) continue;
        std::string version = clean(&entry, "version");
        if (!uver_valid(version.c_str())) continue;
        if (!all && !uver_newer(version.c_str(), installed)) continue;
        // Written before the items are looked at, so an entry without an items array still gets
        // its heading line.
        emit(&out, "V\t" + version + "\t" + clean(&entry, "date"));
        const UJson* items = ujson_find(&entry, "items");
        if (!items || items->kind != UJSON_ARRAY) continue;
        for (const UJson& item : items->items) {
            if (item.kind != UJSON_OBJECT) continue;
            emit(&out,
                 "I\t" + clean(&item, "kind") + "\t" + clean(&item, "scope") + "\t" + clean(&item, "text"));
        }
    }
    return out;
}
