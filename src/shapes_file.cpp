// The measurement file: its name and text, the tolerant reader, the autosave step of every frame,
// the undo history over file-text snapshots and the note search across every document's file.
//
// Index
//   [SECTION] State
//   [SECTION] File name and text
//   [SECTION] Reading
//   [SECTION] Checksum and change detection
//   [SECTION] Writing
//   [SECTION] Undo history
//   [SECTION] The frame step
//   [SECTION] Notice
//   [SECTION] Notes across documents
#include "shapes_file.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "app.h"
#include "calibrate.h"
#include "disk.h"
#include "hud.h"
#include "measure.h"
#include "notes.h"
#include "pageview.h"
#include "palette.h"
#include "takeoff.h"
#include "tools.h"
#include "zemui.h"
#include "zemui_draw.h"

// [SECTION] State --------------------------------------------------------------------------------

std::string g_ss_path;
int g_ss_opens = 0;
unsigned g_ss_sum = 0;
int g_ss_dirty = 0;
long long g_ss_change_us = 0;
int g_ss_nosave = 0;
std::vector<std::string> g_h_undo, g_h_redo;
std::string g_h_base;
unsigned g_h_sum = 0;
int g_ss_writes = 0;
int g_ss_jump = 0, g_ss_jump_page, g_ss_jump_x, g_ss_jump_y;
std::vector<std::string> g_xs_path, g_xs_text;
std::vector<int> g_xs_page, g_xs_x, g_xs_y;
std::vector<std::string> g_xl_path, g_xl_text;
std::vector<int> g_xl_page, g_xl_x, g_xl_y;

// The current state as file text (kept up to date by track_changes) and the text the file holds
// now, as far as this program wrote or read it.
static std::string g_ss_text, g_ss_disk;
// The clock of the latest frame step; writes and retries are timed on it.
static long long g_ss_now = 0;
// A write failed: when to try again, and whether the failure was already logged.
static int g_ss_failing = 0, g_ss_fail_logged = 0;
static long long g_ss_retry_us = 0;
// The file on disk could not be read whole, or lost lines when read: it is kept aside before the
// first write replaces it.
static int g_ss_keep_old = 0;
// The notice for a document whose path cannot be written; until when it shows.
static long long g_ss_notice_until = 0;

// Earlier documents whose changes could not be written when another document was opened: retried
// with the current file, written at exit, and loaded instead of their file if reopened.
struct SsPending {
    std::string path, text;
    int keep;  // the file on disk is damaged: copy it aside first
};
static std::vector<SsPending> g_ss_pending;

static const char* const LOG = "[measurements] ";

// [SECTION] File name and text -------------------------------------------------------------------

std::string ss_file_name(const std::string& path) {
    return std::to_string((int)(int32_t)disk_path_hash(path)) + ".txt";
}

std::string ss_file(const std::string& path) {
    // Without a data directory the name would be relative to the working folder: no file then.
    const char* dir = zemui_app_data_dir();
    if (!dir || !*dir) return std::string();
    return disk_join_path(disk_join_path(dir, "docs"), ss_file_name(path));
}

static void put_int(std::string* t, long long v) {
    char buf[24];
    std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v);
    t->append(buf, (size_t)(r.ptr - buf));
}

static void put_record(std::string* t, const char* key, std::initializer_list<int> values) {
    t->append(key);
    const char* sep = "";
    for (int v : values) {
        t->append(sep);
        put_int(t, v);
        sep = ",";
    }
    t->push_back('\n');
}

// A polyline's run as far as the pool holds it (a damaged store may point past it).
static int poly_run(int p, int* start) {
    int s = g_pl_s[p], n = g_pl_n[p], pool = (int)g_pv_x.size();
    if (s < 0 || s > pool || n < 0) s = n = 0;
    *start = s;
    return n < pool - s ? n : pool - s;
}

