// Top-left rectangles to GL's bottom-left window coordinates.
#include "zem.h"

ZemGlRect zem_gl_rect_from_top_left(int x, int y, int w, int h, int fb_h) {
  return {x, fb_h - y - h, w, h};
}
