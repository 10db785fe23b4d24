package tavrin.pdftool.cli;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.nio.ByteBuffer;
import java.nio.charset.CharacterCodingException;
import java.nio.charset.CodingErrorAction;
import java.nio.charset.StandardCharsets;
import java.nio.file.InvalidPathException;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Base64;
import java.util.Collections;
import java.util.List;

/**
 * The job's command line: "-i" paths (Base64 of UTF-8), each optionally followed by its own
 * "-options"; "-convert" or "-operate" and the job name; the job's "-options"; "-o" and "-sign".
 */
public final class JobArguments {
    private static final int MAX_INPUTS = 10000;
    private static final int MAX_LINE = 64 * 1024;

    private final List<JobInput> inputs = new ArrayList<>();
    private String job;
    private JobOptions options = JobOptions.empty();
    private boolean hasJobOptions;
    private String encodedOutput;
    private Path output;
    private String sign;

    private JobArguments() {
    }

    public static JobArguments parse(String[] args) throws JobFailure {
        JobArguments a = new JobArguments();
        boolean afterInput = false;
        for (int i = 0; i < args.length; ++i) {
            String flag = args[i];
            if (i + 1 >= args.length)
                throw new JobFailure(ExitCodes.USAGE, "option without a value");
            String value = args[++i];
            switch (flag) {
            case "-i":
                if (a.inputs.size() >= MAX_INPUTS)
                    throw new JobFailure(ExitCodes.USAGE, "too many inputs");
                a.inputs.add(new JobInput(decodePath(value)));
                afterInput = true;
                continue;
            case "-options":
                if (afterInput && a.job == null) {
                    JobInput last = a.inputs.get(a.inputs.size() - 1);
                    if (last.options() != null)
                        throw new JobFailure(ExitCodes.USAGE, "input options given twice");
                    last.setOptions(JobOptions.parse(value));
                } else {
                    if (a.hasJobOptions)
                        throw new JobFailure(ExitCodes.USAGE, "options given twice");
                    a.options = JobOptions.parse(value);
                    a.hasJobOptions = true;
                }
                break;
            case "-convert":
            case "-operate":
                if (a.job != null)
                    throw new JobFailure(ExitCodes.USAGE, "job given twice");
                a.job = value;
                break;
            case "-o":
                if (a.output != null)
                    throw new JobFailure(ExitCodes.USAGE, "output given twice");
                a.output = decodePath(value);
                a.encodedOutput = value;
                break;
            case "-sign":
                if (a.sign != null)
                    throw new JobFailure(ExitCodes.USAGE, "signature given twice");
                a.sign = value;
                break;
            default:
                throw new JobFailure(ExitCodes.USAGE, "unknown option");
            }
            afterInput = false;
        }
        if (a.output == null)
            throw new JobFailure(ExitCodes.USAGE, "no output");
        if (a.sign == null)
            throw new JobFailure(ExitCodes.USAGE, "no signature");
        if (a.job == null)
            throw new JobFailure(ExitCodes.USAGE, "no job");
        if (a.inputs.isEmpty())
            throw new JobFailure(ExitCodes.USAGE, "no input");
        return a;
    }

    /** Checked before anything is read or written. */
    public void checkSignature() throws JobFailure {
        if (!Signature.matches(encodedOutput, sign))
            throw new JobFailure(ExitCodes.SIGNATURE, "signature does not match");
    }

    /**
     * Fills every password. A field "@stdin" takes the next Base64 line of standard input, in
     * argument order: the inputs' own fields first, then the job's, which serves every input
     * without a field of its own.
     */
    public void readPasswords(InputStream stdin) throws JobFailure {
        for (JobInput input : inputs)
            if (input.options() != null)
                input.setPassword(resolve(input.options().passwordField(), stdin));
        String shared = resolve(options.passwordField(), stdin);
        for (JobInput input : inputs)
            if (input.options() == null)
                input.setPassword(shared);
    }

    private static String resolve(String field, InputStream stdin) throws JobFailure {
        if (JobOptions.STDIN.equals(field))
            field = decodeSecret(readLine(stdin));
        // qpdf takes a password as one line.
        if (field.indexOf('\n') >= 0 || field.indexOf('\r') >= 0 || field.indexOf('\0') >= 0)
            throw new JobFailure(ExitCodes.INPUT, "password holds a line break");
        return field;
    }

    public String job() {
        return job;
    }

    public List<JobInput> inputs() {
        return Collections.unmodifiableList(inputs);
    }

    public JobOptions options() {
        return options;
    }

    public Path output() {
        return output;
    }

    private static String readLine(InputStream in) throws JobFailure {
        ByteArrayOutputStream line = new ByteArrayOutputStream();
        try {
            for (;;) {
                int c = in.read();
                if (c < 0) {
                    if (line.size() == 0)
                        throw new JobFailure(ExitCodes.INPUT, "password expected on standard input");
                    break;
                }
                if (c == '\n')
                    break;
                if (line.size() >= MAX_LINE)
                    throw new JobFailure(ExitCodes.INPUT, "password line too long");
                line.write(c);
            }
        } catch (IOException e) {
            throw new JobFailure(ExitCodes.INPUT, "standard input unreadable");
        }
        String text = line.toString(StandardCharsets.US_ASCII);
        return text.endsWith("\r") ? text.substring(0, text.length() - 1) : text;
    }

    private static String decodeSecret(String base64) throws JobFailure {
        try {
            return strictUtf8(Base64.getDecoder().decode(base64));
        } catch (IllegalArgumentException e) {
            throw new JobFailure(ExitCodes.INPUT, "password line is not Base64");
        }
    }

    private static Path decodePath(String base64) throws JobFailure {
        String text;
        try {
            text = strictUtf8(Base64.getDecoder().decode(base64));
        } catch (IllegalArgumentException e) {
            throw new JobFailure(ExitCodes.USAGE, "path is not Base64");
        } catch (JobFailure e) {
            throw new JobFailure(ExitCodes.USAGE, "path is not UTF-8");
        }
        if (text.isEmpty() || text.indexOf('\0') >= 0)
            throw new JobFailure(ExitCodes.USAGE, "empty path");
        try {
            Path path = Paths.get(text);
            // Absolute paths only: a converter never sees one that could pass for an option.
            if (!path.isAbsolute())
                throw new JobFailure(ExitCodes.USAGE, "path is not absolute");
            return path.normalize();
        } catch (InvalidPathException e) {
            throw new JobFailure(ExitCodes.USAGE, "path not usable");
        }
    }

    private static String strictUtf8(byte[] bytes) throws JobFailure {
        try {
            return StandardCharsets.UTF_8.newDecoder()
                .onMalformedInput(CodingErrorAction.REPORT)
                .onUnmappableCharacter(CodingErrorAction.REPORT)
                .decode(ByteBuffer.wrap(bytes))
                .toString();
        } catch (CharacterCodingException e) {
            throw new JobFailure(ExitCodes.USAGE, "not UTF-8");
        }
    }
}
