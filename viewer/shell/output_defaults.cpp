/*
 * Fixed output defaults: quality 95, 72 pixels per inch, save mode 0.
 */
#include "viewer/shell/output_defaults.h"

int32_t GetDefaultJpegQuality() { return 95; }

double GetDefaultDpi() { return 72.0; }

int32_t GetDefaultDpiSaveMode() { return 0; }
