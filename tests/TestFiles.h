#pragma once

// Test helpers that need no engine: corpus files, a temporary folder per test, hand-written PDF
// files with an exact cross-reference table, and the independent readers (qpdf, poppler) run as
// child processes. The engine tests and the facade tests share them.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace fzdoctest {

// A file of the test corpus (tests/data/corpus). A missing one stops the test with one message
// naming it, rather than a chain of failures on an empty document.
inline std::string CorpusFile(const std::string& name)
{
    const std::string path = std::string(TAVRIN_CORPUS_DIR) + "/" + name;
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        throw std::runtime_error("missing test fixture: " + path);
    return path;
}

inline void RemoveTree(const std::string& path)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return;
    if (S_ISDIR(st.st_mode)) {
        if (DIR* d = opendir(path.c_str())) {
            while (dirent* e = readdir(d)) {
                std::string n = e->d_name;
                if (n != "." && n != "..")
                    RemoveTree(path + "/" + n);
            }
            closedir(d);
        }
        rmdir(path.c_str());
    } else {
        unlink(path.c_str());
    }
}

// A fresh folder below the build's test folder, removed with everything in it at scope end.
class TempDir {
public:
    TempDir()
    {
        std::string base = TAVRIN_TEST_TMP;
        mkdir(base.c_str(), 0755);
        std::string pattern = base + "/fzdoc-XXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data()))
            m_path = buf.data();
    }
    ~TempDir()
    {
        if (!m_path.empty())
            RemoveTree(m_path);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline bool WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

inline long long FileSize(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

// A PDF of the given objects, numbered from 1, with a correct xref table. The trailer has
// Root 1 0 R unless `trailer` says otherwise (it is the inside of the trailer dictionary).
inline std::string MakePdf(const std::vector<std::string>& objects,
                           const std::string& trailer = "/Root 1 0 R")
{
    std::string pdf = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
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
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " " + trailer + " >>\n";
    pdf += "startxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

struct RunResult {
    int status = -1; // exit code, -1 when the program could not run
    std::string output; // stdout and stderr
};

// Runs a program with an argument list (no shell) and collects its output.
inline RunResult Run(const std::vector<std::string>& argv)
{
    RunResult r;
    int pipefd[2];
    if (pipe(pipefd) != 0)
        return r;
    pid_t pid = fork();
    if (pid < 0) {
        close(pipefd[0]);
        close(pipefd[1]);
        return r;
    }
    if (pid == 0) {
        dup2(pipefd[1], 1);
        dup2(pipefd[1], 2);
        close(pipefd[0]);
        close(pipefd[1]);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    close(pipefd[1]);
    char buf[4096];
    for (;;) {
        ssize_t n = read(pipefd[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        r.output.append(buf, static_cast<size_t>(n));
    }
    close(pipefd[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (r.status == 127)
        r.status = -1;
    return r;
}

// qpdf --check passes (exit 0; 3 means warnings only, which still counts as a failure here).
inline ::testing::AssertionResult QpdfChecks(const std::string& path)
{
    RunResult r = Run({"qpdf", "--check", path});
    if (r.status == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "qpdf --check " << path << " -> " << r.status << "\n"
                                         << r.output;
}

// Object numbers of the pages in page order, as qpdf reads them.
inline std::vector<int> QpdfPageObjects(const std::string& path)
{
    std::vector<int> pages;
    RunResult r = Run({"qpdf", "--json=2", "--json-key=pages", path});
    if (r.status != 0 && r.status != 3)
        return pages;
    // Page-level entries are indented by six blanks; nested objects deeper.
    const std::string key = "      \"object\": \"";
    std::istringstream in(r.output);
    std::string l;
    while (std::getline(in, l)) {
        if (l.compare(0, key.size(), key) == 0)
            pages.push_back(std::atoi(l.c_str() + key.size()));
    }
    return pages;
}

// Page widths in page order, as poppler reads them.
inline std::vector<int> PopplerPageWidths(const std::string& path)
{
    std::vector<int> widths;
    RunResult r = Run({"pdfinfo", "-f", "1", "-l", "100000", path});
    if (r.status != 0)
        return widths;
    std::istringstream in(r.output);
    std::string l;
    while (std::getline(in, l)) {
        // "Page    1 size: 612 x 792 pts"
        if (l.compare(0, 4, "Page") != 0)
            continue;
        size_t at = l.find(" size: ");
        if (at == std::string::npos)
            continue;
        widths.push_back(static_cast<int>(std::atof(l.c_str() + at + 7) + 0.5));
    }
    return widths;
}

} // namespace fzdoctest
