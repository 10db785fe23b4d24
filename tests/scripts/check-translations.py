#!/usr/bin/env python3
"""Lists the program's texts that a translation leaves untranslated, per context.

lupdate finds every tr()/translate() text of the sources under the context the
program looks it up in (a class's own tr() uses the class name); the helpers
named Tr() look their literal up under "QObject". Each language other than
English must translate all of them in one of its module files.
  check-translations.py <lupdate> <source root>
"""
import glob
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

PROGRAM_FOLDERS = ["app", "platform", "controls", "base", "tools"]
TR_HELPER = re.compile(r'\bTr\(\s*"((?:[^"\\]|\\.)*)"\s*\)')


def messages(path, translated_only):
    found = set()
    for context in ET.parse(path).getroot().iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            translation = message.find("translation")
            if translated_only and (translation is None or not (translation.text or "").strip()
                                    or translation.get("type") in ("unfinished", "obsolete", "vanished")):
                continue
            found.add((name, message.findtext("source")))
    return found


def program_texts(lupdate, root):
    with tempfile.TemporaryDirectory() as work:
        out = os.path.join(work, "program.ts")
        folders = [os.path.join(root, f) for f in PROGRAM_FOLDERS if os.path.isdir(os.path.join(root, f))]
        result = subprocess.run([lupdate, "-silent", "-locations", "none", "-extensions", "cpp,h"] + folders
                                + ["-ts", out], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if result.returncode != 0 or not os.path.exists(out):
            sys.stdout.write(result.stdout.decode(errors="replace"))
            raise SystemExit("lupdate failed")
        texts = messages(out, False)
    for folder in PROGRAM_FOLDERS:
        for path in glob.glob(os.path.join(root, folder, "**", "*.cpp"), recursive=True):
            with open(path, encoding="utf-8") as f:
                for match in TR_HELPER.finditer(f.read()):
                    text = match.group(1).replace('\\"', '"').replace("\\\\", "\\")
                    texts.add(("QObject", text))
    return texts


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    lupdate, root = sys.argv[1], sys.argv[2]
    texts = program_texts(lupdate, root)
    if not texts or not any(context != "QObject" for context, _ in texts):
        raise SystemExit("lupdate found no class contexts: the scan is broken")
    languages = {}
    for path in glob.glob(os.path.join(root, "res", "translations", "*", "*.ts")):
        language = os.path.splitext(os.path.basename(path))[0]
        if language != "English":
            languages.setdefault(language, set()).update(messages(path, True))
    if not languages:
        raise SystemExit("no translations found")
    failures = 0
    for language in sorted(languages):
        missing = sorted(texts - languages[language])
        for context, source in missing:
            print("%s: untranslated in context %s: %s" % (language, context, source))
        failures += len(missing)
    print("%d program texts, %d untranslated" % (len(texts), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
