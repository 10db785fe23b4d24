package tavrin.pdftool.office;

import java.io.IOException;
import java.io.OutputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.attribute.FileTime;
import java.util.ArrayList;
import java.util.List;
import java.util.Locale;
import java.util.zip.ZipEntry;
import java.util.zip.ZipOutputStream;

/**
 * A Word document (WordprocessingML) of text pages: each page's paragraphs in reading order,
 * a page break between pages, the page size of the PDF. Every page's font size is chosen so
 * that its text fits one Word page.
 */
final class WordDocument {
    static final class Page {
        final List<String> paragraphs = new ArrayList<>();
        int lines;   // lines of text as the PDF shows them
        int chars;
    }

    private static final int MARGIN = 720;          // twips (0.5 inch)
    private static final double MAX_SIZE = 11.0;    // points
    private static final double MIN_SIZE = 5.0;

    private final List<Page> pages = new ArrayList<>();
    private final int widthTwips;
    private final int heightTwips;

    /** width and height in points (the first page's, rotation applied). */
    WordDocument(double width, double height) {
        widthTwips = clamp((int) Math.round(width * 20), 2880, 31680);
        heightTwips = clamp((int) Math.round(height * 20), 2880, 31680);
    }

    private static int clamp(int v, int lo, int hi) {
        return Math.max(lo, Math.min(hi, v));
    }

    /**
     * Pages from pdftotext's reading-order text: pages end at form feeds, paragraphs at blank
     * lines; the lines of a paragraph are joined, a hyphen at a line end with them.
     */
    static List<Page> parse(String text) {
        List<Page> result = new ArrayList<>();
        String[] pageTexts = text.split("\f", -1);
        // pdftotext ends the last page with a form feed too.
        int count = pageTexts.length;
        if (count > 1 && pageTexts[count - 1].isBlank())
            --count;
        for (int p = 0; p < count; ++p) {
            Page page = new Page();
            StringBuilder paragraph = new StringBuilder();
            for (String raw : pageTexts[p].split("\n", -1)) {
                String line = clean(raw).strip();
                if (line.isEmpty()) {
                    if (paragraph.length() > 0)
                        page.paragraphs.add(paragraph.toString());
                    paragraph.setLength(0);
                    continue;
                }
                ++page.lines;
                page.chars += line.length();
                int end = paragraph.length();
                if (end > 0) {
                    if (paragraph.charAt(end - 1) == '-' && end > 1 && Character.isLetter(paragraph.charAt(end - 2))
                        && Character.isLowerCase(line.charAt(0)))
                        paragraph.setLength(end - 1);
                    else
                        paragraph.append(' ');
                }
                paragraph.append(line);
            }
            if (paragraph.length() > 0)
                page.paragraphs.add(paragraph.toString());
            result.add(page);
        }
        return result;
    }

    /** Characters XML 1.0 cannot carry are dropped. */
    private static String clean(String s) {
        StringBuilder b = new StringBuilder(s.length());
        s.codePoints().forEach(c -> {
            if (c == '\t' || (c >= 0x20 && c < 0xD800) || (c >= 0xE000 && c <= 0xFFFD) || c >= 0x10000)
                b.appendCodePoint(c);
        });
        return b.toString();
    }

    void addPages(List<Page> more) {
        pages.addAll(more);
    }

    /** The font size (points) at which the page's text fits the printable area. */
    double fontSize(Page page) {
        double w = (widthTwips - 2.0 * MARGIN) / 20.0;
        double h = (heightTwips - 2.0 * MARGIN) / 20.0;
        double size = MAX_SIZE;
        // Lines: each at least one line of 1.2 times the size, paragraphs with a little more.
        int lines = Math.max(1, page.lines + page.paragraphs.size() / 2);
        size = Math.min(size, h / (lines * 1.25));
        // Area: about 0.55 em a character, 1.25 em a line, with a fifth spare for wrapping.
        if (page.chars > 0)
            size = Math.min(size, Math.sqrt(w * h * 0.8 / (page.chars * 0.55 * 1.25)));
        return Math.max(MIN_SIZE, Math.floor(size * 2) / 2);
    }

    private static String escape(String s) {
        return s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;");
    }

    String documentXml() {
        StringBuilder x = new StringBuilder();
        x.append("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n")
            .append("<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>");
        for (int i = 0; i < pages.size(); ++i) {
            Page page = pages.get(i);
            String size = String.valueOf((int) Math.round(fontSize(page) * 2));
            String run = "<w:rPr><w:sz w:val=\"" + size + "\"/><w:szCs w:val=\"" + size + "\"/></w:rPr>";
            List<String> paragraphs = page.paragraphs.isEmpty() ? List.of("") : page.paragraphs;
            for (int j = 0; j < paragraphs.size(); ++j) {
                x.append("<w:p><w:pPr>");
                // The first paragraph of every later page starts a new page.
                if (i > 0 && j == 0)
                    x.append("<w:pageBreakBefore/>");
                x.append("<w:spacing w:before=\"0\" w:after=\"60\" w:line=\"240\" w:lineRule=\"auto\"/>")
                    .append(run).append("</w:pPr>");
                if (!paragraphs.get(j).isEmpty())
                    x.append("<w:r>").append(run).append("<w:t xml:space=\"preserve\">")
                        .append(escape(paragraphs.get(j))).append("</w:t></w:r>");
                x.append("</w:p>");
            }
        }
        x.append(String.format(Locale.ROOT,
                               "<w:sectPr><w:pgSz w:w=\"%d\" w:h=\"%d\"%s/><w:pgMar w:top=\"%d\" w:right=\"%d\" "
                                   + "w:bottom=\"%d\" w:left=\"%d\" w:header=\"0\" w:footer=\"0\" w:gutter=\"0\"/>"
                                   + "</w:sectPr>",
                               widthTwips, heightTwips, widthTwips > heightTwips ? " w:orient=\"landscape\"" : "",
                               MARGIN, MARGIN, MARGIN, MARGIN));
        x.append("</w:body></w:document>");
        return x.toString();
    }

    private static final String CONTENT_TYPES =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        + "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        + "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        + "<Override PartName=\"/word/document.xml\" "
        + "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
        + "</Types>";
    private static final String RELS =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        + "<Relationship Id=\"rId1\" "
        + "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
        + "Target=\"word/document.xml\"/></Relationships>";

    void write(Path docx) throws IOException {
        try (OutputStream file = Files.newOutputStream(docx); ZipOutputStream zip = new ZipOutputStream(file)) {
            entry(zip, "[Content_Types].xml", CONTENT_TYPES);
            entry(zip, "_rels/.rels", RELS);
            entry(zip, "word/document.xml", documentXml());
        }
    }

    private static void entry(ZipOutputStream zip, String name, String text) throws IOException {
        ZipEntry e = new ZipEntry(name);
        e.setLastModifiedTime(FileTime.fromMillis(946684800000L));
        zip.putNextEntry(e);
        zip.write(text.getBytes(StandardCharsets.UTF_8));
        zip.closeEntry();
    }
}
