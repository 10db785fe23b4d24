#include "annot/PdfAnnotPage.h"
