package tavrin.pdftool.pdf;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.HashSet;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.Set;

import tavrin.pdftool.cli.Commands;
import tavrin.pdftool.cli.JobFailure;
import tavrin.pdftool.cli.JobRun;

/** Named destinations and outlines through qpdf's JSON, for the merge. */
final class DocumentLinks {
    private static final long MAX_JSON_BYTES = 48L * 1024 * 1024;
    private static final int MAX_TREE_DEPTH = 64;
    private static final int MAX_ITEMS = 100_000;

    private DocumentLinks() {
    }

    /** qpdf's full JSON of pdf ({"qpdf": [header, objects]}), or null when it is too large or unreadable. */
    @SuppressWarnings("unchecked")
    private static List<Object> objects(JobRun run, Path pdf, String name) throws JobFailure {
        Path json = run.work().resolve(name);
        Commands.Result r = Commands.run(run, List.of(Commands.tool("qpdf"), "--json-output=2",
                                                      "--json-stream-data=none", pdf.toString(), json.toString()));
        try {
            if ((r.exitCode != 0 && r.exitCode != 3) || !Files.isRegularFile(json) || Files.size(json) > MAX_JSON_BYTES)
                return null;
            Object root = Json.parse(Files.readString(json, StandardCharsets.UTF_8));
            Object qpdf = root instanceof Map ? ((Map<String, Object>) root).get("qpdf") : null;
            if (!(qpdf instanceof List) || ((List<Object>) qpdf).size() != 2)
                return null;
            List<Object> parts = (List<Object>) qpdf;
            if (!(parts.get(0) instanceof Map) || !(parts.get(1) instanceof Map))
                return null;
            return parts;
        } catch (IOException | Json.Malformed | OutOfMemoryError e) {
            return null;
        } finally {
            try {
                Files.deleteIfExists(json);
            } catch (IOException e) {
                // the work folder goes with the run
            }
        }
    }

    private static boolean isRef(Object v) {
        return v instanceof String && ((String) v).matches("[0-9]{1,10} [0-9]{1,5} R");
    }

    @SuppressWarnings("unchecked")
    private static Object deref(Map<String, Object> objs, Object v) {
        for (int hops = 0; hops < 8 && isRef(v); ++hops) {
            Object entry = objs.get("obj:" + v);
            v = entry instanceof Map ? ((Map<String, Object>) entry).get("value") : null;
        }
        return v;
    }

    /** A destination's name as text: "/a#20b" and "u:a b" both give "a b". */
    private static String key(Object v) {
        if (!(v instanceof String))
            return null;
        String s = (String) v;
        if (s.startsWith("/")) {
            StringBuilder b = new StringBuilder();
            for (int i = 1; i < s.length(); ++i) {
                char c = s.charAt(i);
                if (c == '#' && i + 2 < s.length()) {
                    try {
                        b.append((char) Integer.parseInt(s.substring(i + 1, i + 3), 16));
                        i += 2;
                        continue;
                    } catch (NumberFormatException e) {
                        // kept as it is
                    }
                }
                b.append(c);
            }
            return b.toString();
        }
        if (s.startsWith("u:"))
            return s.substring(2);
        if (s.startsWith("b:")) {
            String hex = s.substring(2);
            StringBuilder b = new StringBuilder();
            for (int i = 0; i + 1 < hex.length(); i += 2) {
                try {
                    b.append((char) Integer.parseInt(hex.substring(i, i + 2), 16));
                } catch (NumberFormatException e) {
                    return null;
                }
            }
            return b.toString();
        }
        return null;
    }

    @SuppressWarnings("unchecked")
    private static void addDest(Map<String, Object> objs, Map<String, List<Object>> names, String name, Object value) {
        Object d = deref(objs, value);
        if (d instanceof Map)
            d = deref(objs, ((Map<String, Object>) d).get("/D"));
        if (name != null && d instanceof List && !((List<Object>) d).isEmpty())
            names.putIfAbsent(name, (List<Object>) d);
    }