std::string ss_format(const std::string& path) {
    std::string t;
    t.reserve(64 + path.size() + g_rc_page.size() * 48 + g_ln_page.size() * 44 + g_pl_page.size() * 24 +
              g_pv_x.size() * 16 + g_nt_page.size() * 40);
    t.append("path=").append(path).push_back('\n');
    put_record(&t, "scale=", {g_core.scale});
    put_record(&t, "unit=", {g_unit});
    for (size_t i = 0; i < g_rc_page.size(); i++) {
        put_record(&t, "rc=", {g_rc_page[i], g_rc_x0[i], g_rc_y0[i], g_rc_x1[i], g_rc_y1[i]});
        if (g_rc_neg[i]) put_record(&t, "rn=", {(int)i});
    }
    for (size_t i = 0; i < g_ln_page.size(); i++)
        put_record(&t, "ln=", {g_ln_page[i], g_ln_x0[i], g_ln_y0[i], g_ln_x1[i], g_ln_y1[i]});
    // A polyline without vertices cannot be read back; leaving it out keeps the cutout indexes of
    // the written ones counting the lines actually written.
    int written = 0;
    for (size_t p = 0; p < g_pl_page.size(); p++) {
        int s, n = poly_run((int)p, &s);
        if (n < 1) continue;
        t.append("pl=");
        put_int(&t, g_pl_page[p]);
        t.push_back(',');
        put_int(&t, g_pl_closed[p]);
        t.push_back(',');
        put_int(&t, n);
        for (int k = 0; k < n; k++) {
            t.push_back(',');
            put_int(&t, g_pv_x[s + k]);
            t.push_back(',');
            put_int(&t, g_pv_y[s + k]);
        }
        t.push_back('\n');
        if (g_pl_neg[p]) put_record(&t, "pn=", {written});
        written++;
    }
    for (size_t i = 0; i < g_nt_page.size(); i++) {
        const std::string& text = g_nt_text[i];
        if (text.empty()) continue;
        t.append("nt=");
        put_int(&t, g_nt_page[i]);
        t.push_back(',');
        put_int(&t, g_nt_x[i]);
        t.push_back(',');
        put_int(&t, g_nt_y[i]);
        t.push_back(',');
        // The editor never lets a line break in; one that got in anyway must not end the record.
        size_t at = t.size();
        t.append(text);
        for (size_t k = at; k < t.size(); k++)
            if (t[k] == '\n') t[k] = ' ';
        t.push_back('\n');
    }
    return t;
}

// [SECTION] Reading ------------------------------------------------------------------------------

int ss_int(const char** at, const char* end) {
    const char* p = *at;
    int neg = p < end && *p == '-';
    if (neg) p++;
    long long v = 0;
    for (; p < end && *p >= '0' && *p <= '9'; p++)
        if (v < 2147483647) v = v * 10 + (*p - '0');
    if (v > 2147483647) v = 2147483647;
    if (p < end && *p == ',') p++;
    *at = p;
    return (int)(neg ? -v : v);
}

// Steps through the lines of [*line, end): the current line in [*q, *e) without its line break
// (and without a carriage return before it in a CRLF file); 0 at the end.
static int next_line(const char** line, const char* end, int crlf, const char** q, const char** e) {
    if (*line >= end) return 0;
    const char* brk = (const char*)memchr(*line, '\n', (size_t)(end - *line));
    *q = *line;
    *e = brk ? brk : end;
    *line = brk ? brk + 1 : end;
    if (crlf && *e > *q && (*e)[-1] == '\r') (*e)--;
    return 1;
}

static int starts(const char* a, const char* b, const char* key) {
    size_t n = strlen(key);
    return (size_t)(b - a) >= n && memcmp(a, key, n) == 0;
}

