// The updater's strict readers and its version order, case by case.
#include "config.h"
#include "hash.h"
#include "json.h"
#include "manifest.h"
#include "sig.h"
#include "version.h"

#include <gtest/gtest.h>
#include <openssl/ec.h>
#include <openssl/ecdsa.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

// [SECTION] JSON

struct JsonCase {
    const char* name;
    // A std::string and not a C text, because one case holds a NUL byte: its length of 4 hands [1]
    // and the NUL to the parser.
    std::string text;
    bool valid;
};

// nested(3) gives [[[]]]; the parser must take 64 levels and refuse 65.
std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(UpdaterJson, AcceptsValidAndRejectsInvalidTexts) {
    const JsonCase cases[] = {
        {"empty object", "{}", true},
        {"empty array", "[]", true},
        {"zero", "0", true},
        {"minus zero", "-0", true},
        {"exponent", "1.5e10", true},
        {"signed exponent", "-1.0E-2", true},
        {"exponent plus", "2e+3", true},
        {"string", "\"a\"", true},
        {"literals", "[true,false,null]", true},
        {"whitespace everywhere", " \t\r\n[ 1 , 2 ]\n ", true},
        {"nested", "{\"a\":{\"b\":[1,{\"c\":\"d\"}]}}", true},
        {"escapes", "\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"", true},
        {"unicode escape", "\"\\u00e9\\u00E9\"", true},
        {"surrogate pair", "\"\\ud83d\\ude00\"", true},
        {"raw UTF-8", "\"\xc3\xa9\xe2\x80\x94\xf0\x9f\x98\x80\"", true},
        {"escaped NUL", "\"\\u0000\"", true},
        {"duplicate keys", "{\"a\":1,\"a\":2}", true},
        {"64 nested arrays", nested(64), true},
        {"nothing", "", false},
        {"only whitespace", "  ", false},
        {"trailing comma in array", "[1,]", false},
        {"trailing comma in object", "{\"a\":1,}", false},
        {"missing comma", "[1 2]", false},
        {"lone comma", "[,]", false},
        {"two values", "1 2", false},
        {"leading zero", "01", false},
        {"bare fraction dot", "1.", false},
        {"no integer part", ".5", false},
        {"plus sign", "+1", false},
        {"empty exponent", "1e", false},
        {"lone minus", "-", false},
        {"NaN", "NaN", false},
        {"Infinity", "-Infinity", false},
        {"unterminated string", "\"abc", false},
        {"unknown escape", "\"\\x\"", false},
        {"short unicode escape", "\"\\u12\"", false},
        {"lone high surrogate", "\"\\ud800\"", false},
        {"high surrogate then letter", "\"\\ud800\\u0041\"", false},
        {"lone low surrogate", "\"\\udc00\"", false},
        {"raw tab in string", "\"a\tb\"", false},
        {"raw newline in string", "\"a\nb\"", false},
        {"unquoted key", "{a:1}", false},
        {"single quotes", "{'a':1}", false},
        {"missing colon", "{\"a\" 1}", false},
        {"garbage after value", "[1]x", false},
        {"cut literal", "tru", false},
        {"literal with tail", "nulls", false},
        {"comment", "/*x*/1", false},
        {"byte order mark", "\xef\xbb\xbf{}", false},
        {"overlong UTF-8", "\"\xc0\x80\"", false},
        {"UTF-8 surrogate", "\"\xed\xa0\x80\"", false},
        {"beyond U+10FFFF", "\"\xf4\x90\x80\x80\"", false},
        {"cut UTF-8", "\"\xe2\x80\"", false},
        {"stray continuation byte", "\"\x80\"", false},
        {"65 nested arrays", nested(65), false},
        {"NUL byte outside strings", std::string("[1]\0", 4), false},
    };
    for (const JsonCase& c : cases) {
        UJson root;
        EXPECT_EQ(ujson_parse(c.text.data(), c.text.size(), &root) == 0, c.valid) << c.name;
    }
}

TEST(UpdaterJson, KeepsTextsAsWrittenAndDecodesStrings) {
    const std::string text =
        "{\"n\":1.50,\"b\":true,\"s\":\"\\u00e9\\ud83d\\ude00\\n\",\"z\":\"a\\u0000b\",\"o\":{},\"a\":[],"
        "\"u\":null,"
        "\"d\":\"first\",\"d\":\"second\"}";
    UJson root;
    ASSERT_EQ(ujson_parse(text.data(), text.size(), &root), 0);
    struct {
        const char* path;
        bool found;
        const char* text;
    } cases[] = {
        {"n", true, "1.50"},    {"b", true, "true"}, {"s", true, "\xc3\xa9\xf0\x9f\x98\x80\n"},
        {"d", true, "first"},   {"z", false, ""},  // a NUL byte cannot travel in a C text
        {"o", false, ""},       {"a", false, ""},    {"u", false, ""},
        {"missing", false, ""},
    };
    for (const auto& c : cases) {
        std::string v;
        EXPECT_EQ(ujson_text(&root, c.path, &v) == 1, c.found) << c.path;
        if (c.found) {
            EXPECT_EQ(v, c.text) << c.path;
        }
    }
}

// A path is split at its dots, and each part is a key in an object or a decimal index from 0 in an
// array. So changelog.1.version goes to the second entry and gives 1.3; 01 means the same index.
// An empty part, a sign, a letter, an index past the end or a huge one finds nothing, and so does
// going on below a string.
TEST(UpdaterJson, DottedLookupThroughObjectsAndArrays) {
    // A part of 127 bytes is found and one of 128 is not, although both keys are in the object.
    std::string long_key(128, 'k');
    std::string key127(127, 'k');
    const std::string text =
        "{\"artifacts\":{\"vemora\":{\"linux-x64\":{\"url\":\"https://x/y.run\"}}},"
        "\"changelog\":[{\"version\":\"1.2\"},{\"version\":\"1.3\"}],\"" +
        long_key + "\":1,\"" + key127 + "\":2,\"a.b\":3}";
    UJson root;
    ASSERT_EQ(ujson_parse(text.data(), text.size(), &root), 0);
    struct {
        std::string path;
        const char* text;  // nullptr: nothing
    } cases[] = {
        {"artifacts.vemora.linux-x64.url", "https://x/y.run"},
        {"changelog.1.version", "1.3"},
        {"changelog.01.version", "1.3"},
        {"changelog.2.version", nullptr},
        {"changelog.x.version", nullptr},
        {"changelog.-1.version", nullptr},
        {"changelog.99999999999999999999999.version", nullptr},
        {"changelog..version", nullptr},
        {"artifacts.vemora.linux-x64.url.more", nullptr},
        {"artifacts..vemora", nullptr},
        {key127, "2"},
        {long_key, nullptr},
        {"a.b", nullptr},  // a dot always separates components
        {"", nullptr},
    };
    for (const auto& c : cases) {
        std::string v;
        int found = ujson_text(&root, c.path.c_str(), &v);
        EXPECT_EQ(found == 1, c.text != nullptr) << c.path;
        if (c.text && found) {
            EXPECT_EQ(v, c.text) << c.path;
        }
    }
}

// [SECTION] base64 and DER

TEST(UpdaterSig, Base64Rules) {
    // Space, tab, CR and LF are skipped, but a vertical tab is refused, and so are the URL-safe
    // characters - and _. The rest must form groups of four with = only at the very end. QQ==
    // shows the padding: Q is 16, so the first byte is 16 * 4 + 16 / 16 = 65, the letter A.
    struct {
        const char* text;
        bool ok;
        const char* bytes;
    } cases[] = {
        {"", true, ""},
        {"QQ==", true, "A"},
        {"QUI=", true, "AB"},
        {"QUJD", true, "ABC"},
        {"QUJD\r\nREVG\r\n", true, "ABCDEF"},
        {" Q U\tJ D ", true, "ABC"},
        {"QUJDREVG", true, "ABCDEF"},
        {"Pz8/", true, "???"},
        {"QQ=", false, ""},
        {"QQ", false, ""},
        {"Q===", false, ""},
        {"====", false, ""},
        {"QQ=A", false, ""},
        {"=QQQ", false, ""},
        {"QQ==QUJD", false, ""},
        {"QUJ$", false, ""},
        {"QU-_", false, ""},
        {"QUJD\v", false, ""},
    };
    for (const auto& c : cases) {
        std::vector<unsigned char> out;
        int r = usig_base64_decode(c.text, strlen(c.text), &out);
        EXPECT_EQ(r == 0, c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(std::string(out.begin(), out.end()), c.bytes) << c.text;
        }
    }
}

std::vector<unsigned char> bytes(std::initializer_list<int> list) {
    std::vector<unsigned char> v;
    for (int b : list) v.push_back((unsigned char)b);
    return v;
}

std::vector<unsigned char> cat(std::vector<std::vector<unsigned char>> parts) {
    std::vector<unsigned char> v;
    for (auto& p : parts) v.insert(v.end(), p.begin(), p.end());
    return v;
}

// The input must be one SEQUENCE of exactly two INTEGERs whose lengths match the bytes to the last
// one. r goes to rs[0..31] and s to rs[32..63], both right-aligned: 30 06 02 01 01 02 01 02 gives
// rs[31] = 1 and rs[63] = 2. Extra leading zeros are dropped, an integer whose first byte is 0x80
// or more is refused as negative, and so is a long form length below 128.
TEST(UpdaterSig, DerRules) {
    // 0x81 0x80 is the long form of 128, the smallest length that needs it: 127 zeros and a 7.
    // With its header r takes 131 bytes, and s adds 3, which gives the outer length 0x86 = 134.
    std::vector<unsigned char> r128 =
        cat({bytes({0x02, 0x81, 0x80}), std::vector<unsigned char>(127, 0), bytes({7})});
    // 0x21 = 33 value bytes that start with 1, so none can be dropped and r does not fit in 32.
    std::vector<unsigned char> r33 = cat({bytes({0x02, 0x21, 0x01}), std::vector<unsigned char>(32, 0)});
    // Also 33 bytes, but the first is the zero that keeps 0x80 from reading as a sign; without it
    // 32 remain, from 0x80 to 1.
    std::vector<unsigned char> r33_zero =
        cat({bytes({0x02, 0x21, 0x00, 0x80}), std::vector<unsigned char>(31, 1)});
    struct {
        const char* name;
        std::vector<unsigned char> der;
        bool ok;
        int r_first = 0, r_last = 0, s_last = 0;  // bytes of the 64-byte r‖s when ok
    } cases[] = {
        {"minimal", bytes({0x30, 0x06, 0x02, 0x01, 0x01, 0x02, 0x01, 0x02}), true, 0, 1, 2},
        {"leading zero before a high bit", bytes({0x30, 0x07, 0x02, 0x02, 0x00, 0x80, 0x02, 0x01, 0x03}),
         true, 0, 0x80, 3},
        {"extra leading zeros", bytes({0x30, 0x08, 0x02, 0x03, 0x00, 0x00, 0x05, 0x02, 0x01, 0x03}), true, 0,
         5, 3},
        {"zero", bytes({0x30, 0x06, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00}), true, 0, 0, 0},
        {"long form lengths", cat({bytes({0x30, 0x81, 0x86}), r128, bytes({0x02, 0x01, 0x09})}), true, 0, 7,
         9},
        {"33 bytes with a zero first", cat({bytes({0x30, 0x26}), r33_zero, bytes({0x02, 0x01, 0x01})}), true,
         0x80, 1, 1},
        {"negative r", bytes({0x30, 0x06, 0x02, 0x01, 0x80, 0x02, 0x01, 0x01}), false},
        {"negative s", bytes({0x30, 0x06, 0x02, 0x01, 0x01, 0x02, 0x01, 0xff}), false},
        {"33 significant bytes", cat({bytes({0x30, 0x26}), r33, bytes({0x02, 0x01, 0x01})}), false},
        {"not a sequence", bytes({0x31, 0x06, 0x02, 0x01, 0x01, 0x02, 0x01, 0x02}), false},
        {"not an integer", bytes({0x30, 0x06, 0x03, 0x01, 0x01, 0x02, 0x01, 0x02}), false},
        {"empty integer", bytes({0x30, 0x05, 0x02, 0x00, 0x02, 0x01, 0x02}), false},
        {"sequence too long", bytes({0x30, 0x07, 0x02, 0x01, 0x01, 0x02, 0x01, 0x02}), false},
        {"sequence too short", bytes({0x30, 0x05, 0x02, 0x01, 0x01, 0x02, 0x01, 0x02}), false},
        {"byte after the sequence", bytes({0x30, 0x06, 0x02, 0x01, 0x01, 0x02, 0x01, 0x02, 0x00}), false},
        {"byte after s inside", bytes({0x30, 0x07, 0x02, 0x01, 0x01, 0x02, 0x01, 0x02, 0x00}), false},
        {"one integer", bytes({0x30, 0x03, 0x02, 0x01, 0x01}), false},
        {"long form below 128", bytes({0x30, 0x81, 0x06, 0x02, 0x01, 0x01, 0x02, 0x01, 0x02}), false},
        {"five length bytes", bytes({0x30, 0x85, 0x00, 0x00, 0x00, 0x00, 0x06}), false},
        {"indefinite length", bytes({0x30, 0x80, 0x02, 0x01, 0x01, 0x02, 0x01, 0x02, 0x00, 0x00}), false},
        {"integer past the end", bytes({0x30, 0x06, 0x02, 0x01, 0x01, 0x02, 0x05, 0x02}), false},
        {"empty", bytes({}), false},
    };
    for (const auto& c : cases) {
        unsigned char rs[64];
        // 0xee makes a byte that the decoder leaves unwritten show up in the zero checks below.
        memset(rs, 0xee, sizeof rs);
        int r = usig_der_decode(c.der.data(), c.der.size(), rs);
        EXPECT_EQ(r == 0, c.ok) << c.name;
        if (!c.ok || r != 0) continue;
        EXPECT_EQ(rs[31], c.r_last) << c.name;
        EXPECT_EQ(rs[63], c.s_last) << c.name;
        EXPECT_EQ(rs[0], c.r_first) << c.name;  // right-aligned, zero-filled
        EXPECT_EQ(rs[32], 0) << c.name;
    }
}

// [SECTION] versions

TEST(UpdaterVersion, ValidForms) {
    // A valid version has two to four groups of digits. uver_groups counts the groups of a
    // well-formed text even when there are too few or too many, 5 for 1.2.3.4.5, and gives 0 when
    // a group is empty or holds another character.
    struct {
        const char* v;
        bool valid;
        int groups;
    } cases[] = {
        {"1.2", true, 2},        {"1.2.3.4", true, 4}, {"01.002", true, 2}, {"1", false, 1},
        {"1.2.3.4.5", false, 5}, {"1..2", false, 0},   {"1.2.", false, 0},  {".1.2", false, 0},
        {"1.2a", false, 0},      {"", false, 0},       {"1.-2", false, 0},  {" 1.2", false, 0},
        {"1.2 ", false, 0},      {"1,2", false, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(uver_valid(c.v) == 1, c.valid) << c.v;
        EXPECT_EQ(uver_groups(c.v), c.groups) << c.v;
    }
}

// Groups compare as numbers from the left, a missing one counts as 0, and equal versions are not
// newer. 1.0010 beats 1.9 because 0010 is 10. The long pair has first groups that exceed a 64-bit
// integer, so the comparison cannot go through one.
TEST(UpdaterVersion, Newer) {
    struct {
        const char *a, *b;
        bool newer;
    } cases[] = {
        {"1.10", "1.9", true},       {"1.9", "1.10", false},
        {"1.2", "1.2.0", false},     {"1.2.0", "1.2", false},
        {"01.2", "1.2", false},      {"1.2", "01.2", false},
        {"1.2.0.0.1", "1.2", false},  // only four groups count
        {"1.2.0.1", "1.2", true},    {"1.0010", "1.9", true},
        {"2.0", "10.0", false},      {"100000000000000000001.0", "99999999999999999999.0", true},
        {"1.2.3", "1.2.3", false},   {"1.2.4", "1.2.3", true},
        {"0.0.0.0", "", false},
    };
    for (const auto& c : cases) EXPECT_EQ(uver_newer(c.a, c.b) == 1, c.newer) << c.a << " vs " << c.b;
}

// [SECTION] the key and the signed manifest

struct TestKey {
    // The test that makes the key must free it: the struct has no destructor, and a copy shares
    // the pointer.
    EVP_PKEY* key = nullptr;
    std::string pem;
    unsigned char point[65];
};

// Encodes the public half twice, as PEM text for the parser under test and as a raw point to
// compare its result with. Use the point for P-256 only: one on P-384 takes 97 bytes, more than
// the 65 here.
TestKey make_key(const char* curve) {
    TestKey k;
    k.key = EVP_EC_gen(curve);
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PUBKEY(bio, k.key);
    char* data = nullptr;
    long n = BIO_get_mem_data(bio, &data);
    // data points into the BIO's own memory, so the text must be copied before BIO_free.
    k.pem.assign(data, (size_t)n);
    BIO_free(bio);
    size_t len = sizeof k.point;
    EVP_PKEY_get_octet_string_param(k.key, "encoded-pub-key", k.point, sizeof k.point, &len);
    return k;
}

std::string base64(const std::vector<unsigned char>& der) {
    // Four characters for each started group of three bytes, plus the NUL that EVP_EncodeBlock
    // writes: 71 bytes give 4 * 24 + 1 = 97. The returned n leaves the NUL out.
    std::vector<unsigned char> out(4 * ((der.size() + 2) / 3) + 1);
    int n = EVP_EncodeBlock(out.data(), der.data(), (int)der.size());
    return std::string((const char*)out.data(), (size_t)n);
}

std::vector<unsigned char> sign_der(EVP_PKEY* key, const std::string& text) {
    unsigned char digest[32];
    // EVP_PKEY_sign signs a finished digest and does not hash the text, so that happens first.
    uhash_buffer(text.data(), text.size(), digest);
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(key, nullptr);
    EVP_PKEY_sign_init(ctx);
    size_t len = 0;
    EVP_PKEY_sign(ctx, nullptr, &len, digest, 32);
    std::vector<unsigned char> sig(len);
    EVP_PKEY_sign(ctx, sig.data(), &len, digest, 32);
    // A DER signature varies in length with the values of r and s. The second call sets len to the
    // real size; zeros left behind it would be bytes after the sequence, which usig_der_decode
    // refuses.
    sig.resize(len);
    EVP_PKEY_CTX_free(ctx);
    return sig;
}

TEST(UpdaterKey, PemRules) {
    TestKey p256 = make_key("P-256");
    TestKey p384 = make_key("P-384");
    std::string cut = p256.pem;
    cut.erase(cut.find("-----END"), 4);
    std::string wrong_point = p256.pem;
    size_t body = wrong_point.find('\n') + 1;
    // An A becomes B and anything else A, so the character changes whatever key was made.
    wrong_point[body + 60] = wrong_point[body + 60] == 'A' ? 'B' : 'A';  // inside Y: off the curve
    struct {
        const char* name;
        std::string pem;
        bool ok;
    } cases[] = {
        {"P-256", p256.pem, true},     {"P-384", p384.pem, false},
        {"no end marker", cut, false}, {"point off the curve", wrong_point, false},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        unsigned char point[65];
        int r = usig_key_from_pem(c.pem.data(), c.pem.size(), point);
        EXPECT_EQ(r == 0, c.ok) << c.name;
        if (c.ok && r == 0) {
            EXPECT_EQ(memcmp(point, p256.point, 65), 0) << c.name;
        }
    }
    EVP_PKEY_free(p256.key);
    EVP_PKEY_free(p384.key);
}

// The first failing check sets the message: key present, base64, signature, JSON, version. Each
// failing row is good up to the check it is meant for, so the malformed manifest and the one with
// a single group are signed with our key. QUJD is valid base64 for ABC, which is not DER, and so
// fails one check later than the truncated signature.
TEST(UpdaterManifest, VerificationMessagesInOrder) {
    TestKey ours = make_key("P-256");
    TestKey other = make_key("P-256");
    const std::string good = "{\"version\":\"1.4.0\"}";
    const std::string single = "{\"version\":1}";
    const std::string malformed = "{\"version\":\"1.4.0\",}";
    std::string sig = base64(sign_der(ours.key, good));
    std::string wrapped;
    for (size_t i = 0; i < sig.size(); i += 16) wrapped += sig.substr(i, 16) + "\r\n";
    struct {
        const char* name;
        bool key;
        std::string manifest, sig;
        const char* msg;  // "" for success
    } cases[] = {
        {"valid", true, good, sig, ""},
        {"CRLF-wrapped signature", true, good, wrapped, ""},
        {"no key", false, good, sig, "bundle has no update key"},
        {"truncated signature", true, good, sig.substr(0, sig.size() - 1), "bad signature encoding"},
        {"signature is not DER", true, good, "QUJD", "manifest signature check failed"},
        {"signed by another key", true, good, base64(sign_der(other.key, good)),
         "manifest signature check failed"},
        {"manifest changed after signing", true, good + " ", sig, "manifest signature check failed"},
        {"malformed", true, malformed, base64(sign_der(ours.key, malformed)), "manifest is malformed"},
        {"one group", true, single, base64(sign_der(ours.key, single)), "manifest has a bad version"},
    };
    for (const auto& c : cases) {
        // The verifier reads the key from the global g_ucfg. The point is in place even in the row
        // without a key, so key_ok alone decides there.
        memcpy(g_ucfg.key_point, ours.point, 65);
        g_ucfg.key_ok = c.key;
        UJson root;
        int r = uman_verify_text(c.manifest, c.sig, &root);
        EXPECT_EQ(r == 0, c.msg[0] == 0) << c.name;
        EXPECT_STREQ(g_ucfg.verify_msg, c.msg) << c.name;
    }
    // Checking a text does not record its version, not even in the cases that succeed.
    EXPECT_STREQ(g_ucfg.manifest_version, "");
    EVP_PKEY_free(ours.key);
    EVP_PKEY_free(other.key);
}

// A version gives a line V, version, date, and each item a line I, kind, scope, text, parted by
// tabs. Tabs and line breaks inside a text are dropped, since they would read as separators. The
// entry 7 has a single group and the string is no object, so both are left out even when all are
// asked for; 1.6 as a number is taken, with an empty date. Entries keep the order of the manifest.
TEST(UpdaterManifest, NotesOfNewerVersionsOrAll) {
    const std::string text =
        "{\"version\":\"1.5\",\"changelog\":["
        "{\"version\":\"1.5\",\"date\":\"2025-03-01\",\"items\":[{\"kind\":\"fix\",\"scope\":\"pdf\","
        "\"text\":\"a\\tb\"},"
        "{\"kind\":\"new\",\"text\":\"line\\r\\nbreak\"}]},"
        "{\"version\":\"1.4\",\"date\":\"2025-02-01\",\"items\":[{\"kind\":\"fix\",\"scope\":\"\",\"text\":"
        "\"old\"}]},"
        "{\"version\":\"7\",\"items\":[]},\"not an entry\",{\"version\":1.6}]}";
    UJson root;
    ASSERT_EQ(ujson_parse(text.data(), text.size(), &root), 0);
    // With 0 as the third argument only versions newer than 1.4 are listed, which leaves out 1.4
    // itself; 1 brings it back.
    EXPECT_EQ(uman_notes(&root, "1.4", 0),
              "V\t1.5\t2025-03-01\nI\tfix\tpdf\tab\nI\tnew\t\tlinebreak\nV\t1.6\t\n");
    EXPECT_EQ(uman_notes(&root, "1.4", 1),
              "V\t1.5\t2025-03-01\nI\tfix\tpdf\tab\nI\tnew\t\tlinebreak\nV\t1.4\t2025-02-01\nI\tfix\t\told\n"
              "V\t1.6\t\n");
}

}  // namespace
