// Save size and cost beside qpdf and mutool, one process per save on each side, interleaved:
//  - full saves of every PDF of a folder (plain, with garbage collection, with new AES
//    encryption) against `qpdf --object-streams=generate` and `mutool clean`: bytes and time;
//  - full saves of joined 500- and 5,000-page documents made from those files;
//  - an update after one rotation onto the document's own file, on files of about 50 and
//    130 MB made here, against MuPDF's own incremental save (`mutool run`).
//
//   folvane_save_bench [-n rounds] [-w work-dir] [--sizes 50,130] [--modes full,gc,aes]
//                      [--full-only] folder-of-pdfs
//
// Every figure is the median of the rounds; ratios are ours / theirs.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "BenchPdf.h"
#include "BenchProcess.h"
#include "fz/FzDocument.h"
#include "fz/FzObject.h"

using namespace folvane;

namespace {

// Gives the path of the running program, which main hands to FullSaves and IncrementalRow so that
// each save of ours starts this program again with --one. readlink adds no closing zero, so the
// string is built from the returned length; an error gives an empty string.
std::string SelfPath()
{
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

// The -1 for a file that can't be read doubles as the mark of a save that left no output;
// FullSaves and PrintFullTable test for negative sizes.
long long FileSize(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

bool CopyFile(const std::string& from, const std::string& to)
{
    // Without a reflink the copy gets its own data blocks on disk, so a later update of it doesn't
    // meet blocks shared with the source.
    return bench::Run({"cp", "--reflink=never", from, to});
}

// Takes its own copy since it sorts. An even count gives the upper of the two middle values: for
// 1, 2, 3, 4 index 2 is taken, so 3. A round marked -1 sorts to the front: -1, 2, 3 still gives 2.
double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One save in this process: what the program does when the user saves.
int SaveOne(const std::string& mode, const std::string& in, const std::string& out)
{
    // The result becomes the exit code of the child process: 0 saved, 1 save failed, 2 not opened,
    // 3 password needed, 4 no first page.
    std::unique_ptr<FzDocument> doc(FzDocument::OpenFile(in));
    if (!doc)
        return 2;
    // A file may be encrypted and still open with an empty user password, so that one is tried
    // before giving up.
    if (doc->NeedsPassword() && doc->AuthenticatePassword("") == 0)
        return 3;
    doc->LoadPageList();
    FzDocument::SaveOptions options;
    if (mode == "gc")
        options.collectGarbage = true;
    if (mode == "aes") {
        options.encryption = 4;
        options.permissions = -1;
        std::strcpy(options.ownerPassword, "owner");
        // Both passwords must stay the same as those FullSaves gives qpdf and mutool; its check of
        // our output also opens it with "user".
        std::strcpy(options.userPassword, "user");
    }
    std::string path = out;
    if (mode == "incr") {
        FzObject page = doc->GetPageDict(0);
        if (page.IsEmpty())
            return 4;
        // The same change as in the script IncrementalRow writes for mutool, so both sides update
        // one entry of the first page.
        page.DictPut("Rotate", FzObject::NewInt(doc->GetLibDoc(), 90));
        options.incremental = true;
        path.clear(); // onto its own file
    }
    return doc->Save(path, &options) ? 0 : 1;
}

// The results of one tool on one file: a time for each round, and the size of the output, -1 until
// measured or when there is none.
struct Side {
    std::vector<double> seconds;
    long long bytes = -1;
};

// The time covers the whole child process, with its start and its loading of the file, for every
// tool alike. It is returned even when the run fails; the caller looks at ok and decides what to
// do with it.
double TimeRun(const std::vector<std::string>& argv, bool& ok)
{
    const auto start = bench::Clock::now();
    ok = bench::Run(argv);
    return bench::SecondsSince(start);
}

std::vector<std::string> PdfsOf(const std::string& dir)
{
    std::vector<std::string> files;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            // The test is case-sensitive, and a file named just ".pdf" doesn't pass. Subfolders
            // aren't searched.
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".pdf") == 0)
                files.push_back(dir + "/" + name);
        }
        ::closedir(d);
    }
    // readdir gives no fixed order; sorting keeps the rows of two runs comparable.
    std::sort(files.begin(), files.end());
    return files;
}

