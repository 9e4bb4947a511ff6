// Distance functions of the interface icons (shape mode 10). Compiled into the interface pixel
// shader ahead of zemui_shader_fs; GLSL 330 core.
//
// Icon space: the icon box spans about -1..1 on both axes, y grows downward. A scene icon is drawn
// in a larger field (about +-scale units) and divided back: df = scene(q * scale + offset) / scale.
// Scenes are unions (min) of primitives; an outline of thickness 2t is abs(d + t) - t.

const float ZEM_PI = 3.14159265358979;
const float ZEM_FAR = 1e9;

vec2 zem_rot(vec2 p, float a) {
  float c = cos(a), s = sin(a);
  return vec2(c * p.x + s * p.y, -s * p.x + c * p.y);
}

float sd_box_plain(vec2 p, vec2 h) {
  vec2 q = abs(p) - h;
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0);
}

// Rounded box of half size h and corner radius r, centred at the origin.
float sd_round_box(vec2 p, vec2 h, float r) {
  vec2 q = abs(p) - (h - r);
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}

// Distance to the segment ab; a zero-length segment counts with length squared 1e-9.
float sd_capsule(vec2 p, vec2 a, vec2 b) {
  vec2 pa = p - a, ba = b - a;
  float t = clamp(dot(pa, ba) / max(dot(ba, ba), 1e-9), 0.0, 1.0);
  return length(pa - ba * t);
}

float sd_ring(vec2 p, vec2 c, float r) { return abs(length(p - c) - r); }
float sd_shell(float d, float t) { return abs(d + t) - t; }

float sd_bug_box(vec2 p, float a, vec2 h) { return sd_box_plain(zem_rot(p, a), h); }

float sd_bug_rbox(vec2 p, vec2 h, float r) {
  float rr = clamp(r, 0.0, min(h.x, h.y));
  return sd_bug_box(p, 0.0, h - rr) - rr;
}

float sd_bug_cap(vec2 p, float a, float hx, float r) {
  vec2 l = zem_rot(p, a);
  float ex = l.x - clamp(l.x, -hx, hx);
  return sqrt(ex * ex + l.y * l.y) - r;
}

// Arc of mid radius rm and half thickness hy, centred on direction an, opening +-ap, ends
// rounded by r.
float sd_bug_arc(vec2 p, float an, float rm, float hy, float r, float ap) {
  vec2 l = zem_rot(p, an);
  float rc = clamp(r, 0.0, hy);
  float h = hy - rc;
  float a = clamp(ap - rc / max(rm, 0.001), 0.0, ZEM_PI);
  float sx = sin(a), sy = cos(a);
  float qx = abs(l.y), qy = l.x;
  float side = sy * qx - sx * qy;
  float dd;
  if (side > 0.0) {
    vec2 pa = vec2(qx - sx * (rm - h), qy - sy * (rm - h));
    vec2 b = 2.0 * h * vec2(sx, sy);
    float t = clamp(dot(pa, b) / max(dot(b, b), 1e-9), 0.0, 1.0);
    dd = length(pa - b * t);
  } else {
    dd = max(abs(length(l) - rm) - h, side);
  }
  return dd - rc;
}

// Regular polygon with a vertex pointing up (circumradius rad), corners rounded by r.
float sd_warn_ngon(vec2 p, float rad, float sides, float r) {
  float n = clamp(round(sides), 3.0, 64.0);
  float an = ZEM_PI / n;
  float apothem = max(rad, 0.001) * cos(an);
  float rc = clamp(r, 0.0, apothem);
  float rs = (apothem - rc) / cos(an);
  float len = length(p);
  float th = len > 0.0 ? atan(p.x, -p.y) : 0.0;
  float bn = th - 2.0 * an * floor(th / (2.0 * an)) - an;
  float qx = len * cos(bn) - rs * cos(an);
  float qy = len * abs(sin(bn)) - rs * sin(an);
  qy += clamp(-qy, 0.0, rs * sin(an));
  float d = sqrt(qx * qx + qy * qy);
  if (qx < 0.0) d = -d;
  return d - rc;
}

