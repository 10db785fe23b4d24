package tavrin.pdftool.office;

import java.nio.file.Path;
import java.util.List;
import java.util.Locale;

import tavrin.pdftool.cli.ExitCodes;
import tavrin.pdftool.cli.Job;
import tavrin.pdftool.cli.JobArguments;
import tavrin.pdftool.cli.JobFailure;
import tavrin.pdftool.cli.JobRun;

/** "word2pdf", "excel2pdf", "ppt2pdf": the document printed to PDF by LibreOffice. */
public final class OfficeToPdfJob implements Job {
    private static final List<String> WORD = List.of("doc", "docx", "rtf", "docm", "dotx", "dotm", "dot", "odt");
    private static final List<String> EXCEL =
        List.of("xls", "xlsx", "csv", "xlsm", "xlsb", "xlam", "xltx", "xltm", "xlt", "ods");
    private static final List<String> PPT =
        List.of("ppt", "pptx", "pptm", "ppsx", "pps", "ppsm", "potx", "pot", "potm", "odp");

    private final List<String> suffixes;

    private OfficeToPdfJob(List<String> suffixes) {
        this.suffixes = suffixes;
    }

    public static OfficeToPdfJob word() {
        return new OfficeToPdfJob(WORD);
    }

    public static OfficeToPdfJob excel() {
        return new OfficeToPdfJob(EXCEL);
    }

    public static OfficeToPdfJob ppt() {
        return new OfficeToPdfJob(PPT);
    }

    @Override
    public void run(JobArguments args, JobRun run) throws JobFailure {
        if (args.inputs().size() != 1)
            throw new JobFailure(ExitCodes.USAGE, "office conversion takes one input");
        Path source = args.inputs().get(0).path();
        String name = source.getFileName().toString();
        int dot = name.lastIndexOf('.');
        String suffix = dot < 0 ? "" : name.substring(dot + 1).toLowerCase(Locale.ROOT);
        if (!suffixes.contains(suffix))
            throw new JobFailure(ExitCodes.INPUT, "document type not taken by this job");
        // LibreOffice opens anything as plain text: a file that is not what its name says
        // would come out as a PDF of garbage.
        if (!looksLike(source, suffix))
            throw new JobFailure(ExitCodes.INPUT, "input is not a " + suffix + " document");
        Path pdf = Soffice.convert(run, Soffice.stage(run, source, suffix), null, "pdf", "pdf");
        run.placeFile(pdf, args.output());
    }

    private static final List<String> ZIPPED = List.of("docx", "docm", "dotx", "dotm", "odt", "xlsx", "xlsm", "xlsb",
                                                       "xlam", "xltx", "xltm", "ods", "pptx", "pptm", "ppsx", "ppsm",
                                                       "potx", "potm", "odp");
    private static final List<String> COMPOUND = List.of("doc", "dot", "xls", "xlt", "ppt", "pps", "pot");

    /** Whether the file starts as a document of that suffix does: a ZIP package, an OLE
     *  compound file, RTF, or text for CSV. */
    static boolean looksLike(Path source, String suffix) throws JobFailure {
        byte[] head = new byte[4096];
        int length;
        try (java.io.InputStream in = java.nio.file.Files.newInputStream(source)) {
            length = in.readNBytes(head, 0, head.length);
        } catch (java.io.IOException e) {
            throw new JobFailure(ExitCodes.INPUT, "input missing or unreadable");
        }
        if (ZIPPED.contains(suffix))
            return startsWith(head, length, new byte[] {'P', 'K', 3, 4});
        // Old-format names also carry RTF, HTML and XML documents, which the programs open.
        if (COMPOUND.contains(suffix))
            return startsWith(head, length, new byte[] {(byte) 0xD0, (byte) 0xCF, 0x11, (byte) 0xE0, (byte) 0xA1,
                                                        (byte) 0xB1, 0x1A, (byte) 0xE1})
                || startsWith(head, length, new byte[] {'{', '\\', 'r', 't', 'f'}) || startsWithMarkup(head, length);
        if (suffix.equals("rtf"))
            return startsWith(head, length, new byte[] {'{', '\\', 'r', 't', 'f'});
        if (suffix.equals("csv")) {
            // Text: no NUL bytes.
            for (int i = 0; i < length; ++i)
                if (head[i] == 0)
                    return false;
            return true;
        }
        return true;
    }

    private static boolean startsWithMarkup(byte[] head, int length) {
        int i = 0;
        // A UTF-8 byte order mark, then white space.
        if (startsWith(head, length, new byte[] {(byte) 0xEF, (byte) 0xBB, (byte) 0xBF}))
            i = 3;
        while (i < length && (head[i] == ' ' || head[i] == '\t' || head[i] == '\r' || head[i] == '\n'))
            ++i;
        return i < length && head[i] == '<';
    }

    private static boolean startsWith(byte[] head, int length, byte[] magic) {
        if (length < magic.length)
            return false;
        for (int i = 0; i < magic.length; ++i)
            if (head[i] != magic[i])
                return false;
        return true;
    }
}
