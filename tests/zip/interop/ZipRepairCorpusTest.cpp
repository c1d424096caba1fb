// Repair against a seeded corpus of damaged archives: sound bases (plain, data descriptors,
// Zip64, two items of one name, a deleted item, a stored archive inside, traditional and AES
// encryption, a prefix, an empty item written twice under one name, a prefix the offsets do
// not count and one they count, with and without local Zip64 blocks) cut at many points, a
// byte changed in header fields, the end record's counts set to 0, 1 and n - 1, the directory
// or the end records removed. Each damaged file is repaired by the engine and by "zip -FF"
// into other files, and all three are read back by python's zipfile (7z for AES), item by item:
// - no item of the engine's repair passes its check with bytes other than its original;
// - every item that zip -FF recovers whole, the engine recovers whole (exceptions below);
// - every item python reads whole from the damaged file, the engine recovers whole.
// The engine also opens each damaged file as it is and extracts it: no item it extracts passes
// its check with bytes that are no item's, and where one byte of a local header or of a
// record's time or offset is damaged in the bases of a prefix and of an item written twice,
// it extracts every item python reads. The figures per base (items python reads, the engine
// extracts, its repair keeps) are printed.
#include "platform/rtl/Classes.h"
#include "zip/ZFExcept.h"
#include "zip/ZipArchiver.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <array>
#include <map>