float sd_restart_scene(vec2 p) {
  float d = sd_bug_arc(vec2(p.x - 1.0, p.y + 1.0), 0.279253, 156.0, 18.5, 83.0, 2.86234);
  d = min(d, sd_bug_cap(vec2(p.x + 118.500012, p.y + 149.000001), -1.51876, 48.06506, 17.843168));
  d = min(d, sd_bug_cap(vec2(p.x + 69.375, p.y + 93.000003), 0.084233, 47.543566, 17.922118));
  return d;
}

// A hop over the top that lands, arrow first, beside a dot.
float sd_step_scene(vec2 p) {
  float d = sd_bug_arc(p - vec2(-30.0, 40.0), -0.5 * ZEM_PI, 190.0, 24.0, 24.0, 1.25);
  d = min(d, sd_bug_cap(p - vec2(172.6, -36.6), -1.241, 45.0, 24.0));
  d = min(d, sd_bug_cap(p - vec2(120.8, -19.4), -2.541, 45.0, 24.0));
  d = min(d, length(p - vec2(180.0, 130.0)) - 50.0);
  return d;
}

float sd_bug_scene(vec2 p) {
  float body = sd_bug_rbox(p - vec2(0.0, 20.0), vec2(70.0, 95.0), 70.0);
  float head = sd_bug_arc(p - vec2(0.0, -75.0), -0.5 * ZEM_PI, 28.0, 28.0, 0.0, 0.5 * ZEM_PI);
  float d = sd_shell(min(body, head), 13.0);
  d = min(d, sd_bug_cap(p - vec2(0.0, 25.0), 0.5 * ZEM_PI, 62.0, 10.0));
  // legs: three a side, the front pair reaching forward and the back pair backward
  d = min(d, sd_bug_cap(p - vec2(-108.0, -40.0), 0.45, 36.0, 12.0));
  d = min(d, sd_bug_cap(p - vec2(108.0, -40.0), -0.45, 36.0, 12.0));
  d = min(d, sd_bug_cap(p - vec2(-112.0, 25.0), 0.0, 38.0, 12.0));
  d = min(d, sd_bug_cap(p - vec2(112.0, 25.0), 0.0, 38.0, 12.0));
  d = min(d, sd_bug_cap(p - vec2(-106.0, 92.0), -0.45, 36.0, 12.0));
  d = min(d, sd_bug_cap(p - vec2(106.0, 92.0), 0.45, 36.0, 12.0));
  // antennae
  d = min(d, sd_bug_arc(p - vec2(-62.0, -150.0), 0.5, 40.0, 11.0, 11.0, 0.75));
  d = min(d, sd_bug_arc(p - vec2(62.0, -150.0), ZEM_PI - 0.5, 40.0, 11.0, 11.0, 0.75));
  return d;
}

float sd_warn_scene(vec2 p) {
  float d = sd_shell(sd_warn_ngon(p - vec2(0.0, 40.0), 200.0, 3.0, 30.0), 15.0);
  d = min(d, sd_bug_cap(p - vec2(0.0, 5.0), 0.5 * ZEM_PI, 38.0, 15.0));
  d = min(d, length(p - vec2(0.0, 88.0)) - 16.0);
  return d;
}

float sd_branch_scene(vec2 p) {
  float d = sd_ring(p, vec2(-80.0, 140.0), 40.0) - 14.0;
  d = min(d, sd_ring(p, vec2(90.0, -110.0), 40.0) - 14.0);
  d = min(d, sd_bug_cap(p - vec2(-80.0, -45.0), 0.5 * ZEM_PI, 145.0, 14.0));
  d = min(d, sd_bug_arc(p - vec2(-80.0, -70.0), 0.25 * ZEM_PI, 170.0, 14.0, 14.0, 0.25 * ZEM_PI));
  return d;
}