    @SuppressWarnings("unchecked")
    private static void walkNameTree(Map<String, Object> objs, Object node, Map<String, List<Object>> names, int depth,
                                     Set<Object> seen) {
        if (depth > MAX_TREE_DEPTH || names.size() > MAX_ITEMS || (isRef(node) && !seen.add(node)))
            return;
        Object n = deref(objs, node);
        if (!(n instanceof Map))
            return;
        Map<String, Object> m = (Map<String, Object>) n;
        Object pairs = deref(objs, m.get("/Names"));
        if (pairs instanceof List) {
            List<Object> list = (List<Object>) pairs;
            for (int i = 0; i + 1 < list.size(); i += 2)
                addDest(objs, names, key(deref(objs, list.get(i))), list.get(i + 1));
        }
        Object kids = deref(objs, m.get("/Kids"));
        if (kids instanceof List)
            for (Object kid : (List<Object>) kids)
                walkNameTree(objs, kid, names, depth + 1, seen);
    }

    @SuppressWarnings("unchecked")
    private static Map<String, List<Object>> namedDestinations(Map<String, Object> objs) {
        Map<String, List<Object>> names = new HashMap<>();
        Object trailer = objs.get("trailer");
        Object root = trailer instanceof Map ? ((Map<String, Object>) trailer).get("value") : null;
        Object catalog = root instanceof Map ? deref(objs, ((Map<String, Object>) root).get("/Root")) : null;
        if (!(catalog instanceof Map))
            return names;
        Map<String, Object> cat = (Map<String, Object>) catalog;
        Object namesDict = deref(objs, cat.get("/Names"));
        if (namesDict instanceof Map)
            walkNameTree(objs, ((Map<String, Object>) namesDict).get("/Dests"), names, 0, new HashSet<>());
        Object dests = deref(objs, cat.get("/Dests"));
        if (dests instanceof Map)
            for (Map.Entry<String, Object> e : ((Map<String, Object>) dests).entrySet())
                addDest(objs, names, key(e.getKey()), e.getValue());
        return names;
    }

    /**
     * A destination as the merge carries it: named ones written out, and the page as its
     * number in the merged document. qpdf's page copy turns page references outside the page
     * being copied into null; a number passes through, and {@link #pageNumbersToPages} makes it
     * a reference again. Null when the destination is not one of this file's pages.
     */
    @SuppressWarnings("unchecked")
    private static List<Object> carried(Map<String, Object> objs, Object dest, Map<String, List<Object>> names,
                                        Map<String, Integer> pageIndex, int offset) {
        Object d = dest;
        if (d instanceof String && !isRef(d))
            d = names.get(key(d));
        else
            d = deref(objs, d);
        if (d instanceof Map)
            d = deref(objs, ((Map<String, Object>) d).get("/D"));
        if (!(d instanceof List) || ((List<Object>) d).isEmpty())
            return null;
        List<Object> list = new ArrayList<>((List<Object>) d);
        Integer index = pageIndex.get(String.valueOf(list.get(0)));
        if (index == null)
            return null;
        list.set(0, new Json.Num(String.valueOf(offset + index)));
        return list;
    }

    /** Rewrites the link and GoTo destinations in v (in place); true when something changed. */
    @SuppressWarnings("unchecked")
    private static boolean carry(Map<String, Object> objs, Object v, Map<String, List<Object>> names,
                                 Map<String, Integer> pageIndex, int offset, int depth) {
        if (depth > MAX_TREE_DEPTH)
            return false;
        boolean changed = false;
        if (v instanceof Map) {
            Map<String, Object> m = (Map<String, Object>) v;
            // Outline items are rebuilt from the outline itself.
            boolean outlineItem = m.containsKey("/Title") && m.containsKey("/Parent");
            if (m.containsKey("/Dest") && !outlineItem) {
                List<Object> d = carried(objs, m.get("/Dest"), names, pageIndex, offset);
                if (d != null) {
                    m.put("/Dest", d);
                    changed = true;
                }
            }
            if ("/GoTo".equals(m.get("/S")) && m.containsKey("/D")) {
                List<Object> d = carried(objs, m.get("/D"), names, pageIndex, offset);
                if (d != null) {
                    m.put("/D", d);
                    changed = true;
                }
            }
            for (Map.Entry<String, Object> e : m.entrySet())
                if (!e.getKey().equals("/Dest") && !e.getKey().equals("/D") && !e.getKey().equals("/Parent")
                    && !e.getKey().equals("/P"))
                    changed |= carry(objs, e.getValue(), names, pageIndex, offset, depth + 1);
        } else if (v instanceof List) {
            for (Object item : (List<Object>) v)
                changed |= carry(objs, item, names, pageIndex, offset, depth + 1);
        }
        return changed;
    }

