package tavrin.pdftool.image;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Locale;
import java.util.Set;
import java.util.stream.Stream;

import tavrin.pdftool.cli.Commands;
import tavrin.pdftool.cli.ExitCodes;
import tavrin.pdftool.cli.Job;
import tavrin.pdftool.cli.JobArguments;
import tavrin.pdftool.cli.JobFailure;
import tavrin.pdftool.cli.JobInput;
import tavrin.pdftool.cli.JobRun;

/**
 * "image2pdf": every input one page, through img2pdf. Width and height are the page's size
 * in millimetres (0 keeps the image's own). JPEG and JPEG 2000 go in as they are (CMYK too):
 * img2pdf embeds them without decoding. Every other image becomes an opaque 8-bit PNG
 * first (first frame, alpha on white, 16 bits to 8), which img2pdf stores losslessly; grey
 * stays grey. A failing image names its place: "input <n>: ...".
 */
public final class ImageToPdfJob implements Job {
    private static final int MAX_MM = 5080; // 200 inches, PDF's page limit
    private static final Set<String> DIRECT = Set.of("jpg", "jpeg", "jfif", "jp2");
    private static final Set<String> SUPPORTED = Set.of("heic", "heif", "bmp", "jpg", "jp2", "jpeg", "jpc", "png",
                                                        "tif", "tiff", "ico", "gif", "dib", "jfif");

    @Override
    public void run(JobArguments args, JobRun run) throws JobFailure {
        int width = args.options().getInt("width", 0, MAX_MM);
        int height = args.options().getInt("height", 0, MAX_MM);
        List<String> argv = new ArrayList<>(List.of(Commands.tool("img2pdf")));
        if (width > 0 || height > 0)
            argv.addAll(List.of("--pagesize", points(width) + "x" + points(height)));
        List<Path> pages = new ArrayList<>();
        for (int i = 0; i < args.inputs().size(); ++i) {
            try {
                pages.add(prepare(run, args.inputs().get(i), i));
            } catch (JobFailure e) {
                throw new JobFailure(e.code(), "input " + (i + 1) + ": " + e.getMessage());
            }
        }
        for (Path page : pages)
            argv.add(page.toString());
        Path out = run.work().resolve("images.pdf");
        argv.addAll(List.of("-o", out.toString()));
        Commands.check(run, argv, null, "img2pdf", 0);
        run.placeFile(out, args.output());
    }

    /** Millimetres as points to 1/100 pt, as page sizes are usually written ("595.28"); 0 is left open. */
    static String points(int mm) {
        return mm == 0 ? "" : String.format(Locale.ROOT, "%.2fpt", mm * 72.0 / 25.4);
    }

    /** ImageMagick's reader for a suffix: named, so that the content never picks another coder. */
    static String coder(String suffix) {
        switch (suffix) {
        case "tif":
            return "tiff";
        case "dib":
            return "bmp";
        default:
            return suffix;
        }
    }

    /** The image as img2pdf takes it, in the work folder under a name of ours. */
    private static Path prepare(JobRun run, JobInput input, int index) throws JobFailure {
        String name = input.path().getFileName().toString();
        int dot = name.lastIndexOf('.');
        String suffix = dot < 0 ? "" : name.substring(dot + 1).toLowerCase(Locale.ROOT);
        if (!SUPPORTED.contains(suffix))
            throw new JobFailure(ExitCodes.INPUT, "image type not supported");
        Path copy = run.work().resolve("img" + index + "." + suffix);
        try {
            if (!Files.isRegularFile(input.path()))
                throw new JobFailure(ExitCodes.INPUT, "input missing");
            Files.copy(input.path(), copy);
        } catch (IOException e) {
            throw new JobFailure(ExitCodes.INPUT, "input unreadable");
        }
        if (DIRECT.contains(suffix))
            return copy;
        String source;
        if (suffix.equals("heic") || suffix.equals("heif")) {
            Path decoded = run.work().resolve("img" + index + "-decoded.png");
            Commands.check(run, List.of(Commands.tool("heif-convert"), copy.toString(), decoded.toString()),
                           null, "heif-convert", 0);
            source = "png:" + decoded + "[0]";
        } else if (suffix.equals("ico") || suffix.equals("jpc")) {
            Path folder = run.workFolder("img" + index + "-frames");
            // The "png:" prefix and our own names keep ImageMagick from reading anything into them.
            Commands.check(run, List.of(Commands.tool("convert"), suffix + ":" + copy, "-background", "white",
                                        "-alpha", "remove", "-alpha", "off", "png:" + folder.resolve("f-%d.png")),
                           null, "convert", 0);
            source = "png:" + largest(folder) + "[0]";
        } else {
            // The first frame of an animation or a multi-page TIFF.
            source = coder(suffix) + ":" + copy + "[0]";
        }
        Path png = run.work().resolve("img" + index + "-page.png");
        Commands.Result r = Commands.run(run, List.of(Commands.tool("convert"), source, "-auto-orient",
                                                      "-background", "white", "-alpha", "remove", "-alpha", "off",
                                                      "-depth", "8", "-define", "png:bit-depth=8",
                                                      "png:" + png));
        if (r.exitCode != 0 || !Files.isRegularFile(png))
            throw new JobFailure(ExitCodes.CONVERSION, "image unreadable");
        return png;
    }

    /** An icon holds several sizes: the one with the most pixels. */
    private static Path largest(Path folder) throws JobFailure {
        Path best = null;
        long most = -1;
        try (Stream<Path> list = Files.list(folder)) {
            for (Path p : (Iterable<Path>) list::iterator) {
                int[] size = Images.size(p);
                if (size != null && (long) size[0] * size[1] > most) {
                    most = (long) size[0] * size[1];
                    best = p;
                }
            }
        } catch (IOException e) {
            throw new JobFailure(ExitCodes.CONVERSION, "image frames unreadable");
        }
        if (best == null)
            throw new JobFailure(ExitCodes.CONVERSION, "image not converted");
        return best;
    }
}
