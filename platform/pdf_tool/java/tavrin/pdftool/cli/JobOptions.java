package tavrin.pdftool.cli;

import java.util.LinkedHashMap;
import java.util.Map;

/**
 * The "-options" text: "key=value" fields split by ";". The password field "psw" is always
 * the last one and taken whole, so a password may hold ";" and "=". The other values come
 * from fixed lists and checked fields and never hold either.
 */
public final class JobOptions {
    public static final String STDIN = "@stdin";
    private final Map<String, String> values = new LinkedHashMap<>();
    private final String password;

    private JobOptions(String password) {
        this.password = password;
    }

    public static JobOptions empty() {
        return new JobOptions("");
    }

    public static JobOptions parse(String text) throws JobFailure {
        String head = text;
        String psw = "";
        int at = text.startsWith("psw=") ? 0 : text.indexOf(";psw=");
        if (at >= 0) {
            head = text.substring(0, at);
            psw = text.substring(at + (at == 0 ? 4 : 5));
        }
        JobOptions options = new JobOptions(psw);
        if (head.isEmpty())
            return options;
        for (String field : head.split(";", -1)) {
            int eq = field.indexOf('=');
            if (eq <= 0)
                throw new JobFailure(ExitCodes.USAGE, "malformed option field");
            String key = field.substring(0, eq);
            if (options.values.putIfAbsent(key, field.substring(eq + 1)) != null)
                throw new JobFailure(ExitCodes.USAGE, "option given twice");
        }
        return options;
    }

    public String get(String key) {
        return values.getOrDefault(key, "");
    }

    /** A whole number within [min, max]; an absent key reads as 0 (then checked like any value). */
    public int getInt(String key, int min, int max) throws JobFailure {
        String text = get(key);
        int value;
        if (text.isEmpty()) {
            value = 0;
        } else {
            if (!text.matches("[0-9]{1,9}"))
                throw new JobFailure(ExitCodes.USAGE, "option " + key + " is not a whole number");
            value = Integer.parseInt(text);
        }
        if (value < min || value > max)
            throw new JobFailure(ExitCodes.USAGE, "option " + key + " out of range");
        return value;
    }

    /** One of the given words; an absent key gives the first. */
    public String getWord(String key, String... allowed) throws JobFailure {
        String value = get(key);
        if (value.isEmpty())
            return allowed[0];
        for (String word : allowed)
            if (word.equals(value))
                return value;
        throw new JobFailure(ExitCodes.USAGE, "option " + key + " not understood");
    }

    /** The raw "psw" value: empty, a password, or "@stdin". */
    String passwordField() {
        return password;
    }
}
