#!/usr/bin/env python3
"""Fails when a C or C++ file outside the binding (core/fz, and its tests in tests/core/fz) pulls
in a MuPDF header, directly or through the headers it includes: the rest of the engine reaches
MuPDF only through the Fz* classes and the library types FzLibTypes.h declares. Files of
core/types may not pull in anything of core/fz at all.

What a file pulls in is what the compiler reports (-M) with the flags the build gives it, read
from the build's compile_commands.json. A header, or a source the build does not compile (a
target that is switched off), is preprocessed with the flags of a compiled C++ source of its
own folder, else of one below it, else of the nearest folder above. A header that a clean
compiled source already pulled in is known clean and is not preprocessed again.

  check-mupdf-includes.py [source-dir [compile_commands.json [cache-dir]]]

Without a database the script looks for one in build-test/ and build/ of the source dir.
With a cache folder a file's result is kept with the list of what it pulled in, and reused
while its command is the same and none of those files is newer; a failure is never kept.
TAVRIN_JOBS sets how many files are preprocessed at once (default: the processor count).
"""
import concurrent.futures
import json
import os
import shlex
import subprocess
import sys
import tempfile
import time

FOLDERS = ["core", "tools", "base", "controls", "app", "platform", "fuzz", "bench", "tests"]
# bench/mupdf: MuPDF's own drawing loop, the yardstick the benchmarks set the engine against.
EXCLUDED = ["core/fz", "tests/core/fz", "bench/mupdf"]
EXTENSIONS = {"c", "cc", "cp", "cpp", "cxx", "c++", "C", "h", "hh", "hp", "hpp", "hxx", "h++",
              "H", "inl", "ipp", "tcc", "tpp"}


def parent(path):
    i = path.rfind("/")
    return path[:i] if i > 0 else "."


class Job:
    def __init__(self, rel, directory, lang, src, command):
        self.rel, self.directory, self.lang, self.src, self.command = rel, directory, lang, src, command

    def key(self):
        # What a kept result was made from; the same text means the same preprocessing.
        return "\x1f".join([self.rel, self.directory, self.lang, self.src, self.command])


def compiler_args(job, top, extra):
    """The job's command without its output, compile and dependency-file options, and without
    the source it was written for; the file to read and `extra` are added."""
    args, skip = [], False
    for word in shlex.split(job.command):
        if skip:
            skip = False
            continue
        if word in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if word in ("-c", "-MD", "-MMD") or word == job.src:
            continue
        args.append(word)
    if job.lang:
        args += ["-x", job.lang]
    return args + extra + [os.path.join(top, job.rel)]


def parse_deps(text):
    """The files a -M rule names, its targets left out."""
    words, word, i, n = [], [], 0, len(text)
    while i < n:
        c = text[i]
        if c == "\\" and i + 1 < n and text[i + 1] == "\n":
            i += 2
            if word:
                words.append("".join(word))
                word = []
            continue
        if c == "\\" and i + 1 < n and text[i + 1] == " ":
            word.append(" ")
            i += 2
            continue
        if c in " \t\n":
            if word:
                words.append("".join(word))
                word = []
        else:
            word.append(c)
        i += 1
    if word:
        words.append("".join(word))
    return [w for w in words if not w.endswith(":")]


def include_chain(job, top, mudir):
    """The include chain, as -H shows it, down to the first MuPDF header."""
    try:
        run = subprocess.run(compiler_args(job, top, ["-E", "-H", "-o", os.devnull]), cwd=job.directory,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, errors="replace")
    except OSError:
        return ""
    stack = {}
    for line in run.stderr.splitlines():
        depth = len(line) - len(line.lstrip("."))
        if depth == 0 or line[depth:depth + 1] != " ":
            continue
        path = line[depth + 1:]
        if path.startswith(top + "/"):
            path = path[len(top) + 1:]
        stack[depth] = path
        if (mudir and path.startswith(mudir)) or path.startswith("mupdf/") or "/mupdf/" in path:
            return " -> ".join(stack[i] for i in range(1, depth + 1) if i in stack)
    return ""


def examine(job, top, mudir):
    """(findings, absolute paths pulled in); findings are LEAK, TYPES or FAIL lines. The list is
    None when the compiler could not preprocess the file."""
    try:
        run = subprocess.run(compiler_args(job, top, ["-M", "-MG"]), cwd=job.directory,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, errors="replace")
    except OSError as e:
        return ["FAIL\t%s\t%s " % (job.rel, e)], None
    if run.returncode != 0:
        errors = [l for l in run.stderr.splitlines() if "error" in l.lower()][:2]
        return ["FAIL\t%s\t%s " % (job.rel, " ".join(errors))], None
    deps = parse_deps(run.stdout)
    absolute = [os.path.normpath(d if d.startswith("/") else os.path.join(job.directory, d)) for d in deps]
    found = []
    if job.rel.startswith("core/types/"):
        for path in absolute:
            real = os.path.realpath(path)
            if real.startswith(top + "/core/fz/"):
                found.append("TYPES\t%s\t%s" % (job.rel, real[len(top) + 1:]))
                break
    hit = next((d for d in deps if d.startswith("mupdf/") or (mudir and d.startswith(mudir))), None)
    if hit:
        found.append("LEAK\t%s\t%s" % (job.rel, include_chain(job, top, mudir) or hit))
    return found, absolute


