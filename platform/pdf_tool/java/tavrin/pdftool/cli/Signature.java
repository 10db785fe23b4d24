package tavrin.pdftool.cli;

import java.nio.charset.StandardCharsets;
import java.security.MessageDigest;
import java.security.NoSuchAlgorithmException;

/** The job signature: MD5 of key + encoded output + key, as 32 lower-case hex digits. */
public final class Signature {
    private Signature() {
    }

    public static String of(String encodedOutput, String key) {
        try {
            MessageDigest md5 = MessageDigest.getInstance("MD5");
            byte[] digest = md5.digest((key + encodedOutput + key).getBytes(StandardCharsets.UTF_8));
            StringBuilder hex = new StringBuilder(32);
            for (byte b : digest)
                hex.append(String.format("%02x", b & 0xff));
            return hex.toString();
        } catch (NoSuchAlgorithmException e) {
            throw new IllegalStateException(e);
        }
    }

    /** Constant-time comparison, so the check leaks nothing about how much of a guess was right. */
    public static boolean matches(String encodedOutput, String sign) {
        if (sign == null)
            return false;
        byte[] expected = of(encodedOutput, SignKey.VALUE).getBytes(StandardCharsets.US_ASCII);
        return MessageDigest.isEqual(expected, sign.getBytes(StandardCharsets.UTF_8));
    }
}
