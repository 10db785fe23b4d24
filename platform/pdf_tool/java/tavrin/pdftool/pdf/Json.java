package tavrin.pdftool.pdf;

import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;

/**
 * The JSON that qpdf reads and writes: objects as maps, arrays as lists, strings, numbers
 * (kept as their text), booleans and null. Nesting and size are bounded: the text comes from
 * a hostile PDF.
 */
final class Json {
    static final int MAX_DEPTH = 200;

    /** A number as written, so that PDF reals keep their digits. */
    static final class Num {
        final String text;

        Num(String text) {
            this.text = text;
        }

        @Override
        public String toString() {
            return text;
        }
    }

    static final class Malformed extends Exception {
        private static final long serialVersionUID = 1L;

        Malformed(String what) {
            super(what);
        }
    }

    private final String s;
    private int pos;

    private Json(String s) {
        this.s = s;
    }

    static Object parse(String text) throws Malformed {
        Json p = new Json(text);
        Object v = p.value(0);
        p.space();
        if (p.pos != p.s.length())
            throw new Malformed("trailing text");
        return v;
    }

    private void space() {
        while (pos < s.length() && " \t\r\n".indexOf(s.charAt(pos)) >= 0)
            ++pos;
    }

    private Object value(int depth) throws Malformed {
        if (depth > MAX_DEPTH)
            throw new Malformed("too deep");
        space();
        if (pos >= s.length())
            throw new Malformed("end of text");
        char c = s.charAt(pos);
        switch (c) {
        case '{': {
            ++pos;
            Map<String, Object> map = new LinkedHashMap<>();
            space();
            if (peek('}'))
                return map;
            do {
                space();
                String key = string();
                space();
                expect(':');
                map.put(key, value(depth + 1));
                space();
            } while (peek(','));
            expect('}');
            return map;
        }
        case '[': {
            ++pos;
            List<Object> list = new ArrayList<>();
            space();
            if (peek(']'))
                return list;
            do {
                list.add(value(depth + 1));
                space();
            } while (peek(','));
            expect(']');
            return list;
        }
        case '"':
            return string();
        case 't':
            word("true");
            return Boolean.TRUE;
        case 'f':
            word("false");
            return Boolean.FALSE;
        case 'n':
            word("null");
            return null;
        default: {
            int start = pos;
            while (pos < s.length() && "+-0123456789.eE".indexOf(s.charAt(pos)) >= 0)
                ++pos;
            if (start == pos)
                throw new Malformed("unexpected character");
            return new Num(s.substring(start, pos));
        }
        }
    }

    private boolean peek(char c) {
        if (pos < s.length() && s.charAt(pos) == c) {
            ++pos;
            return true;
        }
        return false;
    }

    private void expect(char c) throws Malformed {
        if (!peek(c))
            throw new Malformed("expected " + c);
    }

    private void word(String w) throws Malformed {
        if (!s.startsWith(w, pos))
            throw new Malformed("expected " + w);
        pos += w.length();
    }

    private String string() throws Malformed {
        expect('"');
        StringBuilder b = new StringBuilder();
        while (true) {
            if (pos >= s.length())
                throw new Malformed("open string");
            char c = s.charAt(pos++);
            if (c == '"')
                return b.toString();
            if (c != '\\') {
                b.append(c);
                continue;
            }
            if (pos >= s.length())
                throw new Malformed("open escape");
            char e = s.charAt(pos++);
            switch (e) {
            case 'n': b.append('\n'); break;
            case 't': b.append('\t'); break;
            case 'r': b.append('\r'); break;
            case 'b': b.append('\b'); break;
            case 'f': b.append('\f'); break;
            case 'u':
                if (pos + 4 > s.length())
                    throw new Malformed("short escape");
                try {
                    b.append((char) Integer.parseInt(s.substring(pos, pos + 4), 16));
                } catch (NumberFormatException x) {
                    throw new Malformed("bad escape");
                }
                pos += 4;
                break;
            default: b.append(e);
            }
        }
    }

    static String write(Object v) {
        StringBuilder b = new StringBuilder();
        write(v, b);
        return b.toString();
    }

    @SuppressWarnings("unchecked")
    private static void write(Object v, StringBuilder b) {
        if (v == null) {
            b.append("null");
        } else if (v instanceof Map) {
            b.append('{');
            boolean first = true;
            for (Map.Entry<String, Object> e : ((Map<String, Object>) v).entrySet()) {
                if (!first)
                    b.append(',');
                first = false;
                quote(e.getKey(), b);
                b.append(':');
                write(e.getValue(), b);
            }
            b.append('}');
        } else if (v instanceof List) {
            b.append('[');
            boolean first = true;
            for (Object item : (List<Object>) v) {
                if (!first)
                    b.append(',');
                first = false;
                write(item, b);
            }
            b.append(']');
        } else if (v instanceof String) {
            quote((String) v, b);
        } else {
            b.append(v.toString());
        }
    }

    private static void quote(String s, StringBuilder b) {
        b.append('"');
        for (int i = 0; i < s.length(); ++i) {
            char c = s.charAt(i);
            if (c == '"' || c == '\\')
                b.append('\\').append(c);
            else if (c < 0x20)
                b.append(String.format("\\u%04x", (int) c));
            else
                b.append(c);
        }
        b.append('"');
    }
}
