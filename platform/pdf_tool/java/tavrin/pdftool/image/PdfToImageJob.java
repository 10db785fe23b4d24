package tavrin.pdftool.image;

import java.awt.Graphics2D;
import java.awt.image.BufferedImage;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import java.util.stream.Stream;

import tavrin.pdftool.cli.Commands;
import tavrin.pdftool.cli.ExitCodes;
import tavrin.pdftool.cli.Job;
import tavrin.pdftool.cli.JobArguments;
import tavrin.pdftool.cli.JobFailure;
import tavrin.pdftool.cli.JobInput;
import tavrin.pdftool.cli.JobRun;
import tavrin.pdftool.pdf.Qpdf;

/**
 * "pdf2image": the selected pages drawn by pdftoppm at the asked resolution. Method 0 stacks
 * them into one image at "-o"; any other method writes one image per page into the "-o" folder.
 */
public final class PdfToImageJob implements Job {
    private static final Pattern PAGE = Pattern.compile("p-(\\d+)\\.(png|jpg|tif)");

    @Override
    public void run(JobArguments args, JobRun run) throws JobFailure {
        if (args.inputs().size() != 1)
            throw new JobFailure(ExitCodes.USAGE, "pdf2image takes one input");
        String format = args.options().getWord("format", "png", "jpg", "bmp", "tiff");
        int method = args.options().getInt("method", 0, 1000);
        int dpi = args.options().getInt("dpi", 0, 1200);
        if (dpi != 72 && dpi != 96 && dpi != 200 && dpi != 300 && dpi != 600 && dpi != 1200)
            throw new JobFailure(ExitCodes.USAGE, "resolution not offered");
        JobInput input = args.inputs().get(0);
        Path pdf = Qpdf.select(run, Qpdf.open(run, input, "in.pdf"), args.options().get("pages"));

        // pdftoppm writes what it can itself; the rest goes through PNG.
        boolean direct = method != 0 && !format.equals("bmp");
        String flag = !direct ? "-png" : format.equals("jpg") ? "-jpeg" : format.equals("tiff") ? "-tiff" : "-png";
        Path pages = run.workFolder("pages");
        Commands.check(run, List.of(Commands.tool("pdftoppm"), "-r", Integer.toString(dpi), flag, pdf.toString(),
                                    pages.resolve("p").toString()),
                       null, "pdftoppm", 0);
        List<Path> drawn = sorted(pages);
        if (drawn.isEmpty())
            throw new JobFailure(ExitCodes.CONVERSION, "no page drawn");

        String base = input.path().getFileName().toString().replaceFirst("(?i)\\.pdf$", "");
        if (method == 0) {
            Path one = run.work().resolve("all." + format);
            Images.write(stack(drawn), format, one);
            run.placeFile(one, args.output());
            return;
        }
        List<Path> finished = new ArrayList<>();
        for (Path page : drawn) {
            if (direct) {
                finished.add(page);
            } else {
                Path bmp = pages.resolve(page.getFileName().toString().replaceFirst("\\.png$", ".bmp"));
                Images.write(Images.read(page), "bmp", bmp);
                finished.add(bmp);
            }
        }
        run.prepareFolder(args.output());
        for (int i = 0; i < finished.size(); ++i)
            run.placeFile(finished.get(i), args.output().resolve(base + "_" + (i + 1) + "." + format));
    }

    /** The page images in page order (pdftoppm pads the numbers to the same width). */
    private static List<Path> sorted(Path folder) throws JobFailure {
        List<Path> files = new ArrayList<>();
        try (Stream<Path> list = Files.list(folder)) {
            list.forEach(files::add);
        } catch (IOException e) {
            throw new JobFailure(ExitCodes.CONVERSION, "pages unreadable");
        }
        files.removeIf(p -> !PAGE.matcher(p.getFileName().toString()).matches());
        files.sort((a, b) -> Long.compare(number(a), number(b)));
        return files;
    }

    private static long number(Path p) {
        Matcher m = PAGE.matcher(p.getFileName().toString());
        return m.matches() ? Long.parseLong(m.group(1)) : 0;
    }

    /** The pages one below the other, as wide as the widest. */
    private static BufferedImage stack(List<Path> drawn) throws JobFailure {
        long width = 0;
        long height = 0;
        for (Path page : drawn) {
            int[] size = Images.size(page);
            if (size == null)
                throw new JobFailure(ExitCodes.CONVERSION, "page image unreadable");
            width = Math.max(width, size[0]);
            height += size[1];
        }
        if (width * height > Images.MAX_PIXELS)
            throw new JobFailure(ExitCodes.CONVERSION, "the pages are too large for one image");
        BufferedImage all = new BufferedImage((int) width, (int) height, BufferedImage.TYPE_INT_RGB);
        Graphics2D g = all.createGraphics();
        g.setColor(java.awt.Color.WHITE);
        g.fillRect(0, 0, (int) width, (int) height);
        int y = 0;
        for (Path page : drawn) {
            BufferedImage image = Images.read(page);
            g.drawImage(image, 0, y, null);
            y += image.getHeight();
        }
        g.dispose();
        return all;
    }
}