    private static Path update(JobRun run, Path pdf, Map<String, Object> header, Map<String, Object> changed,
                               String name) throws JobFailure {
        Map<String, Object> doc = new LinkedHashMap<>();
        doc.put("qpdf", List.of(header, changed));
        Path json = run.work().resolve(name + ".json");
        Path out = run.work().resolve(name);
        try {
            Files.writeString(json, Json.write(doc), StandardCharsets.UTF_8);
        } catch (IOException e) {
            return pdf;
        }
        Commands.Result r = Commands.run(run, List.of(Commands.tool("qpdf"), pdf.toString(),
                                                      "--update-from-json=" + json, out.toString()));
        return (r.exitCode == 0 || r.exitCode == 3) && Files.isRegularFile(out) ? out : pdf;
    }

    /**
     * pdf with the destinations of its links and GoTo actions (named ones too) as page numbers
     * of the merged document, its first page being number offset; pdf itself when it has none.
     */
    @SuppressWarnings("unchecked")
    static Path carryDestinations(JobRun run, Path pdf, List<String> pages, int offset, String name)
        throws JobFailure {
        if (pages.isEmpty())
            return pdf;
        List<Object> parts = objects(run, pdf, name + "-objects.json");
        if (parts == null)
            return pdf;
        Map<String, Object> objs = (Map<String, Object>) parts.get(1);
        Map<String, List<Object>> names = namedDestinations(objs);
        Map<String, Integer> pageIndex = new HashMap<>();
        for (int i = 0; i < pages.size(); ++i)
            pageIndex.putIfAbsent(pages.get(i), i);
        Map<String, Object> changed = new LinkedHashMap<>();
        for (Map.Entry<String, Object> e : objs.entrySet()) {
            if (!e.getKey().startsWith("obj:") || !(e.getValue() instanceof Map))
                continue;
            Object value = ((Map<String, Object>) e.getValue()).get("value");
            if (value instanceof Map && carry(objs, value, names, pageIndex, offset, 0))
                changed.put(e.getKey(), Map.of("value", value));
        }
        if (changed.isEmpty())
            return pdf;
        return update(run, pdf, (Map<String, Object>) parts.get(0), changed, name);
    }

    /** Turns a destination's page number (see carryDestinations) into the page; true when it did. */
    @SuppressWarnings("unchecked")
    private static boolean toPage(Map<String, Object> m, String key, List<String> pages) {
        Object d = m.get(key);
        if (!(d instanceof List) || ((List<Object>) d).isEmpty() || !(((List<Object>) d).get(0) instanceof Json.Num))
            return false;
        int n;
        try {
            n = Integer.parseInt(((List<Object>) d).get(0).toString());
        } catch (NumberFormatException e) {
            return false;
        }
        if (n < 0 || n >= pages.size())
            return false;
        List<Object> list = new ArrayList<>((List<Object>) d);
        list.set(0, pages.get(n));
        m.put(key, list);
        return true;
    }

    @SuppressWarnings("unchecked")
    private static boolean numbersToPages(Object v, List<String> pages, int depth) {
        if (depth > MAX_TREE_DEPTH)
            return false;
        boolean changed = false;
        if (v instanceof Map) {
            Map<String, Object> m = (Map<String, Object>) v;
            changed |= toPage(m, "/Dest", pages);
            if ("/GoTo".equals(m.get("/S")))
                changed |= toPage(m, "/D", pages);
            for (Map.Entry<String, Object> e : m.entrySet())
                if (!e.getKey().equals("/Dest") && !e.getKey().equals("/D") && !e.getKey().equals("/Parent")
                    && !e.getKey().equals("/P"))
                    changed |= numbersToPages(e.getValue(), pages, depth + 1);
        } else if (v instanceof List) {
            for (Object item : (List<Object>) v)
                changed |= numbersToPages(item, pages, depth + 1);
        }
        return changed;
    }

