package tavrin.pdftool.pdf;

import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;

import tavrin.pdftool.cli.Commands;
import tavrin.pdftool.cli.ExitCodes;
import tavrin.pdftool.cli.Job;
import tavrin.pdftool.cli.JobArguments;
import tavrin.pdftool.cli.JobFailure;
import tavrin.pdftool.cli.JobRun;

/**
 * "merge": every input's pages, in argument order, into one unencrypted PDF. qpdf's page copy
 * keeps links whose destination names a page, but not the document's named destinations
 * nor its outline: named destinations are made explicit in each input first, and the inputs'
 * outlines are rebuilt over the merged pages afterwards. Where that cannot be done (a file
 * too large to describe, a malformed tree), the merge goes on without it.
 */
public final class MergeJob implements Job {
    @Override
    public void run(JobArguments args, JobRun run) throws JobFailure {
        if (args.inputs().size() < 2)
            throw new JobFailure(ExitCodes.USAGE, "merge takes two inputs or more");
        List<String> argv = new ArrayList<>(List.of(Commands.tool("qpdf"), "--empty", "--pages"));
        List<DocumentLinks.Outline> outlines = new ArrayList<>();
        int offset = 0;
        for (int i = 0; i < args.inputs().size(); ++i) {
            // The caller tells its rows apart by the input's number, counted from 1: every
            // step of one input names it when it fails.
            try {
                Path opened = Qpdf.open(run, args.inputs().get(i), "in" + i + ".pdf");
                // qpdf's JSON update leaves objects inside object streams as they are: none here.
                Path in = run.work().resolve("flat" + i + ".pdf");
                try {
                    Commands.check(run, List.of(Commands.tool("qpdf"), "--object-streams=disable", opened.toString(),
                                                in.toString()),
                                   null, "merge", 0, 3);
                } catch (JobFailure failure) {
                    // A damaged file qpdf opens but cannot write out (a cut-off download).
                    if (failure.code() != ExitCodes.CONVERSION)
                        throw failure;
                    throw new JobFailure(ExitCodes.INPUT, "input is not a readable PDF");
                }
                DocumentLinks.Outline outline = DocumentLinks.outlines(run, in);
                // The page count places the next input's pages: qpdf's own count decides.
                int count = Qpdf.pageCount(run, in);
                // A cut-off file qpdf mends into a document without pages.
                if (count < 1)
                    throw new JobFailure(ExitCodes.INPUT, "input is not a readable PDF");
                if (outline.pages.size() != count)
                    outline = new DocumentLinks.Outline(List.of(), Collections.nCopies(count, ""));
                outlines.add(outline);
                argv.add(DocumentLinks.carryDestinations(run, in, outline.pages, offset, "links" + i + ".pdf").toString());
                offset += count;
            } catch (JobFailure failure) {
                // A cancel (or the plugin's own fault) is nothing of the input's.
                if (failure.code() == ExitCodes.INTERNAL)
                    throw failure;
                throw new JobFailure(failure.code(), "input " + (i + 1) + ": " + failure.getMessage());
            }
        }
        Path out = run.work().resolve("merged.pdf");
        argv.add("--");
        argv.add(out.toString());
        Commands.check(run, argv, null, "merge", 0, 3);
        Path linked = DocumentLinks.pageNumbersToPages(run, out, "linked.pdf");
        Path result = DocumentLinks.addOutlines(run, linked, outlines, "outlined.pdf");
        run.placeFile(result, args.output());
    }
}
