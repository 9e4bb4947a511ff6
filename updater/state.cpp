// The state line: parse, read, write.
#include "state.h"

#include "config.h"
#include "log.h"

#include <stdio.h>
#include <string.h>

#include <string>

static void copy_field(char* out, size_t cap, const char* s, size_t len) {
    if (len > cap - 1) len = cap - 1;
    memcpy(out, s, len);
    out[len] = 0;
}

void ustate_parse(const char* text, UpdState* out) {
    memset(out, 0, sizeof *out);
    size_t line_len = strcspn(text, "\r\n");
    const char* bar1 = (const char*)memchr(text, '|', line_len);
    if (!bar1) {
        copy_field(out->state, sizeof out->state, text, line_len);
    } else {
        copy_field(out->state, sizeof out->state, text, (size_t)(bar1 - text));
        const char* v = bar1 + 1;
        size_t rest = line_len - (size_t)(v - text);
        const char* bar2 = (const char*)memchr(v, '|', rest);
        if (!bar2) {
            copy_field(out->version, sizeof out->version, v, rest);
        } else {
            copy_field(out->version, sizeof out->version, v, (size_t)(bar2 - v));
            // For "ready|1.2|a|b" line_len is 13, bar1 is at 5 and rest is 7; bar2 at 9 leaves 7 -
            // 4 = 3 bytes, so the message is "a|b", its own bar kept.
            copy_field(out->message, sizeof out->message, bar2 + 1, rest - (size_t)(bar2 + 1 - v));
        }
    }
    // An empty text or a line starting with "|" gives no state; version and message keep what was
    // parsed.
    if (!out->state[0]) snprintf(out->state, sizeof out->state, "idle");
}

void ustate_read(UpdState* out) {
    std::string text;
    if (ufile_read(g_ucfg.state_path, 8192, &text) < 0) text.clear();
    ustate_parse(text.c_str(), out);
}

static void flatten(char* s) {
    for (; *s; s++)
        if (*s == '\r' || *s == '\n') *s = ' ';
}

int ustate_write(const char* state, const char* version, const char* message) {
    char ver[160], msg[1024], line[1200];
    // Copies, because flatten edits in place; null becomes an empty field.
    snprintf(ver, sizeof ver, "%s", version ? version : "");
    snprintf(msg, sizeof msg, "%s", message ? message : "");
    flatten(ver);
    flatten(msg);
    int n = snprintf(line, sizeof line, "%s|%s|%s\n", state, ver, msg);
    if (n < 0) return -1;
    // ver and msg bring at most 159 and 1,023 bytes, 1,185 with the bars and the line end, so only
    // a state of 15 bytes or more gets here.
    if ((size_t)n >= sizeof line) {
        // Cut the message, keep the line end.
        n = (int)sizeof line - 1;
        line[n - 1] = '\n';
    }
    ulog("state=%s version=%s msg=%s", state, ver, msg);
    return ufile_replace(g_ucfg.state_path, line, (size_t)n);
}

void ustate_read_line(char* out, unsigned cap) {
    std::string text;
    if (ufile_read(g_ucfg.state_path, 8192, &text) < 0) text.clear();
    size_t len = strcspn(text.c_str(), "\n");
    while (len > 0 && text[len - 1] == '\r') len--;
    if (len > 1023) len = 1023;
    copy_field(out, cap, text.c_str(), len);
}

// Takes the line as ustate_read_line gave it: a round trip through UpdState would cut the message
// to 511 bytes. An empty line is written as a bare LF, which parses as idle.
int ustate_write_line(const char* line) {
    std::string text = std::string(line) + "\n";
    ulog("state line kept: %s", line);
    return ufile_replace(g_ucfg.state_path, text.data(), text.size());
}
