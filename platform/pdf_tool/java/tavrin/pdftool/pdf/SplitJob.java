package tavrin.pdftool.pdf;

import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;

import tavrin.pdftool.cli.ExitCodes;
import tavrin.pdftool.cli.Job;
import tavrin.pdftool.cli.JobArguments;
import tavrin.pdftool.cli.JobFailure;
import tavrin.pdftool.cli.JobInput;
import tavrin.pdftool.cli.JobRun;
import tavrin.pdftool.cli.PageRanges;

/**
 * "split" into the "-o" folder: method 0 so many pages per file, 1 so many files with the
 * pages spread evenly, 2 one file per item of a page selection.
 */
public final class SplitJob implements Job {
    @Override
    public void run(JobArguments args, JobRun run) throws JobFailure {
        if (args.inputs().size() != 1)
            throw new JobFailure(ExitCodes.USAGE, "split takes one input");
        int method = args.options().getInt("method", 0, 2);
        String pages = args.options().get("pages");
        JobInput input = args.inputs().get(0);
        Path pdf = Qpdf.open(run, input, "in.pdf");
        int count = Qpdf.pageCount(run, pdf);
        List<List<int[]>> parts = parts(method, pages, count);

        String base = input.path().getFileName().toString().replaceFirst("(?i)\\.pdf$", "");
        List<Path> made = new ArrayList<>();
        for (int i = 0; i < parts.size(); ++i)
            made.add(Qpdf.pages(run, pdf, parts.get(i), "part" + (i + 1) + ".pdf"));
        run.prepareFolder(args.output());
        for (int i = 0; i < made.size(); ++i)
            run.placeFile(made.get(i), args.output().resolve(base + "_" + (i + 1) + ".pdf"));
    }

    static List<List<int[]>> parts(int method, String pages, int count) throws JobFailure {
        List<List<int[]>> parts = new ArrayList<>();
        if (method == 2) {
            for (int[] item : PageRanges.parse(pages, count))
                parts.add(List.of(item));
            return parts;
        }
        if (!pages.matches("[0-9]{1,9}") || Integer.parseInt(pages) < 1)
            throw new JobFailure(ExitCodes.USAGE, "split count not understood");
        int n = Integer.parseInt(pages);
        if (method == 0) {
            for (int from = 1; from <= count; from += n)
                parts.add(List.of(new int[] {from, Math.min(count, from + n - 1)}));
        } else {
            int files = Math.min(n, count);
            int from = 1;
            for (int i = 0; i < files; ++i) {
                int size = count / files + (i < count % files ? 1 : 0);
                parts.add(List.of(new int[] {from, from + size - 1}));
                from += size;
            }
        }
        return parts;
    }
}
