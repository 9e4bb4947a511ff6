// LineVS: one straight stroke as a quad along the line, widened by its caps and by one pixel of
// fringe on every side; the pixel stage gets its position along and across the line in pixels.
//
// Drawn width: the record's width in pixels, but never less than p2.x pixels (one, or zero with
// the exact-width switch), so a hairline stays one device pixel wide at any zoom out, as PDFium
// draws it, and is exact as soon as its true width passes one pixel.
//
// A continuing end (cap 3) goes on into the adjacent record: the previous one at the start, the
// next one at the end, when that record has the same point. The two are cut along the bisector
// of their directions, so they tile the stroke and the outer side of its turn without a gap or an
// overlap; both evaluate the cut from the same point and the same sum of the same two directions
// at the pixel's window position, so a pixel centre on the cut goes to exactly one of them. When
// the adjacent record does not share the point the run goes straight on (the library closes a
// smooth loop in the middle of a straight piece).

uniform usamplerBuffer slLines;  // 3 RG32UI texels = one 24-byte line record

out vec2 v_ab;          // pixels along, across the line from its midpoint
flat out vec4 v_shape;  // half-length px, half-width px, start cap, end cap
flat out vec4 v_cut0;   // start cut: its point in target pixels, its normal (pixel axes)
flat out vec4 v_cut1;   // end cut, the same
flat out vec3 v_rgb;

vec2 sl_point(int rec, int which) { return uintBitsToFloat(texelFetch(slLines, rec * 3 + which).xy); }

// Unit direction of a record; 0 for a dot.
vec2 sl_dir(int rec) {
  vec2 d = sl_point(rec, 1) - sl_point(rec, 0);
  float len = length(d);
  return len > 1e-6 ? d / len : vec2(0.0);
}

// Direction of the record adjacent to rec at one end that has the same point `at` there and turns
// by less than 120 degrees from dir; dir itself when there is none (straight on).
vec2 sl_next_dir(int rec, bool end, vec2 at, vec2 dir) {
  int other = end ? rec + 1 : rec - 1;
  if (other < 0 || other >= textureSize(slLines) / 3) return dir;
  if (sl_point(other, end ? 0 : 1) != at) return dir;
  vec2 d = sl_dir(other);
  return dot(d, dir) > -0.5 ? d : dir;
}

void LineVS() {
  int rec = gl_InstanceID + int(p1.w);
  vec2 a = sl_point(rec, 0);
  vec2 b = sl_point(rec, 1);
  uvec2 wc = texelFetch(slLines, rec * 3 + 2).xy;
  float w = uintBitsToFloat(wc.x);

  float len = length(b - a);
  vec2 dir = sl_dir(rec);
  // A dot (a zero-length record) lies along x.
  if (len <= 1e-6) dir = vec2(1.0, 0.0);
  vec2 n = vec2(-dir.y, dir.x);
  uint cs = (wc.y >> 24) & 3u, ce = (wc.y >> 26) & 3u;
  float hw = max(w * p1.x, p2.x) / (2.0 * p1.x);
  float m = 1.0 / p1.x;

  // Continuing ends: the bisector normals (the sum of the two directions, in the order of the
  // run), and how far the cut leans past the end point per unit across, tan(half the turn).
  vec2 d0 = cs == 3u ? sl_next_dir(rec, false, a, dir) : dir;
  vec2 d1 = ce == 3u ? sl_next_dir(rec, true, b, dir) : dir;
  vec2 m0 = d0 + dir, m1 = dir + d1;
  float k0 = abs(dot(d0, n)) / (1.0 + dot(d0, dir)), k1 = abs(dot(d1, n)) / (1.0 + dot(d1, dir));

  vec2 c = sl_corner(gl_VertexID) * 2.0 - 1.0;
  float lb = hw + m;
  // The quad reaches over the end's cap plus the fringe; at a continuing end, which cuts hard,
  // over its cut at the quad's side plus a twentieth of a pixel, so a pixel centre on the cut is
  // inside the quad of the record it goes to. Short records of a curve then overlap little.
  uint cap = c.x > 0.0 ? ce : cs;
  float k = c.x > 0.0 ? k1 : k0;
  float la = len / 2.0 + (cap == 3u ? k * lb + 0.05 * m : sl_reach(cap, hw) + m);
  vec2 page = (a + b) / 2.0 + dir * (c.x * la) + n * (c.y * lb);
  gl_Position = sl_clip(sl_target_px(page), p0.xy);

  v_ab = vec2(c.x * la, c.y * lb) * p1.x;
  v_shape = vec4(len / 2.0 * p1.x, hw * p1.x, float(cs), float(ce));
  v_cut0 = vec4(sl_target_px(a), m0.x, -m0.y);
  v_cut1 = vec4(sl_target_px(b), m1.x, -m1.y);
  v_rgb = sl_rgb(wc.y);
}
