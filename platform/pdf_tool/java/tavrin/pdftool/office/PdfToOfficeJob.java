package tavrin.pdftool.office;

import java.nio.file.Path;

import tavrin.pdftool.cli.ExitCodes;
import tavrin.pdftool.cli.Job;
import tavrin.pdftool.cli.JobArguments;
import tavrin.pdftool.cli.JobFailure;
import tavrin.pdftool.cli.JobRun;
import tavrin.pdftool.pdf.Qpdf;

/** "pdf2word", "pdf2ppt": the selected pages through LibreOffice's PDF import. */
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
            String target = format.equals("docx") ? "docx:MS Word 2007 XML"
                            : format.equals("doc") ? "doc:MS Word 97" : "rtf:Rich Text Format";
            result = Soffice.convert(run, pdf, "writer_pdf_import", target, format);
        }
        run.placeFile(result, args.output());
    }
}
