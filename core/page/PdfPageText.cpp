#include "page/PdfPageText.h"