// Reads the text; with `load` the records go into the stores, without it they are only counted.
static SsSummary parse_text(std::string_view text, const std::string& path, int page_count, int load) {
    SsSummary s{};
    const char* p = text.data();
    const char* end = p + text.size();
    if (p == end) return s;
    const char* nl = (const char*)memchr(p, '\n', (size_t)(end - p));
    const char* first_end = nl ? nl : end;
    size_t first_len = (size_t)(first_end - p), want = 5 + path.size();
    int crlf = 0;
    auto first_is = [&](size_t len) {
        return len == want && memcmp(p, "path=", 5) == 0 && memcmp(p + 5, path.data(), path.size()) == 0;
    };
    if (!first_is(first_len)) {
        // Saved through an editor that ends lines with "\r\n": read as the same file.
        if (!(first_len > 0 && first_end[-1] == '\r' && first_is(first_len - 1))) return s;
        crlf = 1;
    }
    s.ok = 1;
    int scale = 0, unit = -1, shapes = 0, vertices = 0;
    std::vector<int> rc_at, pl_at;  // file index -> store index, -1 when refused
    static std::vector<int> xs, ys;
    auto page_ok = [&](int page) { return page >= 0 && (page_count <= 0 || page < page_count); };
    const char *line = nl ? nl + 1 : end, *q, *e;
    while (next_line(&line, end, crlf, &q, &e)) {
        if (starts(q, e, "scale=")) {
            q += 6;
            scale = ss_int(&q, e);
        } else if (starts(q, e, "unit=")) {
            q += 5;
            int u = ss_int(&q, e);
            if (u >= 0 && u <= 5)
                unit = u;
            else
                s.lost++;
        } else if (starts(q, e, "rc=") || starts(q, e, "ln=")) {
            int rect = q[0] == 'r';
            q += 3;
            int v[5];
            for (int& x : v) x = ss_int(&q, e);
            int at = -1;
            if (page_ok(v[0]) && shapes < SS_MAX_SHAPES) {
                shapes++;
                at = rect ? s.rects++ : s.lines++;
                if (load && rect) at = meas_add_rect(v[0], v[1], v[2], v[3], v[4], 0);
                if (load && !rect) meas_add_line(v[0], v[1], v[2], v[3], v[4]);
            } else {
                s.lost++;
            }
            if (rect) rc_at.push_back(at);
        } else if (starts(q, e, "rn=") || starts(q, e, "pn=")) {
            int rect = q[0] == 'r';
            q += 3;
            int i = ss_int(&q, e);
            const std::vector<int>& map = rect ? rc_at : pl_at;
            if (i >= 0 && i < (int)map.size() && map[i] >= 0) {
                if (load && rect) g_rc_neg[map[i]] = 1;
                if (load && !rect) g_pl_neg[map[i]] = 1;
            } else {
                s.lost++;
            }
        } else if (starts(q, e, "pl=")) {
            q += 3;
            int page = ss_int(&q, e), closed = ss_int(&q, e), n = ss_int(&q, e);
            // The count is only believed as far as the line holds coordinate pairs (counted only
            // for a record that can still be taken: past the limits a line costs one scan).
            int take = shapes < SS_MAX_SHAPES && (closed == 0 || closed == 1) && page_ok(page) && n >= 1;
            long long fields = take && q < e ? 1 + std::count(q, e, ',') : 0;
            if (n > fields / 2) n = (int)(fields / 2);
            int at = -1;
            if (take && n >= 1 && n <= SS_MAX_VERTICES - vertices) {
                shapes++;
                vertices += n;
                at = s.polys++;
                if (load) {
                    xs.resize((size_t)n);
                    ys.resize((size_t)n);
                    for (int k = 0; k < n; k++) {
                        xs[k] = ss_int(&q, e);
                        ys[k] = ss_int(&q, e);
                    }
                    at = meas_add_poly(page, xs.data(), ys.data(), n, closed, 0);
                }
            } else {
                s.lost++;
            }
            pl_at.push_back(at);
        } else if (starts(q, e, "nt=")) {
            q += 3;
            int page = ss_int(&q, e), x = ss_int(&q, e), y = ss_int(&q, e);
            if (q < e && page_ok(page) && s.notes < SS_MAX_NOTES) {
                s.notes++;
                if (load) meas_add_note(page, x, y, std::string(q, (size_t)(e - q)));
            } else {
                s.lost++;
            }
        } else if (!(q == e && line == end)) {  // the empty rest after the last "\n" is no line
            s.lost++;
        }
    }
    if (xs.capacity() > 4096) {  // one long damaged line must not keep its buffer for the program
        std::vector<int>().swap(xs);
        std::vector<int>().swap(ys);
    }
    s.scale = scale;
    s.unit = unit < 0 ? 0 : unit;
    if (load) {
        g_core.scale = scale;
        if (unit >= 0) g_unit = unit;
        g_sb_count = -1;
        g_nt_ver++;
    }
    return s;
}

