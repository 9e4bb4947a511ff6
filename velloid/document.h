// Opening and closing the one document the library holds (document.cpp), and the file and PDFium
// set-up the thumbnail shares with it.
#ifndef VELLOID_DOCUMENT_H
#define VELLOID_DOCUMENT_H

#include <cstdint>
#include <vector>

// Reads a whole file into memory under the library's path and size rules: 0, or -1 on failure.
int lib_read_file(const char* path, std::vector<uint8_t>& out);
// Initialises PDFium once a process (takes the document lock).
void lib_init_pdfium();
// Closes the PDFium document, its bytes, the build scratch and the images. Document lock held.
void lib_close_document_locked();
// Finishes a close that found the document lock held, waiting for the lock when wait is true,
// else only when the lock is free. Takes the document lock.
void lib_finish_close(bool wait);

#endif