// Returns 0 both for a file that doesn't open and for one that needs a password, so main can skip
// either with one test.
int PageCount(const std::string& path)
{
    std::unique_ptr<FzDocument> doc(FzDocument::OpenFile(path));
    if (!doc || (doc->NeedsPassword() && doc->AuthenticatePassword("") == 0))
        return 0;
    return doc->GetPageCount();
}

std::string BaseName(const std::string& p)
{
    const size_t s = p.rfind('/');
    return s == std::string::npos ? p : p.substr(s + 1);
}

// Full saves of one file: ours, qpdf's object-stream rewrite and mutool clean, interleaved.
struct FullRow {
    std::string name;
    long long original = 0;
    Side ours, qpdf, mutool;
};

// Builds the command lines once, then runs the three tools one after another in each round, so
// that a slow spell of the machine falls on all of them. Each round overwrites the same three
// outputs; the sizes are read after the last one. Needs at least one round, as the smallest time
// is looked up afterwards.
FullRow FullSaves(const std::string& self, const std::string& mode, const std::string& in,
                  const std::string& work, int rounds)
{
    FullRow row;
    row.name = BaseName(in);
    row.original = FileSize(in);
    const std::string a = work + "/ours.pdf", b = work + "/qpdf.pdf", c = work + "/mutool.pdf";
    std::vector<std::string> qpdfArgs = {"qpdf", "--object-streams=generate"};
    std::vector<std::string> mutoolArgs = {"mutool", "clean"};
    // qpdf leaves out objects that nothing refers to without being asked, so only mutool needs a
    // switch here.
    if (mode == "gc")
        mutoolArgs.push_back("-gg");
    if (mode == "aes") {
        // The closing "--" ends qpdf's encryption options; without it the file names added below
        // would be read as part of them.
        qpdfArgs.insert(qpdfArgs.end(), {"--encrypt", "user", "owner", "128", "--use-aes=y", "--"});
        mutoolArgs.insert(mutoolArgs.end(), {"-E", "aes-128", "-U", "user", "-O", "owner"});
    }
    // Every file and mode shares these output names. Were an old output left in place, a tool that
    // fails now would be given the size of an earlier save.
    for (const std::string& stale : {a, b, c})
        ::unlink(stale.c_str());
    qpdfArgs.insert(qpdfArgs.end(), {in, b});
    mutoolArgs.insert(mutoolArgs.end(), {in, c});
    for (int r = 0; r < rounds; ++r) {
        bool ok = false;
        // With the program name these make the five arguments main expects for a single save.
        row.ours.seconds.push_back(TimeRun({self, "--one", mode, in, a}, ok));
        if (!ok)
            row.ours.seconds.back() = -1;
        row.qpdf.seconds.push_back(TimeRun(qpdfArgs, ok));
        row.mutool.seconds.push_back(TimeRun(mutoolArgs, ok));
    }
    // One failed round, marked -1, is enough to drop our size: the file on disk could then come
    // from another round.
    row.ours.bytes = *std::min_element(row.ours.seconds.begin(), row.ours.seconds.end()) < 0 ? -1 : FileSize(a);
    row.qpdf.bytes = FileSize(b);
    row.mutool.bytes = FileSize(c);
    // Saves with new encryption open with the user password, the others without one, so the
    // warning comes only when both tries fail. A save already counted as failed isn't checked.
    if (row.ours.bytes >= 0 && !bench::Run({"qpdf", "--check", "--password=user", a}) &&
        !bench::Run({"qpdf", "--check", a}))
        std::printf("  !! qpdf --check fails on our save of %s (%s)\n", row.name.c_str(), mode.c_str());
    return row;
}

