/*
 * Joins ready-made object bodies into one complete PDF held in memory, noting the byte offset of
 * each object as it is appended so that the table at the end can point back to it.
 */
#pragma once

// Hand-written PDF files for the benchmarks: the objects numbered from 1, an exact xref table.

#include <cstdio>
#include <string>
#include <vector>

namespace bench {

// objects[0] has to be the catalog, because the trailer names object 1 as the root.
inline std::string MakePdf(const std::vector<std::string>& objects)
{
    std::string pdf = "%PDF-1.7\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    char line[32];
    for (size_t off : offsets) {
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", off);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

} // namespace bench
