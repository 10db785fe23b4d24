package tavrin.pdftool.pdf;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;

import tavrin.pdftool.cli.Commands;
import tavrin.pdftool.cli.ExitCodes;
import tavrin.pdftool.cli.Job;
import tavrin.pdftool.cli.JobArguments;
import tavrin.pdftool.cli.JobFailure;
import tavrin.pdftool.cli.JobInput;
import tavrin.pdftool.cli.JobRun;

/**
 * "compress": Ghostscript's screen (high) or ebook (medium) settings, or a lossless rewrite
 * (low). Ghostscript's result is taken only when its text extracts as the source's does. The
 * result keeps the source's encryption and is never larger than the source: when nothing
 * smaller comes out, the source's own bytes are the result.
 */
public final class CompressJob implements Job {
    @Override
    public void run(JobArguments args, JobRun run) throws JobFailure {
        if (args.inputs().size() != 1)
            throw new JobFailure(ExitCodes.USAGE, "compress takes one input");
        String level = args.options().getWord("level", "high", "medium", "low");
        JobInput input = args.inputs().get(0);
        Path plain = Qpdf.open(run, input, "in.pdf");
        Path original = run.work().resolve("original.pdf");
        copy(input.path(), original);
        boolean encrypted = Qpdf.isEncrypted(run, original);

        Path lossless = run.work().resolve("lossless.pdf");
        Qpdf.optimise(run, plain, lossless);
        Path best = lossless;
        if (!level.equals("low")) {
            Path gs = run.work().resolve("gs.pdf");
            String settings = level.equals("high") ? "/screen" : "/ebook";
            Commands.Result r = Commands.run(run, List.of(Commands.tool("gs"), "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE",
                                                          "-sDEVICE=pdfwrite", "-dPDFSETTINGS=" + settings,
                                                          "-dCompatibilityLevel=1.5", "-o", gs.toString(),
                                                          plain.toString()));
            if (r.exitCode != 0 || !Files.isRegularFile(gs))
                throw new JobFailure(ExitCodes.CONVERSION, "ghostscript failed");
            Path gsOptimised = run.work().resolve("gs-optimised.pdf");
            Qpdf.optimise(run, gs, gsOptimised);
            // Ghostscript's presets may drop the fonts' Unicode maps: a result whose text reads
            // otherwise than the source's is not taken, the lossless one stays.
            if (size(gsOptimised) < size(best) && sameText(run, plain, gsOptimised))
                best = gsOptimised;
        }
        if (encrypted) {
            Path sealed = run.work().resolve("sealed.pdf");
            Qpdf.encryptLike(run, original, input.password(), best, sealed);
            best = sealed;
        }
        if (size(best) >= size(original))
            best = original;
        run.placeFile(best, args.output());
    }

    /** Whether both files' text, as pdftotext extracts it, is the same apart from white space. */
    static boolean sameText(JobRun run, Path a, Path b) throws JobFailure {
        String left = text(run, a, "text-a.txt");
        String right = text(run, b, "text-b.txt");
        return left != null && right != null && left.equals(right);
    }

    private static String text(JobRun run, Path pdf, String name) throws JobFailure {
        Path out = run.work().resolve(name);
        Commands.Result r = Commands.run(run, List.of(Commands.tool("pdftotext"), "-q", "-enc", "UTF-8", pdf.toString(),
                                                      out.toString()));
        if (r.exitCode != 0 || !Files.isRegularFile(out))
            return null;
        try {
            String text = new String(Files.readAllBytes(out), java.nio.charset.StandardCharsets.UTF_8);
            return text.replaceAll("\\s+", " ").trim();
        } catch (IOException e) {
            return null;
        } finally {
            try {
                Files.deleteIfExists(out);
            } catch (IOException e) {
                // the work folder goes with the job
            }
        }
    }

    static void copy(Path from, Path to) throws JobFailure {
        try {
            Files.copy(from, to);
        } catch (IOException e) {
            throw new JobFailure(ExitCodes.INPUT, "input unreadable");
        }
    }

    static long size(Path path) throws JobFailure {
        try {
            return Files.size(path);
        } catch (IOException e) {
            throw new JobFailure(ExitCodes.CONVERSION, "result unreadable");
        }
    }
}