void PrintFullTable(const std::string& title, const std::vector<FullRow>& rows)
{
    std::printf("\n%s\n", title.c_str());
    std::printf("%-34s %10s %10s %10s %10s %7s %7s | %8s %8s %8s %7s\n", "file", "original", "ours", "qpdf",
                "mutool", "o/q", "o/orig", "ours s", "qpdf s", "mutool s", "t o/q");
    long long sumOrig = 0, sumOurs = 0, sumQpdf = 0, sumMutool = 0;
    double tOurs = 0, tQpdf = 0, tMutool = 0;
    int grew = 0;
    for (const FullRow& r : rows) {
        const double o = Median(r.ours.seconds), q = Median(r.qpdf.seconds), m = Median(r.mutool.seconds);
        // A ratio whose divisor is zero or missing is printed as 0 instead of being computed.
        std::printf("%-34s %10lld %10lld %10lld %10lld %7.3f %7.3f | %8.3f %8.3f %8.3f %7.2f\n", r.name.c_str(),
                    r.original, r.ours.bytes, r.qpdf.bytes, r.mutool.bytes,
                    r.qpdf.bytes > 0 ? double(r.ours.bytes) / r.qpdf.bytes : 0.0,
                    r.original > 0 ? double(r.ours.bytes) / r.original : 0.0, o, q, m, q > 0 ? o / q : 0.0);
        // The row is still printed above, but a file that we or qpdf couldn't save enters none of
        // the sums; otherwise the totals would compare different sets of files.
        if (r.ours.bytes < 0 || r.qpdf.bytes < 0 || o < 0)
            continue;
        sumOrig += r.original;
        sumOurs += r.ours.bytes;
        sumQpdf += r.qpdf.bytes;
        sumMutool += r.mutool.bytes;
        tOurs += o;
        tQpdf += q;
        tMutool += m;
        grew += r.ours.bytes > r.original;
    }
    // These are ratios of the totals, so large files weigh most. Files of 1 MB and 100 MB saved by
    // us as 0.5 and 100 MB give 100.5 / 101 = 0.995, not the mean 0.75.
    std::printf("%-34s %10lld %10lld %10lld %10lld %7.3f %7.3f | %8.3f %8.3f %8.3f %7.2f\n", "SUM", sumOrig, sumOurs,
                sumQpdf, sumMutool, sumQpdf ? double(sumOurs) / sumQpdf : 0.0,
                sumOrig ? double(sumOurs) / sumOrig : 0.0, tOurs, tQpdf, tMutool, tQpdf ? tOurs / tQpdf : 0.0);
    std::printf("ratios: size ours/qpdf %.3f, ours/mutool %.3f, ours/original %.3f; time ours/qpdf %.2f, ours/mutool %.2f; "
                "files grown %d of %zu\n",
                sumQpdf ? double(sumOurs) / sumQpdf : 0.0, sumMutool ? double(sumOurs) / sumMutool : 0.0,
                sumOrig ? double(sumOurs) / sumOrig : 0.0, tQpdf ? tOurs / tQpdf : 0.0, tMutool ? tOurs / tMutool : 0.0,
                grew, rows.size());
}

