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
        Path pdf = Soffice.convert(run, Soffice.stage(run, source, suffix), null, "pdf", "pdf");
        run.placeFile(pdf, args.output());
    }
}