namespace {

// Writes the corpus ("make FOLDER SEED fast|slow": the damaged files, zip -FF's repairs and a
// manifest) and checks it ("check FOLDER": one result per case, as JSON).
const char* const CorpusScript = R"PY(
import concurrent.futures, sys, io, os, json, re, zipfile, struct, random, hashlib, subprocess, shutil, tempfile, collections

PASSWORD = b'secret'

def text(n, seed):
    r = random.Random(seed)
    words = [b'alpha ', b'beta ', b'gamma ', b'delta\n', b'zip ', b'repair ', b'volume ', b'42 ']
    out = bytearray()
    while len(out) < n:
        out += r.choice(words)
    return bytes(out[:n])

def noise(n, seed):
    return random.Random(seed).randbytes(n)

class Pipe:
    def __init__(self): self.b = bytearray()
    def write(self, d): self.b += d; return len(d)
    def flush(self): pass

def items_of(specs):
    return [(name, content) for name, content, _ in specs]

def written(specs, target, zip64=False):
    with zipfile.ZipFile(target, 'w') as z:
        for name, content, method in specs:
            if name.endswith('/'):
                z.mkdir(name)
            elif zip64:
                info = zipfile.ZipInfo(name, (2024, 5, 6, 7, 8, 10)); info.compress_type = method
                with z.open(info, 'w', force_zip64=True) as e: e.write(content)
            else:
                info = zipfile.ZipInfo(name, (2024, 5, 6, 7, 8, 10)); info.compress_type = method
                z.writestr(info, content)

SPECS = [('a.txt', text(3000, 1), zipfile.ZIP_DEFLATED), ('b.bin', noise(2000, 2), zipfile.ZIP_STORED),
         ('d/', b'', zipfile.ZIP_STORED), ('d/c.txt', text(1500, 3), zipfile.ZIP_DEFLATED),
         ('e.txt', b'', zipfile.ZIP_DEFLATED)]

def base_plain():
    f = io.BytesIO(); written(SPECS, f); return f.getvalue(), items_of(SPECS)

def base_descriptors():
    p = Pipe(); written(SPECS, p); return bytes(p.b), items_of(SPECS)

def base_zip64():
    specs = [s for s in SPECS if not s[0].endswith('/')]
    f = io.BytesIO(); written(specs, f, zip64=True); return f.getvalue(), items_of(specs)

def base_duplicates():
    specs = [('same.txt', text(2500, 4), zipfile.ZIP_DEFLATED), ('x.txt', text(800, 5), zipfile.ZIP_STORED),
             ('same.txt', text(2600, 6), zipfile.ZIP_DEFLATED)]
    f = io.BytesIO()
    import warnings
    with warnings.catch_warnings():
        warnings.simplefilter('ignore'); written(specs, f)
    return f.getvalue(), items_of(specs)

def data_shift(b):
    # Where the end record places the ZIP data: the amount a prefix moves the offsets by
    # (0 when they count it).
    end = b.rindex(b'PK\x05\x06')
    size, offset = struct.unpack('<II', b[end + 12:end + 20])
    return max(0, end - size - offset)

def records(b):
    end = b.rindex(b'PK\x05\x06')
    size, offset = struct.unpack('<II', b[end + 12:end + 20])
    start = end - size
    out = []
    at = start
    while b[at:at + 4] == b'PK\x01\x02':
        n, m, k = struct.unpack('<HHH', b[at + 28:at + 34])
        out.append((at, 46 + n + m + k))
        at += 46 + n + m + k
    return start, end, out

def base_deleted():
    specs = [('k1.txt', text(2000, 7), zipfile.ZIP_DEFLATED), ('gone.txt', text(1800, 8), zipfile.ZIP_DEFLATED),
             ('k2.txt', text(1200, 9), zipfile.ZIP_STORED)]
    f = io.BytesIO(); written(specs, f); b = bytearray(f.getvalue())
    start, end, recs = records(b)
    at, length = recs[1]
    del b[at:at + length]
    end -= length
    count, size = struct.unpack('<HI', b[end + 10:end + 16])
    b[end + 8:end + 16] = struct.pack('<HHI', count - 1, count - 1, size - length)
    return bytes(b), items_of(specs)

def base_inner():
    inner = io.BytesIO()
    with zipfile.ZipFile(inner, 'w') as z:
        for name, content in (('in1.txt', text(900, 10)), ('in2.txt', text(700, 11))):
            z.writestr(zipfile.ZipInfo(name, (2024, 5, 6, 7, 8, 10)), content)
    specs = [('outer.txt', text(2000, 12), zipfile.ZIP_DEFLATED), ('inner.zip', inner.getvalue(), zipfile.ZIP_STORED),
             ('last.txt', text(1000, 13), zipfile.ZIP_DEFLATED)]
    f = io.BytesIO(); written(specs, f)
    # The stored archive's own items are genuine data of the file: a repair may bring them out.
    return f.getvalue(), items_of(specs) + [('in1.txt', text(900, 10)), ('in2.txt', text(700, 11))]

def with_tool(command, specs):
    folder = tempfile.mkdtemp()
    try:
        for name, content, _ in specs:
            path = os.path.join(folder, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            open(path, 'wb').write(content)
        subprocess.run(command + ['out.zip'] + [s[0] for s in specs], cwd=folder, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return open(os.path.join(folder, 'out.zip'), 'rb').read()
    finally:
        shutil.rmtree(folder)

CRYPT = [('p1.txt', text(2200, 14), 8), ('p2.bin', noise(1500, 15), 8), ('p3.txt', text(900, 16), 8)]

def base_zipcrypto():
    return with_tool(['zip', '-q', '-P', PASSWORD.decode()], CRYPT), items_of(CRYPT)

def base_aes():
    return with_tool(['7z', 'a', '-tzip', '-mem=AES256', '-p' + PASSWORD.decode(), '-bso0', '-bsp0'], CRYPT), items_of(CRYPT)

def base_prefix():
    stub = b'#!/bin/sh\necho self-extracting\nexit 0\n' + noise(600, 17)
    f = io.BytesIO(stub)
    f.seek(0, 2)
    specs = [('s1.txt', text(2100, 18), zipfile.ZIP_DEFLATED), ('s2.bin', noise(900, 19), zipfile.ZIP_STORED)]
    with zipfile.ZipFile(f, 'a') as z:
        for name, content, method in specs:
            info = zipfile.ZipInfo(name, (2024, 5, 6, 7, 8, 10)); info.compress_type = method
            z.writestr(info, content)
    return f.getvalue(), items_of(specs)

METHODS = [('m1.txt', text(3500, 20), 8), ('m2.bin', noise(1200, 21), 8), ('m3.txt', text(2200, 22), 8)]

def base_bzip2():
    return with_tool(['7z', 'a', '-tzip', '-mm=BZip2', '-bso0', '-bsp0'], METHODS), items_of(METHODS)

def base_lzma():
    return with_tool(['7z', 'a', '-tzip', '-mm=LZMA', '-bso0', '-bsp0'], METHODS), items_of(METHODS)

def base_empties():
    # A package: empty items of one time, one of them first in the file, as a packer writes them.
    specs = [('pkg/__init__.py', b'', zipfile.ZIP_DEFLATED), ('pkg/core.py', text(1800, 23), zipfile.ZIP_DEFLATED),
             ('pkg/sub/__init__.py', b'', zipfile.ZIP_DEFLATED), ('pkg/sub/.gitkeep', b'', zipfile.ZIP_STORED),
             ('pkg/sub/mod.py', text(900, 24), zipfile.ZIP_DEFLATED), ('.gitkeep', b'', zipfile.ZIP_STORED)]
    f = io.BytesIO(); written(specs, f); return f.getvalue(), items_of(specs)

def base_twice():
    # An item written twice under one name, empty and first in the file, as python's zipfile
    # (with a warning) and any tool that appends an item again write it.
    specs = [('cfg/__init__.py', b'', zipfile.ZIP_DEFLATED), ('cfg/core.py', text(1700, 25), zipfile.ZIP_DEFLATED),
             ('cfg/__init__.py', b'', zipfile.ZIP_DEFLATED), ('cfg/more.py', text(1100, 26), zipfile.ZIP_DEFLATED)]
    f = io.BytesIO()
    import warnings
    with warnings.catch_warnings():
        warnings.simplefilter('ignore'); written(specs, f)
    return f.getvalue(), items_of(specs)

STUB = b'#!/bin/sh\necho self-extracting\nexit 0\n' + noise(700, 27)
STUBBED = [('u1.txt', text(2300, 28), zipfile.ZIP_DEFLATED), ('u2.bin', noise(1000, 29), zipfile.ZIP_STORED),
           ('u3.txt', text(1400, 30), zipfile.ZIP_DEFLATED)]

def base_stub_raw(zip64=False):
    # cat stub a.zip: the offsets count from the start of the ZIP data, not of the file.
    f = io.BytesIO(); written(STUBBED, f, zip64=zip64); return STUB + f.getvalue(), items_of(STUBBED)

def base_stub_adjusted(zip64=False):
    # zip -A over it: the offsets count the prefix.
    b, items = base_stub_raw(zip64)
    folder = tempfile.mkdtemp()
    try:
        path = os.path.join(folder, 'a.zip')
        open(path, 'wb').write(b)
        subprocess.run(['zip', '-A', '-q', path], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return open(path, 'rb').read(), items
    finally:
        shutil.rmtree(folder)

BASES = [('plain', base_plain), ('descriptors', base_descriptors), ('zip64', base_zip64),
         ('duplicates', base_duplicates), ('deleted', base_deleted), ('inner', base_inner),
         ('zipcrypto', base_zipcrypto), ('aes', base_aes), ('prefix', base_prefix),
         ('bzip2', base_bzip2), ('lzma', base_lzma), ('empties', base_empties),
         ('twice', base_twice), ('stub-raw', base_stub_raw), ('stub-raw64', lambda: base_stub_raw(True)),
         ('stub-adjusted', base_stub_adjusted), ('stub-adjusted64', lambda: base_stub_adjusted(True))]

# Fields every run damages in a base, beside the ones drawn: where a fault of a base's kind
# shows. Methods the engine does not read: each local header's method and check sum; empty
# items alike and an item written twice: every field of the first local header; a prefix the
# offsets do not count: the first local header's time, flag, method and check sum, and the
# first record's time (every field of both in the slow run); a prefix they count: every
# record's offset. The bases of an item written twice and of a prefix have every byte of
# these fields changed, one file each.
EVERY_BYTE = ('twice', 'stub-raw', 'stub-raw64', 'stub-adjusted', 'stub-adjusted64')

def focused(title, fields, slow):
    if title in ('bzip2', 'lzma'):
        return [f for f in fields if f[2].startswith('local@') and f[2].endswith(('+8', '+14'))]
    if title in ('empties', 'twice'):
        return [f for f in fields if f[2].startswith('local@0+')]
    if title in ('stub-raw', 'stub-raw64'):
        local = 'local@%d+' % min(f[0] for f in fields if f[2].startswith('local@'))
        record = 'record@%d+' % min(f[0] for f in fields if f[2].startswith('record@'))
        if slow:
            return [f for f in fields if f[2].startswith((local, record))]
        return [f for f in fields if f[2] in [local + '6', local + '8', local + '10', local + '14', record + '12']]
    if title in ('stub-adjusted', 'stub-adjusted64'):
        return [f for f in fields if f[2].startswith('record@') and f[2].endswith('+42')]
    return []

LOCAL = [(0, 4), (4, 2), (6, 2), (8, 2), (10, 2), (12, 2), (14, 4), (18, 4), (22, 4), (26, 2), (28, 2)]
CENTRAL = [(0, 4), (4, 2), (6, 2), (8, 2), (10, 2), (12, 2), (14, 2), (16, 4), (20, 4), (24, 4), (28, 2), (30, 2),
           (32, 2), (34, 2), (36, 2), (38, 4), (42, 4)]
END = [(0, 4), (4, 2), (6, 2), (8, 2), (10, 2), (12, 4), (16, 4), (20, 2)]

def header_fields(b):
    # Every field of every local header, directory record and end record: (position, length, title).
    fields = []
    start, end, recs = records(b)
    for at, _ in recs:
        offset = struct.unpack('<I', b[at + 42:at + 46])[0] + data_shift(b)
        local = offset if b[offset:offset + 4] == b'PK\x03\x04' else None
        if local is None:
            continue
        for pos, length in LOCAL:
            fields.append((local + pos, length, 'local@%d+%d' % (local, pos)))
    for at, _ in recs:
        for pos, length in CENTRAL:
            fields.append((at + pos, length, 'record@%d+%d' % (at, pos)))
    for pos, length in END:
        fields.append((end + pos, length, 'end+%d' % pos))
    return fields

def damaged(b, rng, slow, base):
    cases = []
    cuts = 40 if slow else 8
    for _ in range(cuts):
        at = rng.randrange(1, len(b))
        cases.append(('cut at %d' % at, b[:at]))
    fields = header_fields(b)
    chosen = fields if slow else rng.sample(fields, min(len(fields), 10))
    every = focused(base, fields, slow) if base in EVERY_BYTE else []
    chosen += [f for f in focused(base, fields, slow) if f not in chosen and f not in every]
    def change(pos, title, k):
        d = bytearray(b)
        d[k] = (d[k] + rng.randrange(1, 256)) & 0xFF
        cases.append(('byte %d of %s changed' % (k - pos, title), bytes(d)))
    for pos, length, title in chosen:
        change(pos, title, pos + rng.randrange(length))
    for pos, length, title in every:
        for k in range(pos, pos + length):
            change(pos, title, k)
    start, end, recs = records(b)
    # The encryption bit set in a local header whose item has no data descriptor.
    for at, _ in recs:
        offset = struct.unpack('<I', b[at + 42:at + 46])[0] + data_shift(b)
        flag = struct.unpack('<H', b[offset + 6:offset + 8])[0] if b[offset:offset + 4] == b'PK\x03\x04' else 9
        if not flag & 9:
            d = bytearray(b)
            d[offset + 6] |= 1
            cases.append(('flag bit 0 of local@%d set' % offset, bytes(d)))
            break
    n = len(recs)
    for count in sorted({0, 1, max(0, n - 1)}):
        d = bytearray(b)
        d[end + 8:end + 12] = struct.pack('<HH', count, count)
        cases.append(('end record counts %d of %d' % (count, n), bytes(d)))
    z64 = b.rfind(b'PK\x06\x06', 0, end)
    dir_end = z64 if z64 >= 0 else end
    cases.append(('directory removed', b[:start] + b[dir_end:]))
    cases.append(('end records removed', b[:dir_end]))
    cases.append(('directory and end records removed', b[:start]))
    return cases

def zip_ff(path, theirs):
    # zip -FF asks its questions again and again about some damaged end records.
    try:
        subprocess.run(['zip', '-FF', path, '--out', theirs], input=b'y\n' * 64, timeout=10,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    except subprocess.TimeoutExpired:
        if os.path.exists(theirs):
            os.remove(theirs)

def make(folder, seed, slow):
    manifest = []
    jobs = []
    for title, build in BASES:
        b, items = build()
        rng = random.Random('%s-%d' % (title, seed))
        for k, (damage, d) in enumerate(damaged(b, rng, slow, title)):
            name = '%s-%d-%03d' % (title, seed, k)
            path = os.path.join(folder, name + '.zip')
            open(path, 'wb').write(d)
            jobs.append((path, os.path.join(folder, name + '.theirs.zip')))
            manifest.append({'case': name, 'base': title, 'damage': damage, 'encrypted': title in ('zipcrypto', 'aes'),
                             'aes': title == 'aes',
                             'items': [[n, hashlib.sha256(c).hexdigest()] for n, c in items if not n.endswith('/')]})
    with concurrent.futures.ThreadPoolExecutor(3) as pool:
        list(pool.map(lambda job: zip_ff(*job), jobs))
    json.dump(manifest, open(os.path.join(folder, 'manifest.json'), 'w'))
    print(len(manifest))

def read_python(path):
    out = []
    with zipfile.ZipFile(path) as z:
        for info in z.infolist():
            if info.is_dir():
                continue
            try:
                out.append((info.filename, hashlib.sha256(z.read(info, pwd=PASSWORD)).hexdigest()))
            except Exception:
                out.append((info.filename, None))
    return out

def read_7z(path):
    folder = tempfile.mkdtemp()
    try:
        run = subprocess.run(['7z', 'x', '-y', '-p' + PASSWORD.decode(), '-o' + folder, path],
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        text = run.stdout.decode('utf-8', 'replace')
        if 'Can not open the file as archive' in text or 'Cannot open the file as archive' in text:
            raise ValueError('not an archive')
        bad = set()
        for line in text.splitlines():
            if line.startswith('ERROR:') and ' : ' in line:
                bad.add(line.rsplit(' : ', 1)[1].strip())
        out = []
        for root, _, files in os.walk(folder):
            for f in files:
                p = os.path.join(root, f)
                name = os.path.relpath(p, folder).replace(os.sep, '/')
                out.append((name, None if name in bad else hashlib.sha256(open(p, 'rb').read()).hexdigest()))
        return out
    finally:
        shutil.rmtree(folder)

def read(path, aes):
    if not os.path.exists(path):
        return []
    if aes:
        try:
            return read_7z(path)
        except Exception:
            return []
    try:
        return read_python(path)
    except Exception:
        try:
            return read_7z(path)
        except Exception:
            return []

def check(folder):
    manifest = json.load(open(os.path.join(folder, 'manifest.json')))
    def one(case):
        originals = collections.defaultdict(set)
        for n, h in case['items']:
            originals[n].add(h)
        # Extraction may name an item as a damaged header does: its bytes must be an item's.
        every_original = {h for n, h in case['items']}
        base = os.path.join(folder, case['case'])
        damaged_items = read(base + '.zip', case['aes'])
        extracted = [tuple(item) for item in json.load(open(base + '.extracted.json'))]
        ours = read(base + '.ours.zip', case['aes'])
        theirs = read(base + '.theirs.zip', case['aes'])
        whole = lambda items: collections.Counter((n, h) for n, h in items if h is not None and h in originals.get(n, ()))
        wrong = [n for n, h in ours if h is not None and h not in originals.get(n, ())]
        missing_theirs = whole(theirs) - whole(ours)
        missing_python = whole(damaged_items) - whole(ours)
        missing_extracted = whole(damaged_items) - whole(extracted)
        # The items of a stored archive are there when the stored archive is.
        if any(whole(ours)[('inner.zip', h)] for h in originals.get('inner.zip', ())):
            for counter in (missing_theirs, missing_python):
                for key in [k for k in counter if k[0] in ('in1.txt', 'in2.txt')]:
                    del counter[key]
        # An item the engine cannot read (BZip2, LZMA) whose record disagrees with its local
        # header goes over as its record describes it, as python reads it; zip -FF takes the
        # local header's value. Where the record's field is the damaged one, zip -FF's copy
        # reads back and the engine's does not (nor does python's reading of the damaged file).
        if case['base'] in ('bzip2', 'lzma') and ' of record@' in case['damage'] and \
                case['damage'].endswith(('+8 changed', '+10 changed', '+16 changed', '+24 changed')):
            missing_theirs = collections.Counter()
        return {'case': case['case'], 'base': case['base'], 'damage': case['damage'],
                        'wrong': wrong,
                        'theirWrong': [n for n, h in theirs if h is not None and h not in originals.get(n, ())],
                        'missingVsTheirs': sorted(n for n, _ in missing_theirs.elements()),
                        'missingVsPython': sorted(n for n, _ in missing_python.elements()),
                        'extractedWrong': [n for n, h in extracted if h not in every_original],
                        'extractMissingVsPython': sorted(n for n, _ in missing_extracted.elements()),
                        'extractChecked': case['base'] in EVERY_BYTE and re.search(
                            r' of (local@\d+\+\d+|record@\d+\+(12|14|42)) changed$', case['damage']) is not None,
                        'extracted': sum(whole(extracted).values()),
                        'ours': sum(whole(ours).values()), 'theirs': sum(whole(theirs).values()),
                        'python': sum(whole(damaged_items).values())}
    with concurrent.futures.ThreadPoolExecutor(3) as pool:
        print(json.dumps(list(pool.map(one, manifest))))

if __name__ == '__main__':
    if sys.argv[1] == 'make':
        make(sys.argv[2], int(sys.argv[3]), sys.argv[4] == 'slow')
    else:
        check(sys.argv[2])
)PY";

// Runs the script with the system's python and returns what it printed. An empty array is the sole
// sign of failure, whether python did not start, ran out of time, crashed or ended with a code
// other than 0. That works because both modes print something when they succeed: "make" the number
// of cases, "check" a JSON array, which is "[]" even for no cases.
QByteArray RunPython(const QString& script, const QStringList& arguments)
{
    // A run that outlasts the wait below is ended here too: the destructor of QProcess kills a
    // process that is still running.
    QProcess process;
    process.start("/usr/bin/python3", QStringList{script} + arguments);
    // The order matters: exit status and exit code mean something only once the process has
    // finished, and the || stops at the first wait that fails. The limits are 10 seconds to start
    // and 20 minutes to finish. In "make" three workers run zip -FF, each run cut off after 10
    // seconds, so about 360 runs that hit that limit would use up the 20 minutes alone. Mind this
    // when adding bases or cuts.
    if (!process.waitForStarted(10000) || !process.waitForFinished(1200000) ||
        process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QByteArray();
    // Standard output alone is returned. A python traceback goes to standard error and is not
    // shown, so to learn why a step failed, keep the corpus folder and run corpus.py there by hand
    // with the same arguments.
    return process.readAllStandardOutput();
}

// Cases whose items the engine may leave out: a changed number of this disk in the end record
// makes the file the last volume of a set (no volume before it exists, so a spanned one), whose
// other volumes are asked for; refused here, the repair ends with native error 45 and writes
// nothing, while python, which does not read the disk numbers, reads every item. (A changed
// number of the directory's first disk is read past: the items all come back.)
bool Excepted(const QJsonObject& result)
{
    // The text is built by the script as "byte K of FIELD changed", so both "byte 0 of end+4
    // changed" and "byte 1 of end+4 changed" match. The leading " of " keeps out fields such as
    // "record@900+4", which end in the same digits. A change to the wording in the script has to
    // be made here as well. The slow run damages each header field of each of the 17 bases, so it
    // has 17 such files, one per base.
    return result["damage"].toString().endsWith(" of end+4 changed");
}

// Opens the damaged file at path + ".zip" as it is and extracts every item, each to a file of
// its own (two items of one name each to theirs); what passed its check is listed in
// path + ".extracted.json" (name and SHA-256) for the comparison with python's reading.
void WriteExtracted(const QString& path)
{
    // Declared before the reader, so it is destroyed after it: the folder is removed once the
    // reader is gone. Nothing extracted outlives this call except the hashes in the list.
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    TZipArchiver reader(nullptr);
    reader.SetFileName(path + ".zip");
    // The same word as PASSWORD in the script, which encrypts the zipcrypto and aes bases. It is
    // set for every base, since the script also sets the encryption bit in headers of items that
    // are not encrypted.
    reader.SetPassword("secret");
    reader.SetBaseDir(out.path());
    // The handlers stand in for a user. A password that does not fit skips the item, and a request
    // for another volume is cancelled, so damage that makes a file look like part of a set cannot
    // leave the test waiting for an answer.
    reader.OnPassword = [](TObject*, const QString&, QByteArray&, bool& skip) { skip = true; };
    reader.OnRequestFirstVolume = [](TObject*, QString&, bool& cancel) { cancel = true; };
    reader.OnRequestMiddleVolume = [](TObject*, int, QString&, bool& cancel) { cancel = true; };
    reader.OnRequestLastVolume = [](TObject*, QString&, bool& cancel) { cancel = true; };
    // One damaged item must not end the run: the failure is answered with "ignore", because the
    // items behind it are compared with python's reading too.
    reader.OnProcessFileFailure = [](TObject*, const QString&, TZFProcessOperation, int, int, const QString&,
                                     TZFAction& action) { action = fxaIgnore; };
    QStringList names;
    // Notes the item's name and gives it a file named by its position in the list. The name is
    // appended first, so size() - 1 is its own index: in the duplicates base same.txt, x.txt,
    // same.txt, taken in that order, become item0, item1 and item2, and the second same.txt does
    // not overwrite the first. A name changed by damage likewise never turns into a path.
    // Backslashes become slashes because the manifest holds names with slashes.
    reader.OnExtractFile = [&names](TObject*, QString& fileName, uint32_t&, const QByteArray&) {
        names << QString(fileName).replace(u'\\', u'/');
        fileName = QString("item%1").arg(names.size() - 1);
    };
    // Many damaged files cannot be opened at all, which is no failure of the test here. An
    // exception leaves the names gathered so far, so items extracted before it still count, and a
    // file that did not open yields an empty list.
    try {
        // Opened for reading only: python reads the same damaged file later, in the check, and has
        // to find it as the script wrote it.
        reader.OpenArchive(fmOpenRead | fmShareDenyNone);
        reader.ExtractFiles("*.*", 10431, QString());
    } catch (const Exception&) {
    }
    QJsonArray extracted;
    // The index ties the two halves together: names[k] is the name the archive gave, item k the
    // file that holds its bytes.
    for (int k = 0; k < names.size(); ++k) {
        QFile file(out.filePath(QString("item%1").arg(k)));
        // Directories are left out, as they are in the manifest. A name without a file is an item
        // that was announced but not kept. The file's presence is the sole test made here: if a
        // failed item left a file behind, it would be listed, and unless its bytes equal some
        // item's, the check would report it under extractedWrong.
        if (!names[k].endsWith(u'/') && QFileInfo(file).isFile() && file.open(QIODevice::ReadOnly))
            extracted.append(QJsonArray{names[k], QString::fromLatin1(
                                                      QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                                          .toHex())});
    }
    // Written for every case, with "[]" when nothing was extracted. The check opens this file
    // without testing that it exists, so a single missing one raises an exception in the script,
    // ends it with an error and loses the results of all cases.
    QFile list(path + ".extracted.json");
    // An ASSERT leaves this function, not its caller: RunCorpus goes on with the next case, and
    // the missing list shows up there as a results array of the wrong size.
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write(QJsonDocument(extracted).toJson(QJsonDocument::Compact));
}

// Drives one run in a fixed order. "make" writes the damaged files, zip -FF's repairs and the
// manifest; the loop over the manifest adds NAME.ours.zip and NAME.extracted.json for each case;
// "check" reads all of them back and reports; the last loop turns the reports into expectations
// and figures. The function returns void because the ASSERT macros need that. The seed fixes which
// cuts and bytes are drawn, separately for each base; archives built by the zip and 7z tools can
// still differ between runs, in their stored times or encryption for instance.
void RunCorpus(int seed, bool slow)
{
    // WIRELOOK_ZIP_CORPUS_KEEP names a folder that keeps the corpus and both repairs of each file.
    QTemporaryDir temporary;
    // A variable that is set but empty counts as not set, and the temporary folder is used.
    const QString kept = qEnvironmentVariable("WIRELOOK_ZIP_CORPUS_KEEP");
    // A temporary folder goes away with the function, a kept one stays. Case names carry the seed,
    // as in plain-1-000 and plain-2-000, so both tests can share a kept folder; corpus.py and
    // manifest.json are written anew by each run.
    const QDir folder(kept.isEmpty() ? temporary.path() : kept);
    ASSERT_TRUE(kept.isEmpty() ? temporary.isValid() : QDir().mkpath(kept));
    const QString script = folder.filePath("corpus.py");
    {
        // The inner block is there to close the file: its destructor flushes the buffer, and only
        // then may python read the script.
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Written up to the terminating zero, which is the end of the script: in a raw literal the
        // escapes such as \x05 or \0 stay as typed characters, and it is python that interprets
        // them.
        file.write(CorpusScript);
    }
    const QString corpus = folder.filePath("corpus");
    ASSERT_TRUE(QDir().mkpath(corpus));
    // The printed count is used only as a sign of success. This step also fails when the zip or 7z
    // command is not installed, because the script builds several bases with them and treats a
    // failed command as an error.
    ASSERT_FALSE(RunPython(script, {"make", corpus, QString::number(seed), slow ? "slow" : "fast"}).isEmpty());
    QFile manifestFile(corpus + "/manifest.json");
    ASSERT_TRUE(manifestFile.open(QIODevice::ReadOnly));
    const QJsonArray manifest = QJsonDocument::fromJson(manifestFile.readAll()).array();
    // Stops a manifest that could not be parsed, which would read as an empty array, from passing
    // as a run without failures.
    ASSERT_FALSE(manifest.isEmpty());
    // Number of files per outcome of the repair: -1 for a repair that ended without an exception,
    // 1000 for an exception that is no EZFException, otherwise the native error it carried. The
    // numbers are printed and not tested, since what counts is which items come back.
    std::map<int, int> errors;
    for (const QJsonValue& entry : manifest) {
        const QString name = entry.toObject()["case"].toString();
        // A new archiver for each case, so that no password answer, open file or directory of one
        // damaged archive carries over to the next.
        TZipArchiver repair(nullptr);
        repair.SetFileName(corpus + "/" + name + ".zip");
        repair.SetPassword("secret");
        repair.OnPassword = [](TObject*, const QString&, QByteArray&, bool& skip) { skip = true; };
        // As in WriteExtracted, requests for volumes are refused. This is what makes the files
        // named by Excepted end with an error rather than wait.
        repair.OnRequestFirstVolume = [](TObject*, QString&, bool& cancel) { cancel = true; };
        repair.OnRequestMiddleVolume = [](TObject*, int, QString&, bool& cancel) { cancel = true; };
        repair.OnRequestLastVolume = [](TObject*, QString&, bool& cancel) { cancel = true; };
        int native = -1;
        try {
            // The repair goes to a file of its own. The damaged file has to stay untouched, as it
            // is read twice more: by WriteExtracted below and by python in the check.
            repair.RepairArchive(corpus + "/" + name + ".ours.zip");
        } catch (const EZFException& error) {
            // An error is recorded and the run continues. If the repair wrote no file, the check
            // reads that as a repair with no items, so the case still fails wherever zip -FF or
            // python recovers something.
            native = error.NativeError();
        } catch (const Exception&) {
            native = 1000;
        }
        ++errors[native];
        // Called whether or not the repair succeeded, because the check needs a list for every
        // case in the manifest.
        WriteExtracted(corpus + "/" + name);
    }
    // A failed check returns no bytes, which parse to a null document and so to an empty array.
    // The size comparison below then stops the test, as the manifest is known not to be empty.
    const QJsonArray results = QJsonDocument::fromJson(RunPython(script, {"check", corpus})).array();
    ASSERT_EQ(results.size(), manifest.size());
    // These are sums of items over all files, except theirWrong and excepted, which count files.
    // An item counts as whole when its hash belongs to an original of the same name, and copies
    // count one by one: the two empty cfg/__init__.py of the "twice" base give 2, so a sound file
    // of that base gives 4.
    int ours = 0, theirs = 0, python = 0, theirWrong = 0, excepted = 0, extracted = 0;
    // Per base: damaged files, items python reads, the engine extracts as the file is, its
    // repair keeps whole.
    std::map<QString, std::array<int, 4>> bases;
    for (const QJsonValue& value : results) {
        const QJsonObject result = value.toObject();
        // Adds the case and its damage to the message of any expectation that fails in this round,
        // for example "plain-1-003: cut at 812".
        SCOPED_TRACE((result["case"].toString() + ": " + result["damage"].toString()).toStdString());
        ours += result["ours"].toInt();
        theirs += result["theirs"].toInt();
        // Not always python's zipfile: where that cannot open the file, as after a cut that took
        // the end record, the script falls back to 7z, and the aes base is read with 7z
        // throughout. If neither can open it, the case gives 0 and demands nothing of the engine.
        python += result["python"].toInt();
        extracted += result["extracted"].toInt();
        // A base met for the first time gets an array of zeros, since operator[] of the map
        // value-initializes it; the sums need no other start.
        std::array<int, 4>& figures = bases[result["base"].toString()];
        figures[0] += 1;
        figures[1] += result["python"].toInt();
        figures[2] += result["extracted"].toInt();
        figures[3] += result["ours"].toInt();
        // Compared by bytes alone, without the name, because a damaged header may rename an item.
        // This stands before the exception below and so holds for every file.
        EXPECT_TRUE(result["extractedWrong"].toArray().isEmpty()) << QJsonDocument(result).toJson().constData();
        // Where the end records place the data, one damaged byte in a local header or in a
        // record's time or offset of an archive with a prefix or an item written twice moves
        // no item away from its header: the file extracts as python reads it.
        if (result["extractChecked"].toBool()) {
            EXPECT_TRUE(result["extractMissingVsPython"].toArray().isEmpty())
                << QJsonDocument(result).toJson().constData();
        }
        // Counts the file once, however many such items it has. This is a figure about zip -FF for
        // comparison, so nothing is expected of it.
        theirWrong += result["theirWrong"].toArray().isEmpty() ? 0 : 1;
        // Here the name matters: bytes must be those of an original of that name. In the
        // duplicates base either content of same.txt will do. An item that fails its check when
        // read back is not wrong in this sense, only missing.
        EXPECT_TRUE(result["wrong"].toArray().isEmpty()) << QJsonDocument(result).toJson().constData();
        // Excuses missing items only. The expectations above have already been applied, so even an
        // excepted file must not yield wrong bytes.
        if (Excepted(result)) {
            ++excepted;
            continue;
        }
        // The script subtracts counts, not sets: if zip -FF brings back both copies of an item and
        // the engine one, the name is listed once here. The cases in which it empties this list
        // for the bzip2 and lzma bases are chosen in the script, not by Excepted.
        EXPECT_TRUE(result["missingVsTheirs"].toArray().isEmpty()) << QJsonDocument(result).toJson().constData();
        // A second lower bound, independent of zip -FF: it still applies when that tool recovered
        // nothing or was stopped by its time limit.
        EXPECT_TRUE(result["missingVsPython"].toArray().isEmpty()) << QJsonDocument(result).toJson().constData();
    }
    QString outcome;
    // The map is ordered by number, so successes come first. With 400 files repaired and one
    // refused with error 45 the text is " -1:400 45:1".
    for (const auto& [native, count] : errors)
        outcome += QString(" %1:%2").arg(native).arg(count);
    // Reached even when expectations failed, since EXPECT records a failure and goes on; an ASSERT
    // above ends the run without any figures. The cast gives %lld the type it needs, and the
    // temporary from toUtf8() lives until the call returns.
    std::printf("seed %d: %lld damaged files; items whole: engine %d, zip -FF %d, python from the damaged file %d, "
                "the engine extracting the damaged file %d; files where zip -FF shows other bytes as sound %d; "
                "excepted %d; repair errors (native:files)%s\n",
                seed, static_cast<long long>(results.size()), ours, theirs, python, extracted, theirWrong, excepted,
                outcome.toUtf8().constData());
    // One line per base in order of name. A drop in one of these figures can show a loss that the
    // expectations allow, such as fewer items extracted from files whose damage is not checked
    // above.
    for (const auto& [base, figures] : bases)
        std::printf("  %-16s %4d files; items python reads %4d, the engine extracts %4d, its repair keeps %4d\n",
                    base.toUtf8().constData(), figures[0], figures[1], figures[2], figures[3]);
}

} // namespace

// The fast run: 8 cuts and 10 drawn fields per base, besides the fixed cases. For the plain base
// that makes 8 + 10, one file with the encryption bit set, three false counts (0, 1 and 4 of 5)
// and three removals, 25 files in all.
TEST(ZipRepairCorpus, SeededDamage)
{
    RunCorpus(1, false);
}

// The slow run: 40 cuts and every header field. The plain base has 5 local headers of 11 fields, 5
// records of 17 and 8 fields in the end record, 148 together, so it gives 40 + 148 + 1 + 3 + 3 =
// 195 files.
TEST(ZipRepairCorpus, SlowSeededDamage)
{
    // The seed differs from that of the fast run, so the cuts and byte changes are drawn anew and
    // the case names of the two runs do not collide in a kept folder.
    RunCorpus(2, true);
}