float sd_flask_scene(vec2 p) {
  float body = sd_warn_ngon(p - vec2(0.0, 30.0), 70.0, 3.0, 10.0);
  float neck = min(sd_bug_cap(p - vec2(0.0, -58.0), 0.5 * ZEM_PI, 14.0, 14.0),
                   sd_bug_box(p - vec2(0.0, -38.0), 0.0, vec2(14.0, 24.0)));
  float d = sd_shell(min(body, neck), 6.0);
  d = min(d, sd_bug_cap(p - vec2(0.0, -78.0), 0.0, 22.0, 6.0));
  d = min(d, sd_ring(p, vec2(-14.0, 42.0), 8.0) - 3.0);
  d = min(d, sd_ring(p, vec2(12.0, 30.0), 6.0) - 3.0);
  d = min(d, sd_ring(p, vec2(4.0, 54.0), 5.0) - 3.0);
  return d;
}

float sd_folder_scene(vec2 p) {
  float body = sd_bug_rbox(p - vec2(4.0, -5.0), vec2(115.0, 80.0), 14.0);
  float tab = sd_bug_rbox(p - vec2(-55.0, -95.0), vec2(55.0, 25.0), 12.0);
  // the tab's right end is cut on a slant
  float cut = sd_bug_box(p - vec2(4.0, -112.0), 0.785398, vec2(22.0, 30.0));
  return sd_shell(max(min(body, tab), -cut), 7.0);
}

float sd_files_scene(vec2 p) {
  float sheet = sd_bug_rbox(p - vec2(12.0, -11.0), vec2(88.0, 115.0), 12.0);
  // folded top-right corner
  float fold = sd_bug_box(p - vec2(100.0, -126.0), 0.785398, vec2(38.0, 38.0));
  float d = sd_shell(max(sheet, -fold), 7.0);
  d = min(d, sd_bug_cap(p - vec2(12.0, 0.0), 0.0, 40.0, 7.0));
  d = min(d, sd_bug_cap(p - vec2(12.0, 40.0), 0.0, 40.0, 7.0));
  return d;
}

// Lens of the eye icons, lying horizontally.
float sd_eye_lens(vec2 q) {
  vec2 e = vec2(abs(q.y), abs(q.x));
  float d = (e.y - 0.83) * 0.439 > e.x * 0.83 ? length(e - vec2(0.0, 0.83))
                                               : length(e - vec2(-0.439, 0.0)) - 0.939;
  return abs(d);
}

float sd_scene_icon(vec2 q, float scale, vec2 offset, int which) {
  vec2 p = q * scale + offset;
  float d;
  if (which == 15) d = sd_step_scene(p);
  else if (which == 18) d = sd_restart_scene(p);
  else if (which == 25) d = sd_bug_scene(p);
  else if (which == 26) d = sd_warn_scene(p);
  else if (which == 27) d = sd_branch_scene(p);
  else if (which == 28) d = sd_files_scene(p);
  else if (which == 29) d = sd_folder_scene(p);
  else d = sd_flask_scene(p);
  return d / scale;
}

