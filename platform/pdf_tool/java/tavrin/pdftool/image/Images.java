package tavrin.pdftool.image;

import java.awt.Color;
import java.awt.Graphics2D;
import java.awt.image.BufferedImage;
import java.io.IOException;
import java.nio.file.Path;
import java.util.Iterator;

import javax.imageio.ImageIO;
import javax.imageio.ImageReader;
import javax.imageio.stream.ImageInputStream;

import tavrin.pdftool.cli.ExitCodes;
import tavrin.pdftool.cli.JobFailure;

/** Java's image I/O for what the converters do not write: BMP, one tall image, flattening. */
final class Images {
    // Bounds what one job holds in memory (4 bytes a pixel).
    static final long MAX_PIXELS = 160L * 1000 * 1000;

    private Images() {
    }

    /** Width and height from the header alone; null when Java cannot read the format. */
    static int[] size(Path file) {
        try (ImageInputStream in = ImageIO.createImageInputStream(file.toFile())) {
            if (in == null)
                return null;
            Iterator<ImageReader> readers = ImageIO.getImageReaders(in);
            if (!readers.hasNext())
                return null;
            ImageReader reader = readers.next();
            try {
                reader.setInput(in, true, true);
                return new int[] {reader.getWidth(0), reader.getHeight(0)};
            } finally {
                reader.dispose();
            }
        } catch (IOException | RuntimeException e) {
            return null;
        }
    }

    static BufferedImage read(Path file) throws JobFailure {
        int[] size = size(file);
        if (size == null || (long) size[0] * size[1] > MAX_PIXELS)
            throw new JobFailure(ExitCodes.CONVERSION, "image too large or unreadable");
        try {
            BufferedImage image = ImageIO.read(file.toFile());
            if (image == null)
                throw new JobFailure(ExitCodes.CONVERSION, "image unreadable");
            return image;
        } catch (IOException e) {
            throw new JobFailure(ExitCodes.CONVERSION, "image unreadable");
        }
    }

    /** The image on white with no alpha, as every writer of ours takes it. */
    static BufferedImage opaque(BufferedImage image) {
        BufferedImage out = new BufferedImage(image.getWidth(), image.getHeight(), BufferedImage.TYPE_INT_RGB);
        Graphics2D g = out.createGraphics();
        g.setColor(Color.WHITE);
        g.fillRect(0, 0, image.getWidth(), image.getHeight());
        g.drawImage(image, 0, 0, null);
        g.dispose();
        return out;
    }

    /** format: png, jpg, bmp or tiff. */
    static void write(BufferedImage image, String format, Path file) throws JobFailure {
        String name = format.equals("jpg") ? "jpeg" : format;
        try {
            if (!ImageIO.write(opaque(image), name, file.toFile()))
                throw new JobFailure(ExitCodes.CONVERSION, "no writer for " + format);
        } catch (IOException e) {
            throw new JobFailure(ExitCodes.CONVERSION, "image not written");
        }
    }
}
