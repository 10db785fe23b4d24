package tavrin.pdftool.cli;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.List;
import java.util.Map;

/**
 * Runs a converter from an argument vector (never a shell), with the work folder as its
 * working folder. Secrets go to its standard input only. Its output is not shown: it can
 * echo file names, and our standard output is for short texts of our own.
 */
public final class Commands {
    private static final int MAX_CAPTURE = 16 * 1024 * 1024;

    /** The result of one run. */
    public static final class Result {
        public final int exitCode;
        public final byte[] stdout;

        Result(int exitCode, byte[] stdout) {
            this.exitCode = exitCode;
            this.stdout = stdout;
        }

        public String text() {
            return new String(stdout, StandardCharsets.UTF_8);
        }
    }

    private Commands() {
    }

    /** The converter's absolute path in the system's program folders (never looked up on PATH). */
    public static String tool(String name) throws JobFailure {
        for (String dir : new String[] {"/usr/bin", "/bin"}) {
            Path path = Paths.get(dir, name);
            if (Files.isExecutable(path))
                return path.toString();
        }
        throw new JobFailure(ExitCodes.MISSING_TOOL, name + " is not installed");
    }

    public static Result run(JobRun run, List<String> argv, byte[] stdin, Map<String, String> env)
        throws JobFailure {
        run.checkCancelled();
        ProcessBuilder builder = new ProcessBuilder(argv);
        builder.directory(run.work().toFile());
        builder.redirectError(ProcessBuilder.Redirect.DISCARD);
        if (env != null)
            builder.environment().putAll(env);
        Process process;
        try {
            process = builder.start();
        } catch (IOException e) {
            throw new JobFailure(ExitCodes.MISSING_TOOL, "converter cannot be started");
        }
        try {
            try (OutputStream in = process.getOutputStream()) {
                if (stdin != null)
                    in.write(stdin);
            } catch (IOException e) {
                // the converter did not read its input; its exit code tells
            }
            byte[] out = readCapped(process.getInputStream());
            int code = process.waitFor();
            run.checkCancelled();
            return new Result(code, out);
        } catch (InterruptedException e) {
            process.destroyForcibly();
            Thread.currentThread().interrupt();
            throw new JobFailure(ExitCodes.INTERNAL, "interrupted");
        }
    }

    public static Result run(JobRun run, List<String> argv) throws JobFailure {
        return run(run, argv, null, null);
    }

    /** Runs and fails the job unless the exit code is one of ok. */
    public static Result check(JobRun run, List<String> argv, byte[] stdin, String what, int... ok)
        throws JobFailure {
        Result result = run(run, argv, stdin, null);
        for (int code : ok)
            if (result.exitCode == code)
                return result;
        if (ok.length == 0 && result.exitCode == 0)
            return result;
        throw new JobFailure(ExitCodes.CONVERSION, what + " failed (" + result.exitCode + ")");
    }

    private static byte[] readCapped(InputStream in) {
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        byte[] buffer = new byte[8192];
        try {
            int n;
            while ((n = in.read(buffer)) > 0) {
                if (out.size() < MAX_CAPTURE)
                    out.write(buffer, 0, Math.min(n, MAX_CAPTURE - out.size()));
            }
        } catch (IOException e) {
            // the converter ended; what was read is kept
        }
        return out.toByteArray();
    }
}