int ss_parse(const std::string& text, const std::string& path, int page_count, SsSummary* out) {
    SsSummary s = parse_text(text, path, page_count, 1);
    if (out) *out = s;
    return s.ok;
}

SsSummary ss_summary(const std::string& text, const std::string& path) {
    return parse_text(text, path, 0, 0);
}

int ss_load(const std::string& path, int page_count) {
    std::string file = ss_file(path);
    g_ss_keep_old = 0;
    if (file.empty()) return 0;
    static int swept = 0;
    if (!swept++) {
        std::string docs = disk_join_path(zemui_app_data_dir(), "docs");
        int n = zemui_remove_stale_temporaries(docs.c_str());
        if (n > 0) fprintf(stderr, "%sremoved %d unfinished temporary file(s) of ended writers\n", LOG, n);
    }
    // Parsed where it was read: a damaged file may be large, and every copy of it costs a page
    // fault for each 4 KiB.
    size_t size = 0;
    char* bytes = zemui_read_file(file.c_str(), (size_t)1 << 30, &size);
    std::string_view text(bytes ? bytes : "", bytes ? size : 0);
    if (text.empty()) {
        free(bytes);
        if (disk_file_size(file) > 0) {
            g_ss_keep_old = 1;
            fprintf(stderr, "%s%s cannot be read; it is kept as %s.bak before it is replaced\n", LOG,
                    file.c_str(), file.c_str());
        }
        return 0;
    }
    SsSummary s = parse_text(text, path, page_count, 1);
    free(bytes);
    if (!s.ok) {
        g_ss_keep_old = 1;
        fprintf(stderr, "%s%s belongs to another document; it is kept as %s.bak before it is replaced\n", LOG,
                file.c_str(), file.c_str());
    } else if (s.lost) {
        g_ss_keep_old = 1;
        fprintf(stderr, "%s%s: %d line(s) could not be used; the file as it was is kept as %s.bak\n", LOG,
                file.c_str(), s.lost, file.c_str());
    }
    return s.ok;
}

// [SECTION] Checksum and change detection --------------------------------------------------------

unsigned ss_mix(unsigned a, int v) { return (a * 31u + ((unsigned)v & 0xFFFFFu)) & 0xFFFFFFu; }

unsigned ss_sum(void) {
    unsigned a = ss_mix(ss_mix(7, g_core.scale), g_unit);
    for (size_t i = 0; i < g_rc_page.size(); i++)
        for (int v : {g_rc_page[i], g_rc_x0[i], g_rc_y0[i], g_rc_x1[i], g_rc_y1[i], g_rc_neg[i]})
            a = ss_mix(a, v);
    for (size_t i = 0; i < g_ln_page.size(); i++)
        for (int v : {g_ln_page[i], g_ln_x0[i], g_ln_y0[i], g_ln_x1[i], g_ln_y1[i]}) a = ss_mix(a, v);
    for (size_t i = 0; i < g_pl_page.size(); i++)
        for (int v : {g_pl_page[i], g_pl_n[i], g_pl_closed[i], g_pl_neg[i]}) a = ss_mix(a, v);
    for (size_t i = 0; i < g_pv_x.size(); i++) a = ss_mix(ss_mix(a, g_pv_x[i]), g_pv_y[i]);
    for (size_t i = 0; i < g_nt_page.size(); i++) {
        for (int v : {g_nt_page[i], g_nt_x[i], g_nt_y[i]}) a = ss_mix(a, v);
        for (char c : g_nt_text[i]) a = ss_mix(a, (int)(signed char)c);
    }
    return a;
}

int ss_dirty(void) { return g_ss_dirty; }

// History snapshots of a document whose path cannot be written name no path at all, so that they
// still read back (a path with a line break would end the first line early).
static std::string text_path(void) { return g_ss_nosave ? std::string() : g_ss_path; }

// A copy of every store as it was when the text was last made. Comparing it costs a memory
// compare a frame; the text is only formatted again when something really differs, and it decides
// (the checksum alone misses changes that mix in equal values).
static std::vector<int> g_mirror[21];
static std::vector<std::string> g_mirror_text;
static int g_mirror_scale, g_mirror_unit, g_mirror_ok = 0;