def check(job, top, mudir, cache):
    """examine(job), or what it gave last time while that still holds."""
    if not cache:
        return examine(job, top, mudir)
    key = os.path.join(cache, job.rel.replace("/", "%"))
    try:
        with open(key + ".result") as f:
            kept = f.read().split("\n")
        with open(key + ".deps") as f:
            files = [l for l in f.read().split("\n") if l]
        if kept[0] == job.key() and files:
            made = os.stat(key + ".result").st_mtime_ns
            if all(os.stat(p).st_mtime_ns <= made for p in files):
                return [l for l in kept[1:] if l], files
    except (OSError, IndexError):
        pass
    # Anything changed while the compiler read it is newer than the result.
    before = time.time_ns()
    found, files = examine(job, top, mudir)
    if files is None:
        for suffix in (".result", ".deps"):
            try:
                os.remove(key + suffix)
            except OSError:
                pass
        return found, files
    with open(key + ".deps.tmp", "w") as f:
        f.write("".join(p + "\n" for p in files))
    os.replace(key + ".deps.tmp", key + ".deps")
    with open(key + ".result.tmp", "w") as f:
        f.write(job.key() + "\n" + "".join(l + "\n" for l in found))
    os.utime(key + ".result.tmp", ns=(before, before))
    os.replace(key + ".result.tmp", key + ".result")
    return found, files


def main(argv):
    top = os.path.realpath(argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(argv[0]), ".."))
    db = argv[2] if len(argv) > 2 else ""
    cache = argv[3] if len(argv) > 3 else ""
    if not db:
        for candidate in ("build-test", "build"):
            path = os.path.join(top, candidate, "compile_commands.json")
            if os.path.isfile(path):
                db = path
                break
    if not db or not os.path.isfile(db):
        print("check-mupdf-includes: no compile_commands.json (configure a build first, or name one)",
              file=sys.stderr)
        return 2
    try:
        with open(db) as f:
            database = json.load(f)
    except (OSError, ValueError) as e:
        print("check-mupdf-includes: %s: %s" % (db, e), file=sys.stderr)
        return 2

    own, first, in_dir, below = {}, None, {}, {}
    for entry in database:
        file, command = entry.get("file", ""), entry.get("command")
        if command is None and "arguments" in entry:
            command = shlex.join(entry["arguments"])
        if not file or not command or not file.startswith(top + "/"):
            continue
        rel = file[len(top) + 1:]
        own[rel] = (rel, entry.get("directory", top), command)
        if rel.endswith(".c"):
            continue
        first = first or own[rel]
        d = parent(rel)
        in_dir.setdefault(d, own[rel])
        a = parent(d)
        while a != ".":
            below.setdefault(a, own[rel])
            a = parent(a)
    if not own:
        print("check-mupdf-includes: %s lists no file under %s" % (db, top), file=sys.stderr)
        return 2
    if cache:
        os.makedirs(cache, exist_ok=True)
        cache = os.path.realpath(cache)

    files = []
    for folder in FOLDERS:
        for root, dirs, names in os.walk(os.path.join(top, folder)):
            rel_root = os.path.relpath(root, top)
            dirs[:] = sorted(d for d in dirs if os.path.join(rel_root, d) not in EXCLUDED)
            for name in names:
                if "." in name and name.rsplit(".", 1)[1] in EXTENSIONS:
                    files.append(os.path.join(rel_root, name))
    compiled, others = [], []
    for rel in sorted(files):
        if rel in own:
            o = own[rel]
            compiled.append(Job(rel, o[1], "", os.path.join(top, o[0]), o[2]))
            continue
        entry, d = None, parent(rel)
        while entry is None and d != ".":
            entry = in_dir.get(d) or below.get(d)
            d = parent(d)
        entry = entry or first
        if entry is None:  # only C sources are compiled: take one of them
            entry = next(iter(own.values()))
        others.append(Job(rel, entry[1], "c" if rel.endswith(".c") else "c++", os.path.join(top, entry[0]),
                          entry[2]))

    # The MuPDF headers as the compiler finds them, e.g. /usr/include/mupdf/.
    mudir = ""
    probe_entry = first or next(iter(own.values()))
    probe_src = os.path.join(top, probe_entry[0])
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "probe.cpp"), "w") as f:
            f.write("#include <mupdf/fitz.h>\n")
        probe = Job(os.path.relpath(os.path.join(work, "probe.cpp"), top), probe_entry[1], "c++", probe_src,
                    probe_entry[2])
        try:
            run = subprocess.run(compiler_args(probe, top, ["-M", "-MG"]), cwd=probe.directory,
                                 stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, errors="replace")
            words = parse_deps(run.stdout)
        except OSError:
            words = []
        for word in words:
            if word.endswith("/mupdf/fitz.h"):
                mudir = word[: -len("fitz.h")]

    jobs = int(os.environ.get("TAVRIN_JOBS") or os.cpu_count() or 2)
    results = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, jobs)) as pool:
        clean = set()
        for found, deps in pool.map(lambda j: check(j, top, mudir, cache), compiled):
            results += found
            if deps is not None and not found:
                clean.update(deps)
        # A value type is still read on its own: what it pulls in of the binding is no leak to
        # the source that includes it.
        rest = [j for j in others if j.rel.startswith("core/types/") or os.path.join(top, j.rel) not in clean]
        for found, _ in pool.map(lambda j: check(j, top, mudir, cache), rest):
            results += found

    def report(kind, title):
        lines = sorted(l.split("\t", 2)[1:] for l in results if l.startswith(kind + "\t"))
        if lines:
            print(title)
            for rel, what in lines:
                print("  %s: %s" % (rel, what))
    if results:
        report("LEAK", "MuPDF headers reached outside core/fz (file: include chain):")
        report("TYPES", "Value types that pull in the binding (file: first core/fz header):")
        report("FAIL", "Files the compiler could not preprocess (not checked):")
        return 1
    print("check-mupdf-includes: none of %d files outside core/fz reaches a MuPDF header"
          % (len(compiled) + len(others)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
