package tavrin.pdftool.cli;

/** A job that cannot do what it was asked: carries the exit code and a short reason. */
public final class JobFailure extends Exception {
    private static final long serialVersionUID = 1L;
    private final int code;

    public JobFailure(int code, String reason) {
        super(reason);
        this.code = code;
    }

    public int code() {
        return code;
    }
}
