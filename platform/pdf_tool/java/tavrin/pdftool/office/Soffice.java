package tavrin.pdftool.office;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;

import tavrin.pdftool.cli.Commands;
import tavrin.pdftool.cli.ExitCodes;
import tavrin.pdftool.cli.JobFailure;
import tavrin.pdftool.cli.JobRun;

/**
 * LibreOffice without a display. Every job has a profile of its own in its work folder, so
 * two jobs (two tool pages) can convert at the same time.
 */
final class Soffice {
    private Soffice() {
    }

    /**
     * Converts input (in the work folder, under our name) to the given target ("pdf",
     * "docx:MS Word 2007 XML", ...) and returns the file it wrote.
     */
    static Path convert(JobRun run, Path input, String filter, String target, String suffix) throws JobFailure {
        Path profile = run.work().resolve("office-profile");
        Path out = run.workFolder("office-out");
        List<String> argv = new ArrayList<>(List.of(Commands.tool("soffice"),
            "-env:UserInstallation=" + profile.toUri(), "--headless", "--invisible", "--norestore",
            "--nolockcheck", "--nodefault", "--nologo"));
        if (filter != null)
            argv.add("--infilter=" + filter);
        argv.addAll(List.of("--convert-to", target, "--outdir", out.toString(), input.toString()));
        Commands.Result r = Commands.run(run, argv, null, Map.of("HOME", run.work().toString()));
        String name = input.getFileName().toString();
        int dot = name.lastIndexOf('.');
        Path result = out.resolve((dot < 0 ? name : name.substring(0, dot)) + "." + suffix);
        // soffice reports success for some failures: only a written, non-empty file counts.
        try {
            if (r.exitCode != 0 || !Files.isRegularFile(result) || Files.size(result) == 0)
                throw new JobFailure(ExitCodes.CONVERSION, "office conversion failed");
        } catch (IOException e) {
            throw new JobFailure(ExitCodes.CONVERSION, "office conversion failed");
        }
        return result;
    }

    /** A copy of the source in the work folder named "source.<suffix>" (lower case, checked). */
    static Path stage(JobRun run, Path source, String suffix) throws JobFailure {
        Path copy = run.work().resolve("source." + suffix);
        try {
            if (!Files.isRegularFile(source))
                throw new JobFailure(ExitCodes.INPUT, "input missing");
            Files.copy(source, copy);
        } catch (IOException e) {
            throw new JobFailure(ExitCodes.INPUT, "input unreadable");
        }
        return copy;
    }
}
