#include "page/PdfPageShade.h"
