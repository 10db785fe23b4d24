#!/usr/bin/env python3
"""Moves the crypt filters of a qpdf-encrypted file into objects of their own.

usage: make-indirect-cf.py in.pdf out.pdf [password]
in.pdf: written by qpdf with --object-streams=disable (a classic cross-reference table). The
/CF dictionary of /Encrypt becomes an indirect object, and so does each filter in it; the
table is written again for the new offsets."""
import re, subprocess, sys

src, dst = sys.argv[1], sys.argv[2]
data = open(src, 'rb').read()
xref = subprocess.run(['qpdf', '--show-xref'] + (['--password=' + sys.argv[3]] if len(sys.argv) > 3 else []) + [src], capture_output=True, text=True).stdout
offsets = {}
for line in xref.splitlines():
    m = re.match(r'(\d+)/0: uncompressed; offset = (\d+)', line)
    if m:
        offsets[int(m.group(1))] = int(m.group(2))
startxref = int(re.findall(rb'startxref\s+(\d+)', data)[-1])
trailer = data[data.rindex(b'trailer'):data.rindex(b'startxref')]
enc = int(re.search(rb'/Encrypt (\d+) 0 R', trailer).group(1))
order = sorted(offsets, key=offsets.get)
bodies = {}
for i, n in enumerate(order):
    end = offsets[order[i + 1]] if i + 1 < len(order) else startxref
    bodies[n] = data[offsets[n]:end]
size = max(offsets) + 1
cf = re.search(rb'/CF\s*<<\s*/StdCF\s*(<<[^<>]*>>)\s*>>', bodies[enc])
filt_num, cf_num = size, size + 1
bodies[enc] = bodies[enc][:cf.start()] + b'/CF %d 0 R' % cf_num + bodies[enc][cf.end():]
bodies[filt_num] = b'%d 0 obj\n%s\nendobj\n' % (filt_num, cf.group(1))
bodies[cf_num] = b'%d 0 obj\n<< /StdCF %d 0 R >>\nendobj\n' % (cf_num, filt_num)
order += [filt_num, cf_num]
size += 2
out = bytearray(data[:offsets[order[0]]])
new = {}
for n in order:
    new[n] = len(out)
    out += bodies[n]
table = len(out)
out += b'xref\n0 %d\n0000000000 65535 f \n' % size
for n in range(1, size):
    out += (b'%010d 00000 n \n' % new[n]) if n in new else b'0000000000 00000 f \n'
trailer = re.sub(rb'/Size \d+', b'/Size %d' % size, trailer)
out += trailer + b'startxref\n%d\n%%%%EOF\n' % table
open(dst, 'wb').write(out)