// A file of about `megabytes` MB shaped like a scan: pages of text over one photo-sized image
// each (incompressible samples), classic cross-reference table.
std::string MakeBigFile(const std::string& path, int megabytes)
{
    const int side = 724; // about 512 KB of gray samples a page
    const size_t imageBytes = static_cast<size_t>(side) * side;
    // One image takes 724 * 724 = 524,176 bytes, so 50 MB (52,428,800 bytes) gives 100 pages and
    // 130 MB gives 260. The shift is done in long long because an int would overflow from 2,048 MB
    // on. A tiny size still gets one page.
    const int pages = std::max(1, static_cast<int>((static_cast<long long>(megabytes) << 20) / imageBytes));
    // The fixed seed makes the same file on every run, so figures of different runs can be
    // compared.
    std::mt19937 rng(7);
    std::vector<std::string> objects;
    // 1 catalog, 2 pages, then per page: page, content, image.
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    // The references rest on the order of the push_back calls. Page i is object 3 + 3 * i, its
    // content and image the next two; the font comes after the last page, as object 303 for 100
    // pages. An object added in between would shift every number after it.
    for (int i = 0; i < pages; ++i)
        kids += std::to_string(3 + 3 * i) + " 0 R ";
    objects.push_back("<< /Type /Pages /Count " + std::to_string(pages) + " /Kids [" + kids + "] >>");
    std::string samples(imageBytes, '\0');
    for (int i = 0; i < pages; ++i) {
        const int page = 3 + 3 * i;
        const std::string text = "q 400 0 0 400 100 300 cm /Im0 Do Q BT /F1 24 Tf 72 720 Td (Page " +
                                 std::to_string(i + 1) + ") Tj ET";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " +
                          std::to_string(page + 1) + " 0 R /Resources << /XObject << /Im0 " +
                          std::to_string(page + 2) + " 0 R >> /Font << /F1 " + std::to_string(3 + 3 * pages) +
                          " 0 R >> >> >>");
        objects.push_back("<< /Length " + std::to_string(text.size()) + " >>\nstream\n" + text + "\nendstream");
        // Fresh samples for each page, so no two images are alike and none can be merged or packed
        // as a repeat.
        for (char& c : samples)
            c = static_cast<char>(rng());
        objects.push_back("<< /Type /XObject /Subtype /Image /Width " + std::to_string(side) + " /Height " +
                          std::to_string(side) + " /ColorSpace /DeviceGray /BitsPerComponent 8 /Length " +
                          std::to_string(imageBytes) + " >>\nstream\n" + samples + "\nendstream");
    }
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    const std::string pdf = bench::MakePdf(objects);
    // The unnamed stream is closed at the end of this statement, so the size read next is that of
    // the complete file.
    std::ofstream(path, std::ios::binary) << pdf;
    return FileSize(path) > 0 ? path : std::string();
}

