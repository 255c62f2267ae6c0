#!/usr/bin/python3
# bombs.py DIR: writes report archives built to cost a reader (each with a correct checksum), for
# timing `kovra report view FILE --png OUT` and `kovra report pdf --from-archive FILE --out OUT`
# on them from outside:
#   eight.raf     eight page sections of 512 MB of zeros each, 4.2 MB stored
#   one-byte.raf  a page section that declares 1 byte and inflates to 2 GB, 2.1 MB stored
#   text-10mb.raf a page holding one text item of 10 MB, 10 KB stored
#   text-40mb.raf the same with 40 MB
#   month.raf     (not written here) what `kovra report archive` writes, for the honest case
import hashlib, struct, sys, zlib

def qstring(s):
    b = s.encode('utf-16-be')
    return struct.pack('>I', len(b)) + b

def section(tag, raw, declared=None, stored=None):
    stored = zlib.compress(raw, 9) if stored is None else stored
    return tag + struct.pack('>II', len(stored), len(raw) if declared is None else declared) + stored

def deflated_zeros(size):
    z = zlib.compressobj(9)
    chunk = bytes(1 << 20)
    out = b''.join(z.compress(chunk) for _ in range(size >> 20))
    return out + z.flush()

def archive(sections):
    out = b'KVRA\r\n\x1a\n' + struct.pack('>HHI', 1, 0, len(sections)) + b''.join(sections) + b'SUMS'
    return out + hashlib.sha256(out).digest()

meta = section(b'META', struct.pack('>dd', 210.0, 297.0) + qstring('bomba'))
font = section(b'FONT', struct.pack('>I', 1) + qstring('Arial') + struct.pack('>d??', 8.0, False, False))

def text_page(text):
    item = struct.pack('>BBHIIfi', 0, 0, 0, 0xff000000, 0, 0.0, -1) + struct.pack('>dddd', 10, 10, 100, 5)
    return section(b'PAGE', struct.pack('>II', 1, 1) + item + struct.pack('>I', len(text)) + text)

d = sys.argv[1]
zeros512 = deflated_zeros(512 << 20)
files = {
    'eight.raf': [meta, font] + [section(b'PAGE', b'', 512 << 20, zeros512)] * 8,
    'one-byte.raf': [meta, font, section(b'PAGE', b'', 1, deflated_zeros(2 << 30))],
    'text-10mb.raf': [meta, font, text_page(b'x' * (10 << 20))],
    'text-40mb.raf': [meta, font, text_page(b'x' * (40 << 20))],
}
for name, sections in files.items():
    with open(f'{d}/{name}', 'wb') as f:
        f.write(archive(sections))
