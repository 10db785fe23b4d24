// Feeds files to a fuzz target, one call per file: the arguments are files or folders (every
// regular file in a folder but its README, not recursing). Exits 0 when every input ran; a crash or a sanitizer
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
    std::fprintf(stderr, "%d inputs ran\n", ran);
    return ran > 0 ? 0 : 2;
}
