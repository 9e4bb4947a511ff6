// The strict JSON reader and its dotted lookup.
#include "json.h"

#include <string.h>

namespace {

// Parses JSON text into a UJson tree by recursive descent and looks values up by dotted path. The
// parse functions share one Reader: each starts at p, moves it past what it accepted and answers
// -1 at the first error, which ends the whole parse. parse_value picks the function by the first
// character, and arrays and objects call it again for their members. ujson_parse empties the tree
// on failure, so a caller sees a complete document or nothing.
struct Reader {
    const unsigned char* p;
    const unsigned char* end;
    int depth;
};

int parse_value(Reader* r, UJson* out);

void skip_ws(Reader* r) {
    while (r->p < r->end && (*r->p == ' ' || *r->p == '\t' || *r->p == '\r' || *r->p == '\n')) r->p++;
}

// Compares only the word's own length. In "truex" the word is accepted here, and the leftover "x"
// fails in the caller, which expects a comma, a bracket or the end.
int literal(Reader* r, const char* word, UJsonKind kind, UJson* out) {
    size_t n = strlen(word);
    if ((size_t)(r->end - r->p) < n || memcmp(r->p, word, n) != 0) return -1;
    r->p += n;
    out->kind = kind;
    if (kind == UJSON_BOOL) out->text = word;
    return 0;
}

int is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

// Checks the form and keeps the source text, so no digits are lost to rounding: "1.50" stays
// "1.50".
int parse_number(Reader* r, UJson* out) {
    const unsigned char* start = r->p;
    if (r->p < r->end && *r->p == '-') r->p++;
    if (r->p >= r->end) return -1;
    // A leading zero stands alone. For "012" the number ends after "0" and the caller then fails
    // on the "1".
    if (*r->p == '0') {
        r->p++;
    } else if (*r->p >= '1' && *r->p <= '9') {
        while (r->p < r->end && is_digit(*r->p)) r->p++;
    } else {
        return -1;
    }
    if (r->p < r->end && *r->p == '.') {
        r->p++;
        if (r->p >= r->end || !is_digit(*r->p)) return -1;
        while (r->p < r->end && is_digit(*r->p)) r->p++;
    }
    if (r->p < r->end && (*r->p == 'e' || *r->p == 'E')) {
        r->p++;
        if (r->p < r->end && (*r->p == '+' || *r->p == '-')) r->p++;
        if (r->p >= r->end || !is_digit(*r->p)) return -1;
        while (r->p < r->end && is_digit(*r->p)) r->p++;
    }
    out->kind = UJSON_NUMBER;
    out->text.assign((const char*)start, (size_t)(r->p - start));
    return 0;
}

// Moves p only after all four digits have passed; both letter cases are accepted.
int hex4(Reader* r, unsigned* out) {
    if (r->end - r->p < 4) return -1;
    unsigned v = 0;
    for (int i = 0; i < 4; i++) {
        unsigned char c = r->p[i];
        unsigned d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return -1;
        v = v * 16 + d;
    }
    r->p += 4;
    *out = v;
    return 0;
}

// Expects a code point up to U+10FFFF that is not a surrogate, which parse_string ensures. U+20AC
// takes the three-byte branch and gives E2 82 AC.
void put_utf8(std::string* s, unsigned cp) {
    if (cp < 0x80) {
        s->push_back((char)cp);
    } else if (cp < 0x800) {
        s->push_back((char)(0xC0 | (cp >> 6)));
        s->push_back((char)(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        s->push_back((char)(0xE0 | (cp >> 12)));
        s->push_back((char)(0x80 | ((cp >> 6) & 0x3F)));
        s->push_back((char)(0x80 | (cp & 0x3F)));
    } else {
        s->push_back((char)(0xF0 | (cp >> 18)));
        s->push_back((char)(0x80 | ((cp >> 12) & 0x3F)));
        s->push_back((char)(0x80 | ((cp >> 6) & 0x3F)));
        s->push_back((char)(0x80 | (cp & 0x3F)));
    }
}

// The length of one well-formed UTF-8 sequence at p (no overlong forms, no surrogates, nothing
// above U+10FFFF), 0 when there is none.
size_t utf8_seq(const unsigned char* p, const unsigned char* end) {
    // Reads p[0] without a check, so p must be before end.
    unsigned char c = p[0];
    size_t n;
    unsigned lo = 0x80, hi = 0xBF;  // the allowed range of the second byte
    if (c < 0x80) return 1;
    // C0 and C1 could only start overlong forms of ASCII, so two-byte leads begin at C2.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        // Lower second bytes after E0 would be overlong; after ED, anything above 9F would encode
        // a surrogate (U+D800 to U+DFFF).
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        // After F0 a second byte below 90 would be overlong; after F4 one above 8F would pass
        // U+10FFFF.
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    if ((size_t)(end - p) < n) return 0;
    if (p[1] < lo || p[1] > hi) return 0;
    for (size_t i = 2; i < n; i++)
        if (p[i] < 0x80 || p[i] > 0xBF) return 0;
    return n;
}

int parse_string(Reader* r, std::string* out) {
    if (r->p >= r->end || *r->p != '"') return -1;
    r->p++;
    out->clear();
    for (;;) {
        if (r->p >= r->end) return -1;
        unsigned char c = *r->p;
        if (c == '"') {
            r->p++;
            return 0;
        }
        // Raw control characters, including line breaks and NUL, must be escaped inside a string.
        if (c < 0x20) return -1;
        if (c != '\\') {
            size_t n = utf8_seq(r->p, r->end);
            if (n == 0) return -1;
            out->append((const char*)r->p, n);
            r->p += n;
            continue;
        }
        r->p++;
        if (r->p >= r->end) return -1;
        c = *r->p++;
        switch (c) {
        case '"': out->push_back('"'); break;
        case '\\': out->push_back('\\'); break;
        case '/': out->push_back('/'); break;
        case 'b': out->push_back('\b'); break;
        case 'f': out->push_back('\f'); break;
        case 'n': out->push_back('\n'); break;
        case 'r': out->push_back('\r'); break;
        case 't': out->push_back('\t'); break;
        case 'u': {
            unsigned cp;
            if (hex4(r, &cp) != 0) return -1;
            if (cp >= 0xDC00 && cp <= 0xDFFF) return -1;  // a lone low surrogate
            if (cp >= 0xD800 && cp <= 0xDBFF) {
                unsigned lo;
                if (r->end - r->p < 2 || r->p[0] != '\\' || r->p[1] != 'u') return -1;
                r->p += 2;
                if (hex4(r, &lo) != 0 || lo < 0xDC00 || lo > 0xDFFF) return -1;
                cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
            }
            put_utf8(out, cp);
            break;
        }
        default: return -1;
        }
    }
}

int parse_array(Reader* r, UJson* out) {
    r->p++;  // '['
    out->kind = UJSON_ARRAY;
    skip_ws(r);
    if (r->p < r->end && *r->p == ']') {
        r->p++;
        return 0;
    }
    for (;;) {
        out->items.emplace_back();
        // The pointer to the last item stays valid during the call, because the nested parse adds
        // only to that item's own vectors.
        if (parse_value(r, &out->items.back()) != 0) return -1;
        skip_ws(r);
        if (r->p >= r->end) return -1;
        if (*r->p == ']') {
            r->p++;
            return 0;
        }
        if (*r->p != ',') return -1;
        // After a comma another value is required: in "[1,]" parse_value meets "]", tries it as a
        // number and fails.
        r->p++;
    }
}

int parse_object(Reader* r, UJson* out) {
    r->p++;  // '{'
    out->kind = UJSON_OBJECT;
    skip_ws(r);
    if (r->p < r->end && *r->p == '}') {
        r->p++;
        return 0;
    }
    for (;;) {
        skip_ws(r);
        // keys[i] belongs to items[i], so the two vectors must grow together. Duplicate keys are
        // all kept; ujson_find returns the first.
        out->keys.emplace_back();
        if (parse_string(r, &out->keys.back()) != 0) return -1;
        skip_ws(r);
        if (r->p >= r->end || *r->p != ':') return -1;
        r->p++;
        out->items.emplace_back();
        if (parse_value(r, &out->items.back()) != 0) return -1;
        skip_ws(r);
        if (r->p >= r->end) return -1;
        if (*r->p == '}') {
            r->p++;
            return 0;
        }
        if (*r->p != ',') return -1;
        r->p++;
    }
}

int parse_value(Reader* r, UJson* out) {
    skip_ws(r);
    if (r->p >= r->end) return -1;
    switch (*r->p) {
    case '{':
    case '[': {
        // Limits the recursion, so deeply nested input fails instead of exhausting the stack. The
        // count drops again after each container, so siblings do not add up.
        if (++r->depth > UJSON_MAX_DEPTH) return -1;
        int result = *r->p == '{' ? parse_object(r, out) : parse_array(r, out);
        r->depth--;
        return result;
    }
    case '"': out->kind = UJSON_STRING; return parse_string(r, &out->text);
    case 't': return literal(r, "true", UJSON_BOOL, out);
    case 'f': return literal(r, "false", UJSON_BOOL, out);
    case 'n': return literal(r, "null", UJSON_NULL, out);
    default: return parse_number(r, out);
    }
}

}  // namespace

int ujson_parse(const char* text, size_t len, UJson* out) {
    *out = UJson();
    Reader r = {(const unsigned char*)text, (const unsigned char*)text + len, 0};
    if (parse_value(&r, out) != 0) {
        *out = UJson();
        return -1;
    }
    // Only blanks may follow the value; a second value or stray text fails the parse.
    skip_ws(&r);
    if (r.p != r.end) {
        *out = UJson();
        return -1;
    }
    return 0;
}

// Walks one path segment per round: for "a.0.b" it takes key "a", then item 0 of that array, then
// key "b". The node's kind decides how a segment is read, so "0" is a key in an object and an
// index in an array. A key that contains a dot cannot be reached. The result points into root and
// lasts only as long as root is unchanged.
const UJson* ujson_find(const UJson* root, const char* path) {
    const UJson* node = root;
    const char* p = path;
    for (;;) {
        const char* dot = strchr(p, '.');
        size_t n = dot ? (size_t)(dot - p) : strlen(p);
        if (node->kind == UJSON_OBJECT) {
            if (n < 1 || n > 127) return nullptr;
            const UJson* found = nullptr;
            for (size_t i = 0; i < node->keys.size(); i++) {
                if (node->keys[i].size() == n && memcmp(node->keys[i].data(), p, n) == 0) {
                    found = &node->items[i];
                    break;
                }
            }
            if (!found) return nullptr;
            node = found;
        } else if (node->kind == UJSON_ARRAY) {
            if (n < 1) return nullptr;
            size_t index = 0;
            for (size_t i = 0; i < n; i++) {
                if (p[i] < '0' || p[i] > '9') return nullptr;
                // Stops before the next multiplication, so a long run of digits cannot wrap around
                // to a valid index.
                if (index > node->items.size()) return nullptr;  // already out of range
                index = index * 10 + (size_t)(p[i] - '0');
            }
            if (index >= node->items.size()) return nullptr;
            node = &node->items[index];
        } else {
            return nullptr;
        }
        // A scalar is fine as the last node; if segments remain, the next round answers null.
        if (!dot) return node;
        p = dot + 1;
    }
}

int ujson_node_text(const UJson* node, std::string* out) {
    if (!node || (node->kind != UJSON_STRING && node->kind != UJSON_NUMBER && node->kind != UJSON_BOOL))
        return 0;
    if (memchr(node->text.data(), 0, node->text.size())) return 0;
    *out = node->text;
    return 1;
}

// A path that is not found gives 0 and leaves out unchanged, just like a null, an array or an
// object.
int ujson_text(const UJson* root, const char* path, std::string* out) {
    return ujson_node_text(ujson_find(root, path), out);
}
