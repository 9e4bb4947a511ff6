// The displayed page box: size and page coordinates agree with PDFium's, whatever the crop and
// media boxes say.
#include <gtest/gtest.h>

#include <mutex>

#include "document.h"
#include "page_pictures.h"
#include "pdf_fixture.h"
#include "state.h"
#include "test_util.h"

// PDFium's size of page 0 of path.
static void pdfium_size(const std::string& path, float* w, float* h) {
    // PDFium is not thread-safe, so the lock is held from the load to the last close.
    std::lock_guard<std::recursive_mutex> dl(cache().docLock);
    // FPDF_LoadMemDocument reads from this buffer for as long as the document is open, so the
    // buffer must outlive FPDF_CloseDocument.
    std::vector<uint8_t> bytes;
    *w = *h = -1;
    // On a failed read or load both sizes stay -1, which matches no row of the table, so the
    // failure shows up in the size checks.
    if (lib_read_file(path.c_str(), bytes) != 0) return;
    FPDF_DOCUMENT doc = FPDF_LoadMemDocument(bytes.data(), (int)bytes.size(), nullptr);
    FPDF_PAGE page = doc ? FPDF_LoadPage(doc, 0) : nullptr;
    if (page) {
        *w = FPDF_GetPageWidthF(page), *h = FPDF_GetPageHeightF(page);
        FPDF_ClosePage(page);
    }
    if (doc) FPDF_CloseDocument(doc);
}

TEST(PageBox, SizeAndCoordinatesFollowPdfium) {
    struct Case {
        const char* what;
        // The expected size is the crop box cut to the media box, then turned. For [100 200 300
        // 300] and [0 0 250 250] the overlap is [100 200 250 250], so 150 by 50; a quarter turn
        // swaps that to 50 by 150.
        std::string boxes;
        int rotate;
        float w, h;  // displayed size
    } cases[] = {
        {"crop box larger than the media box", "/MediaBox [0 0 200 100] /CropBox [-50 -50 300 300]", 0, 200,
         100},
        {"media box away from the origin", "/MediaBox [100 200 300 300]", 0, 200, 100},
        {"crop box partly outside an offset media box", "/MediaBox [100 200 300 300] /CropBox [0 0 250 250]",
         0, 150, 50},
        {"the same, turned a quarter", "/MediaBox [100 200 300 300] /CropBox [-50 -50 250 250]", 90, 50, 150},
        {"crop box corners in the other order", "/MediaBox [0 0 200 100] /CropBox [150 80 20 10]", 0, 130,
         70},
        {"empty crop box: the media box", "/MediaBox [0 0 200 100] /CropBox [0 0 0 0]", 0, 200, 100},
        {"empty media box: US Letter", "/MediaBox [0 0 0 0]", 0, 612, 792},
    };
    for (const Case& c : cases) {
        FixturePage p;
        p.boxes = c.boxes;
        p.rotate = c.rotate;
        // Blocks at known user-space places, some on the boxes' edges, one in every corner region.
        p.content =
            "0 0 1 rg 110 210 30 20 re f 1 0 0 rg 20 15 40 30 re f 0 0.6 0 rg 170 60 25 35 re f "
            "0 g 240 240 10 10 re f 0 0 0.5 rg -40 -40 60 60 re f";
        std::string path = fixture_write("page_box.pdf", fixture_pdf({p}));
        ASSERT_EQ(velloid_open(path.c_str()), 1) << c.what;
        ASSERT_EQ(velloid_load_page(0), 0) << c.what;
        float pw, ph;
        pdfium_size(path, &pw, &ph);
        EXPECT_NEAR(pw, c.w, 1e-3) << c.what;  // the table agrees with PDFium
        EXPECT_NEAR(ph, c.h, 1e-3) << c.what;
        EXPECT_NEAR(velloid_page_width(), pw, 1e-3) << c.what;
        EXPECT_NEAR(velloid_page_height(), ph, 1e-3) << c.what;
        // Needs the page still loaded, since our picture is drawn from the current page's records;
        // velloid_close comes only afterwards.
        PagePictures pics = page_pictures(path, 0, 2.0);
        // At 2 pixels a point a 150 by 50 page has 300 x 100 = 30000 pixels, so fewer than 60 may
        // differ. The streamed operands are evaluated only on failure, so the PNG files are
        // written only then.
        EXPECT_LT(pictures_differ(pics), 0.002)
            << c.what << "; pictures " << pictures_write(pics, "page_box");
        velloid_close();
    }
}
