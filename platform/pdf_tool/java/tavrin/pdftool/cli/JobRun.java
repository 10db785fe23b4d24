package tavrin.pdftool.cli;

import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.nio.file.DirectoryNotEmptyException;
import java.nio.file.FileAlreadyExistsException;
import java.nio.file.FileSystemException;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.nio.file.StandardOpenOption;
import java.nio.file.attribute.PosixFilePermissions;
import java.util.ArrayList;
import java.util.Comparator;
import java.util.List;
import java.util.UUID;
import java.util.concurrent.TimeUnit;
import java.util.stream.Stream;

/**
 * One job's run: its private work folder, the outputs it has put in place and what a
 * SIGTERM or a failure must undo. Outputs are written under a temporary name beside their
 * target and then linked to the target name, which never replaces a file: a name taken in
 * the meantime fails the job and stays as it is.
 */
public final class JobRun {
    private final Object lock = new Object();
    private final Path work;
    private final List<Path> placed = new ArrayList<>();   // files and folders this run made, in order
    private final List<Path> temporary = new ArrayList<>();
    private boolean cancelled;
    private boolean committed;

    public JobRun() throws JobFailure {
        try {
            work = Files.createTempDirectory("pdf_tool-", PosixFilePermissions.asFileAttribute(
                PosixFilePermissions.fromString("rwx------")));
        } catch (IOException | UnsupportedOperationException e) {
            throw new JobFailure(ExitCodes.INTERNAL, "no private work folder");
        }
    }

    /** The private (0700) work folder; removed when the run ends. */
    public Path work() {
        return work;
    }

    /** A new folder inside the work folder. */
    public Path workFolder(String name) throws JobFailure {
        try {
            return Files.createDirectory(work.resolve(name));
        } catch (IOException e) {
            throw new JobFailure(ExitCodes.INTERNAL, "work folder not writable");
        }
    }

    public void checkCancelled() throws JobFailure {
        synchronized (lock) {
            if (cancelled)
                throw new JobFailure(ExitCodes.INTERNAL, "cancelled");
        }
    }

    /** Puts produced at target, which must not exist. */
    public void placeFile(Path produced, Path target) throws JobFailure {
        Path parent = target.getParent();
        if (parent == null || !Files.isDirectory(parent))
            throw new JobFailure(ExitCodes.OUTPUT, "output folder missing");
        Path temp = parent.resolve("." + UUID.randomUUID() + ".part");
        synchronized (lock) {
            if (cancelled)
                throw new JobFailure(ExitCodes.INTERNAL, "cancelled");
            temporary.add(temp);
        }
        try {
            try (InputStream in = Files.newInputStream(produced);
                 OutputStream out = Files.newOutputStream(temp, StandardOpenOption.CREATE_NEW,
                                                          StandardOpenOption.WRITE)) {
                in.transferTo(out);
            }
            synchronized (lock) {
                if (cancelled)
                    throw new JobFailure(ExitCodes.INTERNAL, "cancelled");
                try {
                    Files.createLink(target, temp);
                } catch (FileAlreadyExistsException e) {
                    throw new JobFailure(ExitCodes.OUTPUT, "output name already taken");
                } catch (UnsupportedOperationException | FileSystemException e) {
                    if (Files.exists(target, LinkOption.NOFOLLOW_LINKS))
                        throw new JobFailure(ExitCodes.OUTPUT, "output name already taken");
                    // No hard links on this file system: an exclusive create still never replaces.
                    copyExclusive(produced, target, placed);
                    return;
                }
                placed.add(target);
            }
        } catch (IOException e) {
            throw new JobFailure(ExitCodes.OUTPUT, "output not writable");
        } finally {
            deleteQuietly(temp);
        }
    }

    /** Makes the output folder unless it exists as a folder already (which is written into). */
    public void prepareFolder(Path folder) throws JobFailure {
        synchronized (lock) {
            if (cancelled)
                throw new JobFailure(ExitCodes.INTERNAL, "cancelled");
            if (Files.isDirectory(folder, LinkOption.NOFOLLOW_LINKS))
                return;
            try {
                Files.createDirectory(folder);
                placed.add(folder);
            } catch (FileAlreadyExistsException e) {
                throw new JobFailure(ExitCodes.OUTPUT, "output name taken by a file");
            } catch (IOException e) {
                throw new JobFailure(ExitCodes.OUTPUT, "output folder cannot be made");
            }
        }
    }

    /** The job succeeded: its outputs stay. */
    public boolean commit() {
        synchronized (lock) {
            if (cancelled)
                return false;
            committed = true;
            return true;
        }
    }

    /** The job failed or was ended: remove what it placed, newest first. */
    public void rollback() {
        synchronized (lock) {
            if (committed)
                return;
            cancelled = true;
            for (int i = placed.size() - 1; i >= 0; --i)
                deleteQuietly(placed.get(i));
            placed.clear();
            for (Path temp : temporary)
                deleteQuietly(temp);
        }
    }

    /** Ends every converter still running under this process. */
    public static void endConverters() {
        List<ProcessHandle> children = new ArrayList<>();
        ProcessHandle.current().descendants().forEach(children::add);
        for (ProcessHandle child : children)
            child.destroy();
        long deadline = System.nanoTime() + TimeUnit.MILLISECONDS.toNanos(400);
        for (ProcessHandle child : children) {
            while (child.isAlive() && System.nanoTime() < deadline) {
                try {
                    Thread.sleep(20);
                } catch (InterruptedException e) {
                    Thread.currentThread().interrupt();
                    break;
                }
            }
        }
        ProcessHandle.current().descendants().forEach(ProcessHandle::destroyForcibly);
    }

    /** Removes the work folder with everything in it. */
    public void removeWork() {
        try (Stream<Path> walk = Files.walk(work)) {
            walk.sorted(Comparator.reverseOrder()).forEach(JobRun::deleteQuietly);
        } catch (IOException | RuntimeException e) {
            // best effort: the folder is private to the user
        }
    }

    private static void copyExclusive(Path from, Path to, List<Path> made) throws IOException {
        try (OutputStream out = Files.newOutputStream(to, StandardOpenOption.CREATE_NEW, StandardOpenOption.WRITE)) {
            made.add(to); // ours from here on, so a failure below removes it
            try (InputStream in = Files.newInputStream(from)) {
                in.transferTo(out);
            }
        }
    }

    private static void deleteQuietly(Path path) {
        try {
            Files.deleteIfExists(path);
        } catch (DirectoryNotEmptyException e) {
            // a folder output someone else also wrote into: leave it
        } catch (IOException e) {
            // nothing more to do
        }
    }
}
