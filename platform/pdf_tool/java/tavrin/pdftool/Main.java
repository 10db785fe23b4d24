package tavrin.pdftool;

import java.util.Map;
import java.util.function.Supplier;

import tavrin.pdftool.cli.ExitCodes;
import tavrin.pdftool.cli.Job;
import tavrin.pdftool.cli.JobArguments;
import tavrin.pdftool.cli.JobFailure;
import tavrin.pdftool.cli.JobRun;
import tavrin.pdftool.image.ImageToPdfJob;
import tavrin.pdftool.image.PdfToImageJob;
import tavrin.pdftool.office.OfficeToPdfJob;
import tavrin.pdftool.office.PdfToOfficeJob;
import tavrin.pdftool.office.PdfToSheetJob;
import tavrin.pdftool.pdf.CompressJob;
import tavrin.pdftool.pdf.MergeJob;
import tavrin.pdftool.pdf.SplitJob;

/**
 * The conversion plugin: one job per process. Exit 0 only with the output in place; any
 * failure leaves nothing behind. Standard output gets a short line of our own, never an
 * option, a path or a password.
 */
public final class Main {
    private static final Map<String, Supplier<Job>> JOBS = Map.ofEntries(
        Map.entry("word2pdf", OfficeToPdfJob::word),
        Map.entry("excel2pdf", OfficeToPdfJob::excel),
        Map.entry("ppt2pdf", OfficeToPdfJob::ppt),
        Map.entry("pdf2word", PdfToOfficeJob::word),
        Map.entry("pdf2ppt", PdfToOfficeJob::ppt),
        Map.entry("pdf2office", PdfToSheetJob::new),
        Map.entry("pdf2image", PdfToImageJob::new),
        Map.entry("image2pdf", ImageToPdfJob::new),
        Map.entry("compress", CompressJob::new),
        Map.entry("split", SplitJob::new),
        Map.entry("merge", MergeJob::new));

    private Main() {
    }

    public static void main(String[] argv) {
        System.exit(run(argv));
    }

    static int run(String[] argv) {
        JobArguments args;
        Job job;
        try {
            args = JobArguments.parse(argv);
            args.checkSignature();
            Supplier<Job> kind = JOBS.get(args.job());
            if (kind == null)
                throw new JobFailure(ExitCodes.USAGE, "unknown job");
            job = kind.get();
            args.readPasswords(System.in);
        } catch (JobFailure e) {
            System.out.println("pdf_tool: " + e.getMessage());
            return e.code();
        }

        JobRun run;
        try {
            run = new JobRun();
        } catch (JobFailure e) {
            System.out.println("pdf_tool: " + e.getMessage());
            return e.code();
        }
        // SIGTERM (the tool page's Cancel): end the converters, undo, leave.
        Thread hook = new Thread(() -> {
            run.rollback();
            JobRun.endConverters();
            run.removeWork();
        });
        Runtime.getRuntime().addShutdownHook(hook);

        System.out.println("pdf_tool: " + args.job() + " started");
        int code;
        try {
            job.run(args, run);
            if (!run.commit())
                throw new JobFailure(ExitCodes.INTERNAL, "cancelled");
            System.out.println("pdf_tool: done");
            code = ExitCodes.OK;
        } catch (JobFailure e) {
            System.out.println("pdf_tool: " + e.getMessage());
            code = e.code();
        } catch (RuntimeException | OutOfMemoryError e) {
            System.out.println("pdf_tool: internal error");
            code = ExitCodes.INTERNAL;
        }
        if (code != ExitCodes.OK)
            run.rollback();
        return code;
    }
}
