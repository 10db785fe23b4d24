#pragma once

// Fixtures of the facade tests, on top of the shared test helpers.

#include <string>

#include "../TestFiles.h"

namespace facadetest {

using fzdoctest::CorpusFile;
using fzdoctest::MakePdf;
using fzdoctest::QpdfChecks;
using fzdoctest::ReadFile;
using fzdoctest::TempDir;
using fzdoctest::WriteFile;

// Exit code of a program run with an argument list (no shell), -1 when it did not run; its
// output (stdout and stderr) into *output when given.
inline int RunProgram(const std::vector<std::string>& argv, std::string* output = nullptr)
{
    fzdoctest::RunResult r = fzdoctest::Run(argv);
    if (output)
        *output = r.output;
    return r.status;
}

// A two-page document (612x792 with a blue rectangle, then 300x400) with an Info dictionary;
// `title` is the Title string in PDF syntax.
inline std::string TwoPagePdf(const std::string& title = "(Facade Title)")
{
    return MakePdf({"<< /Type /Catalog /Pages 2 0 R >>",
                    "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R >>",
                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] >>",
                    "<< /Length 39 >>\nstream\n0 0 1 rg 100 100 200 300 re f 1 0 0 RG\nendstream",
                    "<< /Title " + title +
                        " /Author (An Author) /Subject (A Subject) /Keywords (k1 k2) /Creator (Hand)"
                        " /Producer (Tests) /CreationDate (D:20240102030405Z) /ModDate (D:20250607080910Z)"
                        " >>"},
                   "/Root 1 0 R /Info 6 0 R");
}

} // namespace facadetest
