package tavrin.pdftool.pdf;

import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;

import tavrin.pdftool.cli.Commands;
import tavrin.pdftool.cli.ExitCodes;
import tavrin.pdftool.cli.JobFailure;
import tavrin.pdftool.cli.JobInput;
import tavrin.pdftool.cli.JobRun;
import tavrin.pdftool.cli.PageRanges;

/** What every job does with qpdf: open each input once, count and pick pages. */
public final class Qpdf {
    private Qpdf() {
    }

    /**
     * A decrypted copy of the input in the work folder, under a name of ours. The password
     * goes to qpdf on its standard input, never on a command line.
     */
    public static Path open(JobRun run, JobInput input, String name) throws JobFailure {
        if (!Files.isRegularFile(input.path()) || !Files.isReadable(input.path()))
            throw new JobFailure(ExitCodes.INPUT, "input missing or unreadable");
        Path out = run.work().resolve(name);
        byte[] stdin = (input.password() + "\n").getBytes(StandardCharsets.UTF_8);
        Commands.Result r = Commands.run(run, List.of(Commands.tool("qpdf"), "--password-file=-", "--decrypt",
                                                      input.path().toString(), out.toString()),
                                         stdin, null);
        // 3: written with warnings, as with many real files.
        if ((r.exitCode != 0 && r.exitCode != 3) || !Files.isRegularFile(out)) {
            // An encrypted file that would not open: its password was wrong (or missing).
            if (isEncrypted(run, input.path()))
                throw new JobFailure(ExitCodes.INPUT, "the password is wrong");
            throw new JobFailure(ExitCodes.INPUT, "input is not a readable PDF");
        }
        return out;
    }

    public static boolean isEncrypted(JobRun run, Path pdf) throws JobFailure {
        return Commands.run(run, List.of(Commands.tool("qpdf"), "--is-encrypted", pdf.toString()), null, null)
                   .exitCode == 0;
    }

    public static int pageCount(JobRun run, Path pdf) throws JobFailure {
        Commands.Result r = Commands.run(run, List.of(Commands.tool("qpdf"), "--show-npages", pdf.toString()));
        String text = r.text().trim();
        if ((r.exitCode != 0 && r.exitCode != 3) || !text.matches("[0-9]{1,9}"))
            throw new JobFailure(ExitCodes.INPUT, "page count unreadable");
        return Integer.parseInt(text);
    }

    /** The given pages of pdf as a new file in the work folder. */
    public static Path pages(JobRun run, Path pdf, List<int[]> items, String name) throws JobFailure {
        Path out = run.work().resolve(name);
        Commands.check(run, List.of(Commands.tool("qpdf"), "--empty", "--pages", pdf.toString(),
                                    PageRanges.toQpdf(items), "--", out.toString()),
                       null, "page selection", 0, 3);
        return out;
    }

    /** pdf limited to the selection text; the file itself when that is every page. */
    public static Path select(JobRun run, Path pdf, String selection) throws JobFailure {
        int count = pageCount(run, pdf);
        List<int[]> items = PageRanges.parse(selection, count);
        if (items.size() == 1 && items.get(0)[0] == 1 && items.get(0)[1] == count)
            return pdf;
        return pages(run, pdf, items, "selection.pdf");
    }

    /** Lossless: object streams, recompressed Flate. */
    public static void optimise(JobRun run, Path in, Path out) throws JobFailure {
        Commands.check(run, List.of(Commands.tool("qpdf"), "--object-streams=generate", "--compress-streams=y",
                                    "--recompress-flate", "--compression-level=9", in.toString(), out.toString()),
                       null, "qpdf", 0, 3);
    }

    /**
     * Gives plain the encryption of original, whose password goes through qpdf's argument
     * file on standard input ("@-"); both files are in the work folder under our names.
     */
    public static void encryptLike(JobRun run, Path original, String password, Path plain, Path out)
        throws JobFailure {
        String args = "--copy-encryption=" + original + "\n--encryption-file-password=" + password + "\n";
        Commands.check(run, List.of(Commands.tool("qpdf"), "@-", plain.toString(), out.toString()),
                       args.getBytes(StandardCharsets.UTF_8), "encryption", 0, 3);
    }

}
