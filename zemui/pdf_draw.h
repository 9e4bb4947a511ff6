// Drawing the current page every frame, in whichever back end serves the open document.
#pragma once

extern "C" {
// Canvas rectangle in logical pixels, page origin in thousandths of a logical pixel, zoom in
// thousandths of a pixel per point at interface scale 1.
void zemui_pdf_draw(int x, int y, int w, int h, int page_x, int page_y, int zoom);
}
