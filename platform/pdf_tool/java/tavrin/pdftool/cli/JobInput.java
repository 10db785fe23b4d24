package tavrin.pdftool.cli;

import java.nio.file.Path;

/** One "-i" of a job: the decoded path, its own "-options" (merge), and the password once read. */
public final class JobInput {
    private final Path path;
    private JobOptions options;
    private String password = "";

    JobInput(Path path) {
        this.path = path;
    }

    public Path path() {
        return path;
    }

    public JobOptions options() {
        return options;
    }

    void setOptions(JobOptions options) {
        this.options = options;
    }

    public String password() {
        return password;
    }

    void setPassword(String password) {
        this.password = password;
    }
}
