package tavrin.pdftool.pdf;

import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;

import tavrin.pdftool.cli.Commands;
import tavrin.pdftool.cli.ExitCodes;
import tavrin.pdftool.cli.Job;
import tavrin.pdftool.cli.JobArguments;
import tavrin.pdftool.cli.JobFailure;
import tavrin.pdftool.cli.JobRun;

/** "merge": every input's pages, in argument order, into one unencrypted PDF. */
public final class MergeJob implements Job {
    @Override
    public void run(JobArguments args, JobRun run) throws JobFailure {
        if (args.inputs().size() < 2)
            throw new JobFailure(ExitCodes.USAGE, "merge takes two inputs or more");
        List<String> argv = new ArrayList<>(List.of(Commands.tool("qpdf"), "--empty", "--pages"));
        for (int i = 0; i < args.inputs().size(); ++i)
            argv.add(Qpdf.open(run, args.inputs().get(i), "in" + i + ".pdf").toString());
        Path out = run.work().resolve("merged.pdf");
        argv.add("--");
        argv.add(out.toString());
        Commands.check(run, argv, null, "merge", 0, 3);
        run.placeFile(out, args.output());
    }
}
