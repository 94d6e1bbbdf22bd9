// Defaults of the output record of saved images, shared by the settings and
// the main window.
#pragma once

#include <cstdint>

// JPEG compression quality of saved images.
int32_t GetDefaultJpegQuality();
// Resolution written into saved images, in pixels per inch.
double GetDefaultDpi();
// Resolution save mode: 0 writes a resolution into every saved image.
int32_t GetDefaultDpiSaveMode();