static std::vector<int>* const STORES[21] = {
    &g_rc_page,   &g_rc_x0,  &g_rc_y0, &g_rc_x1, &g_rc_y1,   &g_rc_neg, &g_ln_page,
    &g_ln_x0,     &g_ln_y0,  &g_ln_x1, &g_ln_y1, &g_pl_page, &g_pl_s,   &g_pl_n,
    &g_pl_closed, &g_pl_neg, &g_pv_x,  &g_pv_y,  &g_nt_page, &g_nt_x,   &g_nt_y};

static int mirror_same(void) {
    if (!g_mirror_ok || g_mirror_scale != g_core.scale || g_mirror_unit != g_unit ||
        g_mirror_text != g_nt_text)
        return 0;
    for (int i = 0; i < 21; i++)
        if (g_mirror[i] != *STORES[i]) return 0;
    return 1;
}

static void dirty_update(void) {
    g_ss_dirty = g_ss_text != g_ss_disk;
    for (const SsPending& p : g_ss_pending)
        if (p.path.find('\n') == std::string::npos) g_ss_dirty = 1;
}

// Brings g_ss_text up to the stores; 1 when the text changed.
static int track_changes(void) {
    if (mirror_same()) return 0;
    for (int i = 0; i < 21; i++) g_mirror[i] = *STORES[i];
    g_mirror_text = g_nt_text;
    g_mirror_scale = g_core.scale;
    g_mirror_unit = g_unit;
    g_mirror_ok = 1;
    std::string t = ss_format(text_path());
    if (t == g_ss_text) return 0;
    g_ss_text.swap(t);
    g_ss_change_us = g_ss_now;
    dirty_update();
    return 1;
}

// [SECTION] Writing ------------------------------------------------------------------------------

static void write_failed(const std::string& file) {
    g_ss_failing = 1;
    g_ss_retry_us = g_ss_now + SS_HOLD_US;
    if (!g_ss_fail_logged)
        fprintf(stderr, "%scannot write %s; the measurements stay in memory and are written once it works\n",
                LOG, file.c_str());
    g_ss_fail_logged = 1;
}

// After a write: the failure is over (and logged again next time) once nothing is left unwritten.
static void write_worked(void) {
    g_ss_failing = 0;
    dirty_update();
    if (g_ss_dirty) return;
    if (g_ss_fail_logged) fprintf(stderr, "%smeasurements written again\n", LOG);
    g_ss_fail_logged = 0;
}

// Puts the file that is about to be replaced aside as "<file>.bak": a copy when it can be read (so
// the file itself stays until the rename of the new one), else moved.
static int keep_old(const std::string& file) {
    std::string bak = file + ".bak";
    if (disk_file_size(file) < 0) return 0;
    std::string old = disk_read_file(file.c_str());
    if (!old.empty()) return disk_write_file(bak.c_str(), old) < 0 ? -1 : 0;
    return disk_rename_c(file.c_str(), bak.c_str());
}

static int write_text(const std::string& path, const std::string& text, int keep) {
    std::string file = ss_file(path);
    if (file.empty() || disk_mkdir_p(disk_dirname(file).c_str()) != 0 || (keep && keep_old(file) != 0) ||
        disk_write_file(file.c_str(), text) < 0) {
        write_failed(file.empty() ? "the measurement file (no data folder)" : file);
        return -1;
    }
    return 0;
}

int ss_save(void) {
    if (g_ss_path.empty()) return -1;
    track_changes();
    if (g_ss_nosave) return -1;
    if (write_text(g_ss_path, g_ss_text, g_ss_keep_old) != 0) return -1;
    g_ss_keep_old = 0;
    g_ss_disk = g_ss_text;
    g_ss_sum = ss_sum();
    g_ss_writes++;
    write_worked();
    return 0;
}

// Writes the earlier documents' parked changes; the ones that still fail stay parked.
static void write_pending(void) {
    for (size_t i = 0; i < g_ss_pending.size();) {
        SsPending& p = g_ss_pending[i];
        if (p.path.find('\n') == std::string::npos && write_text(p.path, p.text, p.keep) == 0) {
            g_ss_writes++;
            g_ss_pending.erase(g_ss_pending.begin() + (long)i);
            write_worked();
        } else {
            i++;
        }
    }
    dirty_update();
}