// Stroke distance (x) and fill distance (y) of icon n at q.
vec2 zem_icon(int n, vec2 q) {
  float ds = ZEM_FAR, df = ZEM_FAR;
  if (n == 11) {
    ds = min(sd_ring(q, vec2(-0.1, -0.1), 0.5), sd_capsule(q, vec2(0.26, 0.26), vec2(0.7, 0.7)));
  } else if (n == 12) {
    float dt = max(-q.x - 0.85, max(((q.x + 0.85) + 2.0 * (q.y - 0.85)) * 0.4472136,
                                    ((q.x + 0.85) - 2.0 * (q.y + 0.85)) * 0.4472136));
    if (dt >= 0.0) {
      vec2 a = vec2(-0.85, -0.85), b = vec2(-0.85, 0.85), c = vec2(0.85, 0.0);
      dt = min(sd_capsule(q, a, b), min(sd_capsule(q, b, c), sd_capsule(q, c, a)));
    }
    df = dt - 0.12;
  } else if (n == 13) {
    ds = min(sd_ring(q, vec2(0.0), 0.85),
             min(sd_capsule(q, vec2(-0.40, -0.01), vec2(-0.10, 0.29)),
                 sd_capsule(q, vec2(-0.10, 0.29), vec2(0.42, -0.29))));
  } else if (n == 14) {
    ds = min(sd_ring(q, vec2(0.0), 0.85),
             min(sd_capsule(q, vec2(-0.34, -0.34), vec2(0.34, 0.34)),
                 sd_capsule(q, vec2(-0.34, 0.34), vec2(0.34, -0.34))));
  } else if (n == 15) {
    df = sd_scene_icon(q, 380.0, vec2(0.0), n);
  } else if (n == 16) {
    ds = min(sd_capsule(q, vec2(0.0, -0.8), vec2(0.0, 0.1)),
             min(sd_capsule(q, vec2(-0.38, -0.28), vec2(0.0, 0.1)),
                 sd_capsule(q, vec2(0.38, -0.28), vec2(0.0, 0.1))));
    df = length(q - vec2(0.0, 0.62)) - 0.22;
  } else if (n == 17) {
    ds = min(sd_capsule(q, vec2(0.0, 0.1), vec2(0.0, -0.8)),
             min(sd_capsule(q, vec2(-0.38, -0.42), vec2(0.0, -0.8)),
                 sd_capsule(q, vec2(0.38, -0.42), vec2(0.0, -0.8))));
    df = length(q - vec2(0.0, 0.62)) - 0.22;
  } else if (n == 18) {
    df = sd_scene_icon(q, 300.0, vec2(0.0), n);
  } else if (n == 19) {
    vec2 a = vec2(-0.48, -0.70), b = vec2(0.66, 0.0), c = vec2(-0.48, 0.70);
    ds = min(sd_capsule(q, a, b), min(sd_capsule(q, b, c), sd_capsule(q, c, a)));
  } else if (n == 20) {
    ds = abs(sd_round_box(q, vec2(0.62), 0.2));
  } else if (n == 22) {
    ds = sd_eye_lens(q);
    df = length(q) - 0.22;
  } else if (n == 23) {
    ds = min(sd_eye_lens(q), sd_capsule(q, vec2(-0.8, -0.8), vec2(0.8, 0.8)));
  } else if (n == 24) {
    float radius = length(q);
    float sector = ZEM_PI / 4.0;
    float a = atan(q.y, q.x);
    a = mod(a + 0.5 * sector, sector) - 0.5 * sector;
    vec2 l = radius * vec2(cos(a), sin(a));
    float tooth = sd_round_box(l - vec2(0.62, 0.0), vec2(0.22, 0.13), 0.03);
    ds = min(abs(min(radius - 0.56, tooth)), abs(radius - 0.25));
  } else if (n == 25) {
    df = sd_scene_icon(q, 240.0, vec2(0.0, -13.0), n);
  } else if (n == 26) {
    df = sd_scene_icon(q, 230.0, vec2(0.0), n);
  } else if (n == 27) {
    df = sd_scene_icon(q, 250.0, vec2(0.0), n);
  } else if (n == 28) {
    df = sd_scene_icon(q, 160.0, vec2(12.15, -11.17), n);
  } else if (n == 29) {
    df = sd_scene_icon(q, 150.0, vec2(4.22, -19.74), n);
  } else if (n == 30) {
    df = sd_scene_icon(q, 114.0, vec2(-0.55, 0.45), n);
  } else {
    // 21 and every number without its own picture: the pencil
    vec2 a = vec2(-0.75, 0.75), b = vec2(-0.667, 0.333), c = vec2(0.333, -0.667);
    vec2 d = vec2(0.667, -0.333), e = vec2(-0.333, 0.667);
    ds = min(min(sd_capsule(q, a, b), sd_capsule(q, b, c)),
             min(min(sd_capsule(q, c, d), sd_capsule(q, d, e)), sd_capsule(q, e, a)));
    ds = min(ds, sd_capsule(q, vec2(0.167, -0.5), vec2(0.5, -0.167)));
  }
  return vec2(ds, df);
}