    /** The merged document with the carried page numbers as its pages again. */
    @SuppressWarnings("unchecked")
    static Path pageNumbersToPages(JobRun run, Path merged, String name) throws JobFailure {
        List<String> pages = outlines(run, merged).pages;
        List<Object> parts = objects(run, merged, name + "-objects.json");
        if (parts == null || pages.isEmpty())
            return merged;
        Map<String, Object> objs = (Map<String, Object>) parts.get(1);
        Map<String, Object> changed = new LinkedHashMap<>();
        for (Map.Entry<String, Object> e : objs.entrySet()) {
            if (!e.getKey().startsWith("obj:") || !(e.getValue() instanceof Map))
                continue;
            Object value = ((Map<String, Object>) e.getValue()).get("value");
            if (value instanceof Map && numbersToPages(value, pages, 0))
                changed.put(e.getKey(), Map.of("value", value));
        }
        if (changed.isEmpty())
            return merged;
        return update(run, merged, (Map<String, Object>) parts.get(0), changed, name);
    }

    /** An outline as qpdf describes it (titles, destinations, kids) with the page references of its file. */
    static final class Outline {
        final List<Object> items;
        final List<String> pages;

        Outline(List<Object> items, List<String> pages) {
            this.items = items;
            this.pages = pages;
        }
    }

    @SuppressWarnings("unchecked")
    private static List<String> pageRefs(Object root) {
        List<String> pages = new ArrayList<>();
        Object list = root instanceof Map ? ((Map<String, Object>) root).get("pages") : null;
        if (list instanceof List)
            for (Object p : (List<Object>) list)
                if (p instanceof Map && isRef(((Map<String, Object>) p).get("object")))
                    pages.add((String) ((Map<String, Object>) p).get("object"));
        return pages;
    }

    /** The outline of pdf; no items when it has none or it cannot be read. */
    @SuppressWarnings("unchecked")
    static Outline outlines(JobRun run, Path pdf) throws JobFailure {
        Commands.Result r = Commands.run(run, List.of(Commands.tool("qpdf"), "--json=2", "--json-key=outlines",
                                                      "--json-key=pages", pdf.toString()));
        if (r.exitCode != 0 && r.exitCode != 3)
            return new Outline(List.of(), List.of());
        try {
            Object root = Json.parse(r.text());
            Object list = root instanceof Map ? ((Map<String, Object>) root).get("outlines") : null;
            return new Outline(list instanceof List ? (List<Object>) list : List.of(), pageRefs(root));
        } catch (Json.Malformed e) {
            return new Outline(List.of(), List.of());
        }
    }

    /** The 1-based page an outline item goes to in its own file; 0 for none. */
    @SuppressWarnings("unchecked")
    private static int targetPage(Map<String, Object> item, Outline outline) {
        Object pos = item.get("destpageposfrom1");
        if (pos instanceof Json.Num) {
            try {
                return Integer.parseInt(pos.toString());
            } catch (NumberFormatException e) {
                return 0;
            }
        }
        Object dest = item.get("dest");
        if (dest instanceof Map)
            dest = ((Map<String, Object>) dest).get("/D");
        if (dest instanceof List && !((List<Object>) dest).isEmpty())
            return outline.pages.indexOf(((List<Object>) dest).get(0)) + 1;
        return 0;
    }

    /** Builds the outline items of one input below parent; returns their references. */
    @SuppressWarnings("unchecked")
    private static List<String> build(List<Object> items, Outline outline, String parent, int offset,
                                      List<String> merged, Map<String, Object> changed, int[] nextId, int depth) {
        int pages = outline.pages.size();
        List<String> refs = new ArrayList<>();
        if (depth > MAX_TREE_DEPTH)
            return refs;
        List<Map<String, Object>> dicts = new ArrayList<>();
        for (Object o : items) {
            if (!(o instanceof Map) || changed.size() > MAX_ITEMS)
                continue;
            Map<String, Object> item = (Map<String, Object>) o;
            String ref = (nextId[0]++) + " 0 R";
            Map<String, Object> dict = new LinkedHashMap<>();
            Object title = item.get("title");
            dict.put("/Title", "u:" + (title instanceof String ? (String) title : ""));
            dict.put("/Parent", parent);
            Object dest = item.get("dest");
            if (dest instanceof Map)
                dest = ((Map<String, Object>) dest).get("/D");
            int page = targetPage(item, outline);
            {
                if (page >= 1 && page <= pages && offset + page - 1 < merged.size()) {
                    List<Object> d = new ArrayList<>();
                    d.add(merged.get(offset + page - 1));
                    if (dest instanceof List && ((List<Object>) dest).size() > 1)
                        d.addAll(((List<Object>) dest).subList(1, ((List<Object>) dest).size()));
                    else
                        d.add("/Fit");
                    dict.put("/Dest", d);
                }
            }
            Object kids = item.get("kids");
            if (kids instanceof List && !((List<Object>) kids).isEmpty()) {
                List<String> kidRefs = build((List<Object>) kids, outline, ref, offset, merged, changed, nextId,
                                             depth + 1);
                if (!kidRefs.isEmpty()) {
                    dict.put("/First", kidRefs.get(0));
                    dict.put("/Last", kidRefs.get(kidRefs.size() - 1));
                    // Closed items count their children negatively.
                    int n = kidRefs.size();
                    dict.put("/Count", new Json.Num(String.valueOf(Boolean.FALSE.equals(item.get("open")) ? -n : n)));
                }
            }
            changed.put("obj:" + ref, Map.of("value", dict));
            refs.add(ref);
            dicts.add(dict);
        }
        for (int i = 0; i < dicts.size(); ++i) {
            if (i > 0)
                dicts.get(i).put("/Prev", refs.get(i - 1));
            if (i + 1 < dicts.size())
                dicts.get(i).put("/Next", refs.get(i + 1));
        }
        return refs;
    }