// The document being left: what its file does not hold yet is written now, or kept in memory.
static void leave_document(void) {
    if (g_ss_path.empty() || g_ss_text == g_ss_disk) return;
    if (!g_ss_nosave && write_text(g_ss_path, g_ss_text, g_ss_keep_old) == 0) {
        g_ss_writes++;
        g_ss_disk = g_ss_text;
        write_worked();
        return;
    }
    for (SsPending& p : g_ss_pending)
        if (p.path == g_ss_path) {
            p.text = g_ss_text;
            return;
        }
    g_ss_pending.push_back(SsPending{g_ss_path, g_ss_text, g_ss_keep_old});
}

void shapes_pre(void) {
    if (pv.opens == g_ss_opens || g_ss_path.empty()) return;
    track_changes();
    leave_document();
}

void shapes_flush(void) {
    if (!g_ss_path.empty()) {
        track_changes();
        if (g_ss_text != g_ss_disk) ss_save();
    }
    write_pending();
}

// [SECTION] Undo history -------------------------------------------------------------------------

void hist_reset(void) {
    g_h_undo.clear();
    g_h_redo.clear();
    g_h_base = ss_format(text_path());
    g_h_sum = ss_sum();
}

void hist_apply(const std::string& text) {
    tools_clear_shapes();
    ss_parse(text, text_path(), pv.page_count);
    // The text as read back, so a snapshot that did not read back exactly cannot look like a new
    // change on the next frame (which would empty the redo stack).
    g_h_base = ss_format(text_path());
    g_h_sum = ss_sum();
}

int hist_step(int direction) {
    if (direction != 1 && direction != 2) return 0;
    std::vector<std::string>& from = direction == 1 ? g_h_undo : g_h_redo;
    std::vector<std::string>& to = direction == 1 ? g_h_redo : g_h_undo;
    if (from.empty()) return 0;
    std::string snap = std::move(from.back());
    from.pop_back();
    to.push_back(std::move(g_h_base));
    hist_apply(snap);
    return 1;
}

// [SECTION] The frame step -----------------------------------------------------------------------

static void switch_document(const SsFrame* f) {
    // The stores may already belong to the new document: what the last step saw is the old one's
    // latest state (shapes_pre has written it unless the document was switched without it).
    leave_document();
    g_ss_opens = pv.opens;
    g_ss_path = pv.path;
    g_ss_nosave = g_ss_path.find('\n') != std::string::npos;
    g_ss_keep_old = 0;
    g_mirror_ok = 0;
    tools_clear_shapes();
    int parked = -1;
    for (size_t i = 0; i < g_ss_pending.size(); i++)
        if (g_ss_pending[i].path == g_ss_path) parked = (int)i;
    if (parked >= 0) {
        // Changes that could not be written when the document was left: they are its state.
        ss_parse(g_ss_pending[parked].text, text_path(), pv.page_count);
        g_ss_keep_old = g_ss_pending[parked].keep;
        g_ss_pending.erase(g_ss_pending.begin() + parked);
        g_ss_disk.clear();
    } else if (!g_ss_path.empty() && !g_ss_nosave) {
        ss_load(g_ss_path, pv.page_count);
    }
    g_ss_sum = ss_sum();
    g_ss_text.clear();
    track_changes();
    if (parked < 0) g_ss_disk = g_ss_text;
    dirty_update();
    if (!g_ss_path.empty()) hist_reset();
    if (g_ss_nosave) {
        fprintf(stderr,
                "%sthe document's path holds a line break: its measurements are kept in memory only\n", LOG);
        g_ss_notice_until = g_ss_now + 8000000;
    } else {
        g_ss_notice_until = 0;
    }
    if (g_ss_jump) {
        g_ss_jump = 0;
        for (size_t k = 0; k < g_nt_page.size(); k++)
            if (g_nt_page[k] == g_ss_jump_page && g_nt_x[k] == g_ss_jump_x && g_nt_y[k] == g_ss_jump_y) {
                nt_jump((int)k, f->x, f->y, f->w, f->h);
                break;
            }
    }
}

