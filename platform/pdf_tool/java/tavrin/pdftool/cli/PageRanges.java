package tavrin.pdftool.cli;

import java.util.ArrayList;
import java.util.List;

/** A page selection such as "1-3,5,8-": each item a single page or a from-to pair, 1-based. */
public final class PageRanges {
    private PageRanges() {
    }

    /** The items of text within a document of pageCount pages; empty text is every page. */
    public static List<int[]> parse(String text, int pageCount) throws JobFailure {
        List<int[]> items = new ArrayList<>();
        if (pageCount < 1)
            throw new JobFailure(ExitCodes.INPUT, "document has no pages");
        if (text.isEmpty()) {
            items.add(new int[] {1, pageCount});
            return items;
        }
        if (!text.matches("[0-9,-]{1,4096}"))
            throw new JobFailure(ExitCodes.PAGES, "page selection not understood");
        for (String item : text.split(",", -1)) {
            int dash = item.indexOf('-');
            int from;
            int to;
            if (dash < 0) {
                from = to = number(item);
            } else {
                from = number(item.substring(0, dash));
                String tail = item.substring(dash + 1);
                to = tail.isEmpty() ? pageCount : number(tail);
            }
            if (from < 1 || to > pageCount || from > to)
                throw new JobFailure(ExitCodes.PAGES, "page selection outside the document");
            items.add(new int[] {from, to});
            if (items.size() > pageCount * 4 + 16)
                throw new JobFailure(ExitCodes.PAGES, "page selection too long");
        }
        return items;
    }

    /** The items as qpdf writes a range: "1-3,5". */
    public static String toQpdf(List<int[]> items) {
        StringBuilder out = new StringBuilder();
        for (int[] item : items) {
            if (out.length() > 0)
                out.append(',');
            out.append(item[0]);
            if (item[1] != item[0])
                out.append('-').append(item[1]);
        }
        return out.toString();
    }

    public static int count(List<int[]> items) {
        int n = 0;
        for (int[] item : items)
            n += item[1] - item[0] + 1;
        return n;
    }

    private static int number(String text) throws JobFailure {
        if (!text.matches("[0-9]{1,9}"))
            throw new JobFailure(ExitCodes.PAGES, "page selection not understood");
        return Integer.parseInt(text);
    }
}
