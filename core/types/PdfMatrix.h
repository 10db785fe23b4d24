#pragma once

namespace folvane {

// Same layout as fz_matrix: (x, y) maps to (a*x + c*y + e, b*x + d*y + f).
struct PdfMatrix {
    float a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    static PdfMatrix Identity() { return PdfMatrix(); }
    bool IsIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && e == 0 && f == 0; }
};

} // namespace folvane