void shapes_step(const SsFrame* f) {
    g_ss_now = f->now_us;
    if (pv.opens != g_ss_opens) {
        switch_document(f);
        return;
    }
    if (g_ss_path.empty()) return;
    track_changes();
    if (!f->held && !f->paused) {
        int request = f->hist_key;
        if (!request) {
            request = g_tb_hist_req;
            g_tb_hist_req = 0;
        }
        if (request) {
            if (hist_step(request)) track_changes();
        } else if (g_ss_text != g_h_base) {
            g_h_undo.push_back(std::move(g_h_base));
            g_h_redo.clear();
            g_h_base = g_ss_text;
            g_h_sum = ss_sum();
        }
    }
    int waiting =
        (f->held && f->now_us - g_ss_change_us < SS_HOLD_US) || (g_ss_failing && f->now_us < g_ss_retry_us);
    if (waiting) return;
    if (g_ss_text != g_ss_disk && !g_ss_nosave) ss_save();
    if (!g_ss_pending.empty() && !(g_ss_failing && f->now_us < g_ss_retry_us)) write_pending();
}

// Appended to the tools' automation dump: the file's state for scripts that drive the program.
static void dump_line(void) {
    char line[160];
    snprintf(line, sizeof line, "file %d %d %d %d %d %d\n", g_ss_dirty, g_ss_failing, g_ss_writes,
             (int)g_h_undo.size(), (int)g_h_redo.size(), g_ss_nosave);
    g_tools_dump_extra = line;
}

void shapes_post(int x, int y, int w, int h) {
    SsFrame f;
    f.x = x, f.y = y, f.w = w, f.h = h;
    f.now_us = zemui_now_us();
    f.held = zemui_mouse_down() != 0;
    // A text being typed (a note, the note search) takes the keyboard; a calibration gesture or
    // the subtract prompt owns the shapes until it ends; with the document closed nothing shows
    // what an undo would change.
    f.paused =
        pv.keyboard_taken || g_sub_idx >= 0 || g_cal_state || g_pt_state || g_nt_edit >= 0 || !pv.loaded;
    f.hist_key = zemui_cmd_zy_edge();
    shapes_step(&f);
    dump_line();
    tools_script_post();
}

// [SECTION] Notice -------------------------------------------------------------------------------

void ss_draw(int x, int y, int w, int h) {
    (void)h;
    if (!g_ss_notice_until) return;
    long long now = zemui_now_us();
    if (now >= g_ss_notice_until || !pv.loaded) {
        g_ss_notice_until = 0;
        return;
    }
    static const char* const TEXT =
        "This drawing's file path contains a line break: its measurements cannot be saved.";
    pal_font(13, PAL_SEMIBOLD);
    int tw = pal_tw(TEXT), th = pal_th();
    int bw = tw + 32, bh = th + 20, bx = x + (w - bw) / 2, by = y + 16;
    pal_float_panel(bx, by, bw, bh, 10);
    zemui_set_fill(pal_warn());
    zemui_draw_atlas_text(TEXT, bx + 16, by + 10);
    pal_font_reset();
    if (hud_inspecting()) hud_mark("save notice", TEXT, bx, by, bw, bh, HUD_UID(HUD_TAG_TOOLS));
    zemui_invalidate();  // the frames go on until the notice is gone
}

// [SECTION] Notes across documents ---------------------------------------------------------------

void ss_request_jump(int page, int x, int y) {
    g_ss_jump = 1;
    g_ss_jump_page = page;
    g_ss_jump_x = x;
    g_ss_jump_y = y;
}

static int has_ci(const char* text, size_t n, const std::string& query) {
    auto low = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    size_t m = query.size();
    for (size_t i = 0; i + m <= n; i++) {
        size_t k = 0;
        while (k < m && low((unsigned char)text[i + k]) == low((unsigned char)query[k])) k++;
        if (k == m) return 1;
    }
    return 0;
}

// Real measurement files are kilobytes; one far larger is not worth stalling the search for.
static const int XS_FILE_MAX = 64 << 20;

