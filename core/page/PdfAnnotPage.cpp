#include "page/PdfAnnotPage.h"
