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
 * (low). The result keeps the source's encryption and is never larger than the source: when
 * nothing smaller comes out, the source's own bytes are the result.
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
            if (size(gsOptimised) < size(best))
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