    /** merged with the inputs' outlines over its pages; merged itself when there are none or they cannot be added. */
    @SuppressWarnings("unchecked")
    static Path addOutlines(JobRun run, Path merged, List<Outline> outlines, String name) throws JobFailure {
        if (outlines.stream().allMatch(o -> o.items.isEmpty()))
            return merged;
        List<Object> parts = objects(run, merged, name + "-objects.json");
        if (parts == null)
            return merged;
        Map<String, Object> header = (Map<String, Object>) parts.get(0);
        Map<String, Object> objs = (Map<String, Object>) parts.get(1);
        Commands.Result r = Commands.run(run, List.of(Commands.tool("qpdf"), "--json=2", "--json-key=pages",
                                                      merged.toString()));
        List<String> pages;
        try {
            pages = pageRefs(Json.parse(r.text()));
        } catch (Json.Malformed e) {
            return merged;
        }
        Object trailer = objs.get("trailer");
        Object rootRef = trailer instanceof Map ? ((Map<String, Object>) ((Map<String, Object>) trailer)
                                                      .getOrDefault("value", Map.of())).get("/Root")
                                                : null;
        Object catalog = deref(objs, rootRef);
        Object max = header.get("maxobjectid");
        if (!isRef(rootRef) || !(catalog instanceof Map) || !(max instanceof Json.Num))
            return merged;
        int[] nextId = new int[1];
        try {
            nextId[0] = Integer.parseInt(max.toString()) + 1;
        } catch (NumberFormatException e) {
            return merged;
        }
        Map<String, Object> changed = new LinkedHashMap<>();
        String outlineRoot = (nextId[0]++) + " 0 R";
        List<String> top = new ArrayList<>();
        int offset = 0;
        for (Outline outline : outlines) {
            top.addAll(build(outline.items, outline, outlineRoot, offset, pages, changed, nextId, 0));
            offset += outline.pages.size();
        }
        if (top.isEmpty())
            return merged;
        // The top items of one input follow those of the input before.
        for (int i = 0; i < top.size(); ++i) {
            Map<String, Object> dict = (Map<String, Object>) ((Map<String, Object>) changed.get("obj:" + top.get(i)))
                                           .get("value");
            if (i > 0)
                dict.put("/Prev", top.get(i - 1));
            else
                dict.remove("/Prev");
            if (i + 1 < top.size())
                dict.put("/Next", top.get(i + 1));
            else
                dict.remove("/Next");
        }
        Map<String, Object> rootDict = new LinkedHashMap<>();
        rootDict.put("/Type", "/Outlines");
        rootDict.put("/First", top.get(0));
        rootDict.put("/Last", top.get(top.size() - 1));
        rootDict.put("/Count", new Json.Num(String.valueOf(top.size())));
        changed.put("obj:" + outlineRoot, Map.of("value", rootDict));
        Map<String, Object> cat = new LinkedHashMap<>((Map<String, Object>) catalog);
        cat.put("/Outlines", outlineRoot);
        changed.put("obj:" + rootRef, Map.of("value", cat));
        Map<String, Object> newHeader = new LinkedHashMap<>(header);
        newHeader.put("maxobjectid", new Json.Num(String.valueOf(nextId[0] - 1)));
        return update(run, merged, newHeader, changed, name);
    }
}
