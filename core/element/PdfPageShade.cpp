#include "element/PdfPageShade.h"