// The notes of one measurement file, in file order, to `note(path, page, x, y, text, length)` until
// it answers 0. A file counts when it is a ".txt" of sensible size whose "path=" line names a
// document that still exists. 1 when the file counted.
template <class F>
static int xs_read(const std::string& file, F note) {
    // Only the files themselves: not the ".bak" copies nor a killed write's temporary.
    if (file.size() < 4 || file.compare(file.size() - 4, 4, ".txt") != 0) return 0;
    int size = disk_file_size(file);
    if (size <= 4 || size > XS_FILE_MAX) return 0;
    const std::string& text = disk_read_file_reuse(file.c_str());
    if (text.size() <= 4 || text.compare(0, 5, "path=") != 0) return 0;
    size_t nl = text.find('\n');
    size_t first_end = nl == std::string::npos ? text.size() : nl;
    std::string path = text.substr(5, first_end - 5);
    int crlf = 0;
    if (disk_file_size(path) <= 0) {
        if (path.empty() || path.back() != '\r') return 0;
        path.pop_back();
        if (disk_file_size(path) <= 0) return 0;
        crlf = 1;
    }
    const char* end = text.data() + text.size();
    const char *line = nl == std::string::npos ? end : text.data() + nl + 1, *q, *e;
    while (next_line(&line, end, crlf, &q, &e)) {
        if (!starts(q, e, "nt=")) continue;
        q += 3;
        int page = ss_int(&q, e), x = ss_int(&q, e), y = ss_int(&q, e);
        if (q < e && !note(path, page, x, y, q, (size_t)(e - q))) break;
    }
    return 1;
}

static std::string xs_docs_dir(void) {
    const char* dir = zemui_app_data_dir();
    return dir && *dir ? disk_join_path(dir, "docs") : std::string();
}

void xs_search(const std::string& query) {
    for (std::vector<std::string>* v : {&g_xs_path, &g_xs_text}) v->clear();
    for (std::vector<int>* v : {&g_xs_page, &g_xs_x, &g_xs_y}) v->clear();
    std::string docs = xs_docs_dir();
    if (query.empty() || docs.empty()) return;
    for (const std::string& file : disk_list_dir(docs.c_str())) {
        if ((int)g_xs_path.size() >= XS_MAX_RESULTS) break;
        xs_read(file, [&](const std::string& path, int page, int x, int y, const char* t, size_t n) {
            if (!has_ci(t, n, query)) return 1;
            g_xs_path.push_back(path);
            g_xs_page.push_back(page);
            g_xs_x.push_back(x);
            g_xs_y.push_back(y);
            g_xs_text.push_back(std::string(t, n));
            return (int)g_xs_path.size() < XS_MAX_RESULTS ? 1 : 0;
        });
    }
}

void xs_latest(int max) {
    for (std::vector<std::string>* v : {&g_xl_path, &g_xl_text}) v->clear();
    for (std::vector<int>* v : {&g_xl_page, &g_xl_x, &g_xl_y}) v->clear();
    std::string docs = xs_docs_dir();
    if (max <= 0 || docs.empty()) return;
    std::vector<std::string> files = disk_list_dir(docs.c_str());
    std::vector<int> times;
    for (const std::string& f : files) times.push_back(disk_file_mtime(f));
    std::vector<int> order(files.size());
    for (size_t i = 0; i < order.size(); i++) order[i] = (int)i;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return times[a] > times[b]; });
    struct Note {
        int page, x, y;
        std::string text;
    };
    std::vector<Note> notes;
    for (int i : order) {
        if ((int)g_xl_path.size() >= max) break;
        notes.clear();
        std::string doc;
        xs_read(files[i], [&](const std::string& path, int page, int x, int y, const char* t, size_t n) {
            doc = path;
            notes.push_back(Note{page, x, y, std::string(t, n)});
            return 1;
        });
        // The newest note of a file is its last line.
        for (size_t k = notes.size(); k-- > 0 && (int)g_xl_path.size() < max;) {
            g_xl_path.push_back(doc);
            g_xl_page.push_back(notes[k].page);
            g_xl_x.push_back(notes[k].x);
            g_xl_y.push_back(notes[k].y);
            g_xl_text.push_back(notes[k].text);
        }
    }
}
