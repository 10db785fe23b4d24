package tavrin.pdftool.office;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;

import tavrin.pdftool.cli.Commands;
import tavrin.pdftool.cli.ExitCodes;
import tavrin.pdftool.cli.Job;
import tavrin.pdftool.cli.JobArguments;
import tavrin.pdftool.cli.JobFailure;
import tavrin.pdftool.cli.JobRun;
import tavrin.pdftool.pdf.Qpdf;

/**
 * "pdf2office" (a spreadsheet): the text laid out by pdftotext, its columns (runs of two or
 * more blanks) as CSV cells, and LibreOffice Calc writing the workbook.
 */
public final class PdfToSheetJob implements Job {
    @Override
    public void run(JobArguments args, JobRun run) throws JobFailure {
        if (args.inputs().size() != 1)
            throw new JobFailure(ExitCodes.USAGE, "one input expected");
        args.options().getWord("format", "excel");
        Path pdf = Qpdf.select(run, Qpdf.open(run, args.inputs().get(0), "in.pdf"), args.options().get("pages"));
        Path text = run.work().resolve("text.txt");
        Commands.check(run, List.of(Commands.tool("pdftotext"), "-layout", "-enc", "UTF-8", pdf.toString(),
                                    text.toString()),
                       null, "pdftotext", 0);
        Path csv = run.work().resolve("sheet.csv");
        try {
            Files.write(csv, toCsv(Files.readAllLines(text, StandardCharsets.UTF_8)), StandardCharsets.UTF_8);
        } catch (IOException e) {
            throw new JobFailure(ExitCodes.CONVERSION, "text unreadable");
        }
        // Comma-separated, double-quoted, UTF-8 (76), first line not special, quoted cells as text.
        Path xlsx = Soffice.convert(run, csv, "CSV:44,34,76,1,,0,true,true", "xlsx:Calc MS Excel 2007 XML", "xlsx");
        run.placeFile(xlsx, args.output());
    }

    static List<String> toCsv(List<String> lines) {
        List<String> rows = new ArrayList<>();
        for (String line : lines) {
            String trimmed = line.replace("\f", "").strip();
            if (trimmed.isEmpty()) {
                rows.add("");
                continue;
            }
            StringBuilder row = new StringBuilder();
            for (String cell : trimmed.split(" {2,}")) {
                if (row.length() > 0)
                    row.append(',');
                // Text that Calc would take for a formula stays text: it came out of a document.
                boolean plain = cell.matches("[^=+@\",-][^\",]*") || cell.matches("-?[0-9][0-9.]*");
                row.append(plain ? cell : '"' + cell.replace("\"", "\"\"") + '"');
            }
            rows.add(row.toString());
        }
        return rows;
    }
}
