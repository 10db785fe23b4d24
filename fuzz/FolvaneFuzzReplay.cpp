// Feeds files to the fuzz entry, one call per file: the arguments are files or folders (every
// regular file in a folder but its README, not recursing), then the inputs made here that are
// too large to keep in the repository. Exits 0 when every input ran; a crash or a sanitizer
// report ends the run with its own status.

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

bool IsFile(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::vector<std::string> Inputs(const std::string& arg)
{
    std::vector<std::string> files;
    if (IsFile(arg)) {
        files.push_back(arg);
        return files;
    }
    if (DIR* dir = opendir(arg.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string path = arg + "/" + entry->d_name;
            // Notes beside the inputs are not inputs.
            if (entry->d_name[0] != '.' && std::string(entry->d_name).rfind("README", 0) != 0 && IsFile(path))
                files.push_back(path);
        }
        closedir(dir);
    }
    std::sort(files.begin(), files.end());
    return files;
}

// A free text whose RC is 9 MB of markup: a million paragraphs of styled spans.
std::vector<char> LargeRichTextPdf()
{
    std::string rc = "<?xml version=\"1.0\"?><body xmlns=\"http://www.w3.org/1999/xhtml\" "
                     "style=\"font-size:10pt;font-family:Helvetica\">";
    const std::string paragraph = "<p><span style=\"font-weight:bold\">ab</span></p>";
    while (rc.size() < 9u * 1024 * 1024)
        rc += paragraph;
    rc += "</body>";
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Annots [4 0 R] >>",
        "<< /Type /Annot /Subtype /FreeText /Rect [10 10 590 790] /DA (/Helv 10 Tf 0 g) /Contents (ab) /RC (" + rc +
            ") >>",
    };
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
    // Selector bytes after the end: the comment steps come up.
    for (int i = 0; i < 64; ++i)
        pdf += static_cast<char>(1 + 13 * (i % 4));
    return std::vector<char>(pdf.begin(), pdf.end());
}

} // namespace

int main(int argc, char** argv)
{
    int ran = 0;
    for (int i = 1; i < argc; ++i) {
        const std::vector<std::string> files = Inputs(argv[i]);
        if (files.empty()) {
            std::fprintf(stderr, "no input in %s\n", argv[i]);
            return 2;
        }
        for (const std::string& file : files) {
            std::ifstream in(file, std::ios::binary);
            const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::fprintf(stderr, "input %s (%zu bytes)\n", file.c_str(), bytes.size());
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
            ++ran;
        }
    }
    const std::vector<char> large = LargeRichTextPdf();
    std::fprintf(stderr, "input: generated 9 MB RC (%zu bytes)\n", large.size());
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(large.data()), large.size());
    ++ran;
    std::fprintf(stderr, "%d inputs ran\n", ran);
    return ran > 0 ? 0 : 2;
}