void IncrementalRow(const std::string& self, const std::string& label, const std::string& big,
                    const std::string& work, int rounds)
{
    const std::string script = work + "/rotate.js";
    // Written and closed within this statement, before mutool reads it. The script saves onto the
    // file it was given, as our side does.
    std::ofstream(script) << "var doc = new PDFDocument(scriptArgs[0]);\n"
                             "doc.findPage(0).put('Rotate', 90);\n"
                             "doc.save(scriptArgs[0], 'incremental');\n";
    const std::string a = work + "/incr-ours.pdf", b = work + "/incr-mutool.pdf";
    std::vector<double> ours, theirs;
    for (int r = 0; r < rounds; ++r) {
        bool ok = false;
        // Each round starts from a fresh copy, since the update changes the file itself and a
        // second one would work on an already updated file. The sync gets the copy's data out
        // before the clock starts.
        CopyFile(big, a);
        ::sync();
        // The empty last argument is needed: main recognizes a single save by its argument count.
        ours.push_back(TimeRun({self, "--one", "incr", a, ""}, ok));
        if (!ok)
            ours.back() = -1;
        CopyFile(big, b);
        ::sync();
        theirs.push_back(TimeRun({"mutool", "run", script, b}, ok));
        if (!ok)
            theirs.back() = -1;
    }
    // Measured on the untouched source, so the bytes printed after each time are what the last
    // round's update added to its copy.
    const long long size = FileSize(big);
    const double o = Median(ours), m = Median(theirs);
    std::printf("%-28s %8.1f MB  ours %7.3f s (+%lld B)  mutool %7.3f s (+%lld B)  ratio %.2f\n", label.c_str(),
                size / 1048576.0, o, FileSize(a) - size, m, FileSize(b) - size, m > 0 ? o / m : 0.0);
    if (!bench::Run({"qpdf", "--check", a}))
        std::printf("  !! qpdf --check fails on our update of %s\n", label.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    // Has to come before the option parsing: in a child started by FullSaves or IncrementalRow
    // these arguments mean one save, and its result is the exit code.
    if (argc == 5 && std::strcmp(argv[1], "--one") == 0)
        return SaveOne(argv[2], argv[3], argv[4]);

    int rounds = 3;
    std::string work = "/tmp/folvane-save-bench";
    std::vector<int> sizes = {50, 130};
    std::vector<std::string> modes = {"full", "gc", "aes"};
    bool joinedAndUpdates = true;
    std::string folder;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // atoi gives 0 for text that is no number; the lower limit of 1 keeps the lists of times
        // from being empty.
        if (arg == "-n" && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (arg == "-w" && i + 1 < argc)
            work = argv[++i];
        else if (arg == "--modes" && i + 1 < argc) {
            // A given list replaces the default modes instead of adding to them.
            modes.clear();
            std::stringstream list(argv[++i]);
            std::string item;
            while (std::getline(list, item, ','))
                modes.push_back(item);
        } else if (arg == "--full-only")
            joinedAndUpdates = false;
        else if (arg == "--sizes" && i + 1 < argc) {
            sizes.clear();
            std::stringstream list(argv[++i]);
            std::string item;
            while (std::getline(list, item, ','))
                if (std::atoi(item.c_str()) > 0)
                    sizes.push_back(std::atoi(item.c_str()));
        } else
            folder = arg;
    }
    if (folder.empty()) {
        std::fprintf(stderr, "usage: %s [-n rounds] [-w work-dir] [--sizes 50,130] folder-of-pdfs\n", argv[0]);
        return 2;
    }
    bench::Run({"mkdir", "-p", work});
    const std::string self = SelfPath();

    // Files that open without a password; their page counts for the joined documents.
    // Signed files are only ever updated (a rewrite breaks their signatures): they are left out
    // of the full saves, where the other tools would rewrite them.
    std::vector<std::string> files, joinable;
    std::vector<int> counts;
    for (const std::string& f : PdfsOf(folder)) {
        const int pages = PageCount(f);
        if (pages <= 0) {
            std::printf("skipped (needs a password or does not open): %s\n", BaseName(f).c_str());
            continue;
        }
        std::unique_ptr<FzDocument> doc(FzDocument::OpenFile(f));
        if (!doc || doc->HasSignedBytes()) {
            std::printf("left out of full saves (signed): %s\n", BaseName(f).c_str());
            continue;
        }
        files.push_back(f);
        // Joined only from unencrypted files.
        if (!doc->GetTrailer().DictGet("Encrypt").IsDict()) {
            // The two lists run in parallel: counts[i] is the page count of joinable[i]. Always
            // add to both together, as JoinPages gets them side by side.
            joinable.push_back(f);
            counts.push_back(pages);
        }
    }

    for (const std::string& mode : modes) {
        std::vector<FullRow> rows;
        for (const std::string& f : files)
            rows.push_back(FullSaves(self, mode, f, work, rounds));
        PrintFullTable("Full save (" + mode + "), " + std::to_string(rounds) + " rounds", rows);
    }
    if (!joinedAndUpdates)
        return 0;

    std::vector<FullRow> joined;
    for (int pages : {500, 5000}) {
        const std::string path = work + "/joined-" + std::to_string(pages) + ".pdf";
        // An empty result means that no document was made; that size then has no row in the table.
        if (bench::JoinPages(joinable, counts, pages, path).empty()) {
            std::printf("could not join %d pages\n", pages);
            continue;
        }
        joined.push_back(FullSaves(self, "full", path, work, rounds));
    }
    PrintFullTable("Full save of joined documents", joined);

    std::printf("\nUpdate after one rotation onto the file itself, %d rounds\n", rounds);
    for (int mb : sizes) {
        const std::string classic = MakeBigFile(work + "/big-" + std::to_string(mb) + ".pdf", mb);
        if (classic.empty())
            continue;
        IncrementalRow(self, std::to_string(mb) + " MB, xref table", classic, work, rounds);
        // The same pages once more, rewritten by qpdf with object streams, which call for a
        // cross-reference stream; so the update is timed on both forms of the table. Without
        // qpdf's output this row is left out.
        const std::string streams = work + "/big-" + std::to_string(mb) + "-objstm.pdf";
        if (bench::Run({"qpdf", "--object-streams=generate", classic, streams}))
            IncrementalRow(self, std::to_string(mb) + " MB, xref stream", streams, work, rounds);
    }
    return 0;
}
