// json.h — a strict JSON reader (RFC 8259) for the release manifest, with dotted lookup.
//
// Reads untrusted text, but only after the manifest's signature has been checked. Accepts every
// valid JSON text with at most 64 nested arrays and objects, rejects everything else: no
// comments, no trailing commas, no byte order mark, no control characters or invalid UTF-8 in
// strings, no lone surrogates. Numbers, true and false keep their text as written.
//
// USAGE
//   UJson root;
//   if (ujson_parse(text, len, &root) == 0) {
//     std::string v;
//     if (ujson_text(&root, "artifacts.vemora.linux-x64.url", &v)) ...
//   }
//
// RESULTS
//   ujson_parse: 0, or -1 for anything that is not one JSON text.
#pragma once

#include <stddef.h>
#include <string>
#include <vector>

enum UJsonKind { UJSON_NULL, UJSON_BOOL, UJSON_NUMBER, UJSON_STRING, UJSON_ARRAY, UJSON_OBJECT };

struct UJson {
    UJsonKind kind = UJSON_NULL;
    std::string text;               // a string's UTF-8, a number or boolean as written
    std::vector<std::string> keys;  // an object's keys, parallel to items
    std::vector<UJson> items;       // array elements or object values, in order
};

enum { UJSON_MAX_DEPTH = 64 };

int ujson_parse(const char* text, size_t len, UJson* out);
// The node at a dotted path: object components match the first member with that key (1 to
// 127 bytes), array components are decimal indexes. NULL when any step fails.
const UJson* ujson_find(const UJson* root, const char* path);
// The text of a string, number or boolean at path (objects, arrays and null count as missing,
// and so does a text with a NUL byte, which no C text can carry). 1 found, 0 not.
int ujson_text(const UJson* root, const char* path, std::string* out);
// The same for a node in hand.
int ujson_node_text(const UJson* node, std::string* out);
