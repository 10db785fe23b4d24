package tavrin.pdftool.cli;

/** The process exit codes; the README lists them too. */
public final class ExitCodes {
    public static final int OK = 0;
    public static final int USAGE = 2;        // arguments or options not understood
    public static final int SIGNATURE = 3;    // -sign does not match -o
    public static final int INPUT = 4;        // an input is missing, not a PDF, or the password is wrong
    public static final int PAGES = 5;        // the page selection is outside the document
    public static final int CONVERSION = 6;   // a converter failed or wrote nothing
    public static final int OUTPUT = 7;       // the output name is taken or cannot be written
    public static final int MISSING_TOOL = 8; // a converter is not installed
    public static final int INTERNAL = 9;     // anything else

    private ExitCodes() {
    }
}
