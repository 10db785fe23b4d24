package tavrin.pdftool.office;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

import tavrin.pdftool.cli.Commands;
import tavrin.pdftool.cli.ExitCodes;
import tavrin.pdftool.cli.Job;
import tavrin.pdftool.cli.JobArguments;
import tavrin.pdftool.cli.JobFailure;
import tavrin.pdftool.cli.JobRun;
import tavrin.pdftool.pdf.Qpdf;

/** "pdf2word": the selected pages' text as Word pages; "pdf2ppt": LibreOffice's PDF import. */
public final class PdfToOfficeJob implements Job {
    private final boolean slides;

    private PdfToOfficeJob(boolean slides) {
        this.slides = slides;
    }

    public static PdfToOfficeJob word() {
        return new PdfToOfficeJob(false);
    }

    public static PdfToOfficeJob ppt() {
        return new PdfToOfficeJob(true);
    }

    @Override
    public void run(JobArguments args, JobRun run) throws JobFailure {
        if (args.inputs().size() != 1)
            throw new JobFailure(ExitCodes.USAGE, "one input expected");
        Path pdf = Qpdf.select(run, Qpdf.open(run, args.inputs().get(0), "in.pdf"), args.options().get("pages"));
        Path result;
        if (slides) {
            args.options().getWord("format", "pptx");
            result = Soffice.convert(run, pdf, "impress_pdf_import", "pptx:Impress MS PowerPoint 2007 XML", "pptx");
        } else {
            String format = args.options().getWord("format", "docx", "doc", "rtf");
            // LibreOffice's PDF import puts every page onto one Writer page: the text is
            // taken in reading order instead, one Word page for each PDF page.
            Path docx = wordFromText(run, pdf);
            result = format.equals("docx") ? docx
                     : Soffice.convert(run, docx, null, format.equals("doc") ? "doc:MS Word 97" : "rtf:Rich Text Format",
                                       format);
        }
        run.placeFile(result, args.output());
    }

    private static final Pattern PAGE_SIZE = Pattern.compile("(?m)^Page +1 size: *([0-9.]+) x ([0-9.]+) pts");
    private static final Pattern PAGE_ROT = Pattern.compile("(?m)^Page +1 rot: *([0-9]+)");

    static Path wordFromText(JobRun run, Path pdf) throws JobFailure {
        Commands.Result info = Commands.run(run, List.of(Commands.tool("pdfinfo"), "-f", "1", "-l", "1", pdf.toString()));
        double width = 612;
        double height = 792;
        Matcher size = PAGE_SIZE.matcher(info.text());
        if (info.exitCode == 0 && size.find()) {
            width = Double.parseDouble(size.group(1));
            height = Double.parseDouble(size.group(2));
            Matcher rot = PAGE_ROT.matcher(info.text());
            if (rot.find() && Integer.parseInt(rot.group(1)) % 180 == 90) {
                double w = width;
                width = height;
                height = w;
            }
        }
        Path text = run.work().resolve("text.txt");
        Commands.check(run, List.of(Commands.tool("pdftotext"), "-enc", "UTF-8", pdf.toString(), text.toString()),
                       null, "pdftotext", 0);
        WordDocument doc = new WordDocument(width, height);
        Path docx = run.work().resolve("document.docx");
        try {
            doc.addPages(WordDocument.parse(Files.readString(text, StandardCharsets.UTF_8)));
            doc.write(docx);
        } catch (IOException e) {
            throw new JobFailure(ExitCodes.CONVERSION, "text unreadable");
        }
        return docx;
    }
}
