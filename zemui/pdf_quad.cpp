// The fallback page's one textured quad, drawn through the quad renderer's image mode. The page
// texture is its own draw: the renderer's image unit holds one texture at a time.
#include "pdf_internal.h"
#include "render_internal.h"

#include <string.h>

void zem_pdf_push_page_quad(unsigned texture, float x, float y, float w, float h, const float uv[4]) {
    if (!texture || w <= 0 || h <= 0) return;
    zem_flush();
    zem_pipeline_bind_image(texture);
    ZemVertex s;
    memset(&s, 0, sizeof s);
    s.center[0] = x + w / 2, s.center[1] = y + h / 2;
    s.extent[0] = w / 2, s.extent[1] = h / 2;
    s.mode = ZEM_MODE_IMAGE;
    for (float& c : s.color) c = 1.0f;
    const float corners[4][2] = {{uv[0], uv[1]}, {uv[2], uv[1]}, {uv[0], uv[3]}, {uv[2], uv[3]}};
    zem_push_quad_uv(&s, x, y, w, h, corners);
    zem_flush();
    zem_pipeline_bind_image(0);
}
