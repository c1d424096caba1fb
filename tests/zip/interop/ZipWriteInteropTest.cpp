// Archives the engine writes, checked by the real peers: Info-ZIP unzip, python's zipfile,
// 7-Zip and bsdtar each test or extract them, and every extracted content must equal its
// source by SHA-256. One helper, one line per case.
#include "platform/rtl/FileAttributes.h"
#include "zip/ZFExcept.h"
#include "zip/ZipArchiver.h"
#include "zip/ZipTestSupport.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <map>

namespace {

// The defaults describe a program that never started: -1 with no output. RunPeer also gives -1 for
// a crash, so a check for exit code 0 fails in both cases.
struct PeerRun {
    int ExitCode = -1;
    QByteArray Output;
};

// Starts the program, hands it the input, waits, and returns its exit code with all it printed. A
// program that is not up within 10 seconds gives the default PeerRun. The arguments go over as a
// list, not through a shell, so spaces in paths need no quoting; the tests that need a pipe run
// bash explicitly.
PeerRun RunPeer(const QString& program, const QStringList& arguments, const QByteArray& input = QByteArray())
{
    QProcess process;
    // Standard error is folded into the output, so failure messages show the peer's own complaint.
    // It also makes the content checks stricter: a warning printed while a file is extracted to
    // standard output changes the hash.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(10000))
        return {};
    if (!input.isEmpty())
        process.write(input);
    // The channel closes once the pending input has been written, which is the end of file that a
    // peer reading an archive from its standard input waits for. With no input it closes at once,
    // so a peer that asks a question gets end of file instead of waiting for an answer.
    process.closeWriteChannel();
    process.waitForFinished(120000);
    // A crashed process has no meaningful exit code of its own, so it is reported as -1.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAll()};
}

QString Sha(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Makes the missing parent folders first, so callers can write "a/b/c/deep.txt" straight away. It
// returns void because ASSERT_TRUE leaves by a plain return; that leaves only this helper, and the
// calling test goes on with the failure recorded.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A file that cannot be opened reads as empty, without a failure here. The caller's next check on
// the peer's answer has to notice it.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The bytes depend only on the arguments, so a test can call this again with the same size and
// seed to get the expected content instead of keeping it. Compressible data are letters drawn from
// a 44-character sentence, which deflate can shrink; the rest are raw bytes that it can hardly
// shrink, which keeps archive and volume sizes predictable.
QByteArray Pseudo(int size, uint32_t seed, bool compressible)
{
    QByteArray bytes(size, '\0');
    uint32_t x = seed;
    for (int i = 0; i < size; ++i) {
        // A linear congruential step that wraps at 32 bits. The low bits of such a sequence repeat
        // quickly, so the value is taken from bit 16 up. Seed 1 gives x = 1103527590 and x >> 16 =
        // 16838: as a raw byte that is 0xC6, and as a letter 16838 % 44 = 30, the space after
        // "over".
        x = x * 1103515245u + 12345u;
        // The sentence has 43 characters and a line break, so % 44 reaches each of them and stops
        // short of the terminating zero.
        bytes[i] = compressible ? char("the quick brown fox jumps over the lazy dog\n"[(x >> 16) % 44]) : char(x >> 16);
    }
    return bytes;
}

// BeginUpdate on a split set already written in this session.
int NativeErrorOf62(TZipArchiver& zip)
{
    // The call is expected to throw, and the caller compares the native error number it carries.
    // An exception of another type is not caught here and fails the test by itself.
    try {
        zip.BeginUpdate();
    } catch (const EZFException& error) {
        return error.NativeError();
    }
    // Reached only when BeginUpdate did not throw; -1 then differs from the expected number and
    // fails the caller's comparison.
    return -1;
}

// Each peer is one bit, so sets are joined with "|": Unzip | Python is 3 and AllPeers is 1 + 2 + 4
// + 8. Joining gives a plain int, which is why CheckPeers takes its set as int.
enum PeerSet { AllPeers = 15, Unzip = 1, Python = 2, SevenZip = 4, Bsdtar = 8 };

// Every peer tests the archive; unzip, python and bsdtar give back each file, which must
// equal the expected content. Folders are named with a trailing "/" and hold no content.
void CheckPeers(const QString& archive, const std::map<QString, QByteArray>& expected,
                const QByteArray& password = QByteArray(), int peers = AllPeers)
{
    // Adds the archive's path to each failure below, as many tests call this several times from a
    // loop.
    SCOPED_TRACE(archive.toStdString());
    if (peers & Unzip) {
        QStringList args{"-t"};
        if (!password.isEmpty())
            args << "-P" << QString::fromUtf8(password);
        const PeerRun run = RunPeer("unzip", args << archive);
        EXPECT_EQ(run.ExitCode, 0) << run.Output.constData();
        // unzip speaks of extra bytes when data stand in front of the ZIP data that the offsets do
        // not count. For an archive behind a stub this check therefore demands offsets counted
        // from the start of the file.
        EXPECT_FALSE(run.Output.contains("extra bytes")) << run.Output.constData();
        for (const auto& [name, content] : expected) {
            if (name.endsWith(u'/'))
                continue;
            QStringList extract{"-p"};
            if (!password.isEmpty())
                extract << "-P" << QString::fromUtf8(password);
            QString quoted = name;
            // unzip takes the name as a pattern in which "[" opens a set of characters. "[[]" is a
            // set holding just that bracket, so "a[1].txt" is asked for as "a[[]1].txt" and
            // matches itself.
            quoted.replace("[", "[[]");
            const PeerRun data = RunPeer("unzip", extract << archive << quoted);
            EXPECT_EQ(Sha(data.Output), Sha(content)) << "unzip " << name.toStdString();
        }
    }
    if (peers & Python) {
        // testzip() reads each member and returns None if their check sums hold. Names are printed
        // in hex, so a space or a non-ASCII letter can neither break the two-column lines nor
        // depend on the console's encoding. The password arrives in hex for the same reason: its
        // exact bytes reach setpassword.
        const QString script = QStringLiteral(
            "import sys, zipfile, hashlib\n"
            "z = zipfile.ZipFile(sys.argv[1])\n"
            "if len(sys.argv) > 2: z.setpassword(bytes.fromhex(sys.argv[2]))\n"
            "assert z.testzip() is None\n"
            "for i in z.infolist():\n"
            "    print(i.filename.encode('utf-8').hex(), hashlib.sha256(z.read(i)).hexdigest())\n");
        QStringList args{"-c", script, archive};
        if (!password.isEmpty())
            args << QString::fromLatin1(password.toHex());
        const PeerRun run = RunPeer("/usr/bin/python3", args);
        EXPECT_EQ(run.ExitCode, 0) << run.Output.constData();
        std::map<QString, QString> listed;
        for (const QByteArray& line : run.Output.split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            // The output ends in a line break, so the last piece is empty and has one part; it is
            // skipped, as is any other line that is not a pair.
            if (parts.size() == 2)
                listed[QString::fromUtf8(QByteArray::fromHex(parts[0]))] = QString::fromLatin1(parts[1]);
        }
        // The loop below looks only for expected names, so the count is what exposes an item too
        // many. Names that occur twice collapse into one map entry, so archives with repeated
        // names go to CheckItemsInOrder instead.
        EXPECT_EQ(listed.size(), expected.size());
        // A name python did not list gets an empty string from operator[], which cannot equal a
        // 64-digit hash, so a missing item fails here. Folders are present in python's listing
        // with no content and are compared with the hash of nothing.
        for (const auto& [name, content] : expected)
            EXPECT_EQ(listed[name], Sha(name.endsWith(u'/') ? QByteArray() : content)) << "python " << name.toStdString();
    }
    // 7-Zip only tests the archive here; its content is compared by the other peers in the set.
    // The password is joined to "-p" in one argument, the form its command line takes.
    if (peers & SevenZip) {
        QStringList args{"t"};
        if (!password.isEmpty())
            args << "-p" + QString::fromUtf8(password);
        const PeerRun run = RunPeer("7z", args << archive);
        EXPECT_EQ(run.ExitCode, 0) << run.Output.constData();
        EXPECT_TRUE(run.Output.contains("Everything is Ok")) << run.Output.constData();
    }
    // Each file is extracted alone to standard output, so a name that bsdtar cannot find in the
    // archive shows as a wrong hash for that file.
    if (peers & Bsdtar) {
        for (const auto& [name, content] : expected) {
            if (name.endsWith(u'/'))
                continue;
            QStringList args{"-xOf", archive};
            if (!password.isEmpty())
                args << "--passphrase" << QString::fromUtf8(password);
            const PeerRun data = RunPeer("bsdtar", args << name);
            EXPECT_EQ(Sha(data.Output), Sha(content)) << "bsdtar " << name.toStdString();
        }
    }
}

// unzip (unless left out: it reads no LZMA), 7-Zip and python test the archive, and python
// gives back its items in their order, each read by its own record (names may repeat), which
// must equal the expected contents.
void CheckItemsInOrder(const QString& archive, const std::vector<std::pair<QString, QByteArray>>& expected,
                       bool withUnzip = true)
{
    SCOPED_TRACE(archive.toStdString());
    if (withUnzip) {
        const PeerRun unzip = RunPeer("unzip", {"-t", archive});
        EXPECT_EQ(unzip.ExitCode, 0) << unzip.Output.constData();
    }
    const PeerRun sevenZip = RunPeer("7z", {"t", archive});
    EXPECT_TRUE(sevenZip.Output.contains("Everything is Ok")) << sevenZip.Output.constData();
    // z.open(i) is given the record, not its name: by name, python would find the last of several
    // equal names and read that one's data twice. The output is compared as a whole, so a warning
    // in it fails the comparison too.
    const PeerRun python = RunPeer("/usr/bin/python3", {"-c",
        "import sys, zipfile, hashlib\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "assert z.testzip() is None\n"
        "for i in z.infolist(): print(i.filename, hashlib.sha256(z.open(i).read()).hexdigest())\n",
        archive});
    EXPECT_EQ(python.ExitCode, 0) << python.Output.constData();
    // Builds the text python should print, one "name hash" line per item. Comparing complete texts
    // checks order, count, names and contents at once, which a map by name could not do for
    // repeated names.
    QByteArray listing;
    for (const auto& [name, content] : expected)
        listing += name.toUtf8() + ' ' + Sha(content).toLatin1() + '\n';
    EXPECT_EQ(python.Output, listing);
}

// Gives each test its own temporary folder, removed with the fixture. Source is where Write puts
// its files, and they stay there: a later Write with the mask "*" takes up those of an earlier one
// too. A test that needs another set of files therefore points Source elsewhere first, as
// RepairMatchesZipFF does.
class ZipWriteInterop : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Folder.isValid());
        // The closing slash is part of the value, because the tests join names to it directly.
        Source = Folder.path() + "/src/";
        QDir().mkpath(Source);
    }
    // Writes the files under the source folder and adds them to a new archive.
    QString Write(const std::map<QString, QByteArray>& files, const std::function<void(TZipArchiver&)>& setUp,
                  const QString& mask = "*", int searchAttr = 10431 & ~0x10)
    {
        // A name with a trailing "/" makes a folder only. Other names make their parent folders
        // through WriteFile, so a tree needs no folder entries to be laid out on disk.
        for (const auto& [name, content] : files)
            if (name.endsWith(u'/'))
                QDir().mkpath(Source + name);
            else
                WriteFile(Source + name, content);
        // The archive lies beside the source folder, not in it, so the mask "*" cannot pick up an
        // archive being written or one from an earlier call. The counter keeps the names apart:
        // out1.zip, out2.zip and so on.
        const QString archive = Folder.path() + QString("/out%1.zip").arg(++Count);
        TZipArchiver zip(nullptr);
        zip.SetFileName(archive);
        zip.SetBaseDir(Source);
        // Options are set before the archive is opened. Callers pass nullptr to leave the
        // defaults, which makes an empty std::function that must not be called.
        if (setUp)
            setUp(zip);
        zip.OpenArchive();
        zip.AddFiles(mask, searchAttr, QString());
        // The archive has to be closed before its path is handed out, since the peers open the
        // file themselves and need the finished directory at its end.
        zip.CloseArchive();
        return archive;
    }
    QTemporaryDir Folder;
    QString Source;
    int Count = 0;
};

TEST_F(ZipWriteInterop, TreesAtEveryModeAndStored)
{
    // "README" and "readme" differ only in case and both must survive. The three chunk files sit
    // on the edges of 512 KiB blocks: 524288 bytes, one byte more, and three blocks plus one byte
    // (1572865), where a tail could be lost or written twice.
    const std::map<QString, QByteArray> tree{
        {"README", "upper\n"},
        {"readme", "lower\n"},
        {"empty.txt", ""},
        {"a/b/c/deep.txt", Pseudo(70000, 1, true)},
        {"a/random.bin", Pseudo(200000, 2, false)},
        {"a/chunks1.txt", Pseudo(512 * 1024, 3, true)},
        {"a/chunks2.txt", Pseudo(512 * 1024 + 1, 4, true)},
        {"a/chunks3.txt", Pseudo(3 * 512 * 1024 + 1, 5, true)},
    };
    for (int mode : {0, 1, 6, 9})
        CheckPeers(Write(tree, [mode](TZipArchiver& zip) { zip.SetCompressionMode(mode); }), tree);
    // Only a/random.bin matches the mask, so this archive mixes an item that the mask covers with
    // seven that it does not.
    CheckPeers(Write(tree, [](TZipArchiver& zip) { zip.NoCompressionMasks()->Add("*.bin"); }), tree);
    // With 10431 whole, bit 0x10 is set and folders become items of their own; Write's default
    // clears that bit and gets files only. Python must then list 11 items, the 8 files and these 3
    // folders.
    auto withFolders = tree;
    withFolders["a/"] = {};
    withFolders["a/b/"] = {};
    withFolders["a/b/c/"] = {};
    CheckPeers(Write(tree, nullptr, "*", 10431), withFolders);
    // Zip64 records are forced on items far below any size that needs them, to see that the peers
    // accept them there as well.
    CheckPeers(Write(tree, [](TZipArchiver& zip) { zip.SetZip64Mode(zmAlways); }), tree);
}

TEST_F(ZipWriteInterop, TraditionalAndAesPasswords)
{
    // The sizes include 0 and 1 byte, where the encryption overhead is larger than the data, next
    // to a compressible and an incompressible file.
    const std::map<QString, QByteArray> files{
        {"text.txt", Pseudo(100000, 7, true)}, {"one.bin", "x"}, {"empty.bin", ""}, {"random.bin", Pseudo(5000, 8, false)}};
    CheckPeers(Write(files, [](TZipArchiver& zip) { zip.SetPassword("secret"); }), files, "secret");
    CheckPeers(Write(files, [](TZipArchiver& zip) { zip.SetPassword("secret"); zip.SetCompressionMode(0); }), files,
               "secret");
    // Non-ASCII password bytes (here the UTF-8 bytes of "pässwörd").
    const QByteArray nonAscii = QString::fromUtf8("pässwörd").toUtf8();
    // Python's script gets the password as hex and unzip as UTF-8 text on its command line, so
    // both end up with the same bytes that the archiver was given.
    CheckPeers(Write(files, [&](TZipArchiver& zip) { zip.SetPassword(nonAscii); }), files, nonAscii, Unzip | Python);
    // Three key lengths, each with modes 0 and 6, make six archives. unzip and zipfile read only
    // the traditional encryption, which leaves 7-Zip and bsdtar to judge AES.
    for (TZFCryptoAlgorithm method : {caAES_128, caAES_192, caAES_256})
        for (int mode : {0, 6})
            CheckPeers(Write(files,
                             [method, mode](TZipArchiver& zip) {
                                 zip.SetPassword("Secret");
                                 zip.SetEncryptionMethod(method);
                                 zip.SetCompressionMode(mode);
                             }),
                       files, "Secret", SevenZip | Bsdtar);
}

TEST_F(ZipWriteInterop, NamesAndComments)
{
    // "Ä±" goes in CP437 (8E F1), "Σ" (which ANSI lacks) in UTF-8.
    std::map<QString, QByteArray> files{{QString::fromUtf8("zażółć.txt"), "pl"},
                                        {QString::fromUtf8("Grüße.txt"), "de"},
                                        {QString::fromUtf8("Ä±.txt"), "tr"},
                                        {QString::fromUtf8("Σ.txt"), "el"}};
    const QString archive = Write(files, nullptr);
    // A 300-byte UTF-8 name (no file system takes it as one part).
    const QString longName = QString::fromUtf8("ż").repeated(150);
    {
        // "ż" takes two bytes in UTF-8, so 150 of them make 300, beyond the 255 bytes that common
        // file systems allow one name. The item therefore comes from a string and no source file
        // is needed. Adding it also rewrites the archive, so the four names already in it must
        // come through the update.
        TZipArchiver zip(nullptr);
        zip.SetFileName(archive);
        zip.OpenArchive();
        zip.AddFromString(longName, "long");
        zip.CloseArchive();
    }
    files[longName] = "long";
    CheckPeers(archive, files, QByteArray(), Python | SevenZip);
    // The flag word of each name: UTF-8 only where the OEM code page cannot hold it.
    const PeerRun flags = RunPeer("/usr/bin/python3", {"-c",
        "import sys, zipfile\nfor i in zipfile.ZipFile(sys.argv[1]).infolist(): print(i.flag_bits & 0x800, i.filename)",
        archive});
    // 0x800 in the flag word marks a name as UTF-8, and the script prints it masked: 2048 or 0,
    // then the name. A search for "0 Grüße.txt" cannot be satisfied by a flagged item, because its
    // line has "8 " before the name.
    EXPECT_TRUE(flags.Output.contains(QString::fromUtf8("2048 zażółć.txt").toUtf8())) << flags.Output.constData();
    EXPECT_TRUE(flags.Output.contains(QString::fromUtf8("0 Grüße.txt").toUtf8())) << flags.Output.constData();
    EXPECT_TRUE(flags.Output.contains(QString::fromUtf8("0 Ä±.txt").toUtf8())) << flags.Output.constData();
    EXPECT_TRUE(flags.Output.contains(QString::fromUtf8("2048 Σ.txt").toUtf8())) << flags.Output.constData();

    const QString euro = Write({{QString::fromUtf8("€.txt"), "eur"}}, nullptr);
    const PeerRun euroFlags = RunPeer("/usr/bin/python3", {"-c",
        "import sys, zipfile\nfor i in zipfile.ZipFile(sys.argv[1]).infolist(): print(i.flag_bits & 0x800, i.filename)",
        euro});
    // The euro sign is not in CP437, so this name needs the flag. The archive also holds the
    // earlier files left in the source folder, so only this one line is looked for.
    EXPECT_TRUE(euroFlags.Output.contains(QString::fromUtf8("2048 €.txt").toUtf8())) << euroFlags.Output.constData();

    // The comment's length is a 16-bit field in the end record, so 65535 is its largest value. The
    // passes reopen the same archive, and each must replace the comment of the pass before it
    // instead of adding to it.
    for (int length : {0, 1, 65535}) {
        const QByteArray comment(length, 'c');
        TZipArchiver zip(nullptr);
        zip.SetFileName(archive);
        zip.OpenArchive();
        zip.SetComment(comment);
        zip.ChangeFilesComment(QString::fromUtf8("Grüße.txt"), "item comment");
        zip.CloseArchive();
        const PeerRun z = RunPeer("unzip", {"-z", archive});
        EXPECT_EQ(z.ExitCode, 0);
        // The path and unzip's own words may contain the letter "c" as well, so the count can
        // exceed the length. The exact length is checked through python below.
        EXPECT_EQ(z.Output.count('c') >= length, true);
        const PeerRun py = RunPeer("/usr/bin/python3", {"-c",
            "import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1])\nprint(len(z.comment), [i.comment for i in z.infolist() if i.comment])",
            archive});
        // The list holds the comments that are not empty, so the expected text also shows that
        // exactly one item has a comment after each pass.
        EXPECT_TRUE(py.Output.startsWith(QByteArray::number(length) + " [b'item comment']")) << py.Output.constData();
    }
}

TEST_F(ZipWriteInterop, DeletingFromAPipedArchive)
{
    WriteFile(Source + "one.txt", Pseudo(3000, 9, true));
    WriteFile(Source + "two.txt", Pseudo(4000, 10, true));
    const QString archive = Folder.path() + "/piped.zip";
    // zip writes to a pipe with data descriptors (flag 8).
    RunPeer("bash", {"-c", QString("cd '%1' && zip -q - one.txt two.txt | cat > '%2'").arg(Source, archive)});
    TZipArchiver archiver(nullptr);
    archiver.SetFileName(archive);
    archiver.OpenArchive();
    // Checks that the archive really has the feature under test. Since zip cannot go back in a
    // pipe to fill in a local header, sizes and check sum follow the data. If a zip wrote the
    // items otherwise, the test would pass without covering that case.
    ASSERT_TRUE(archiver.DirManager()->CDir.GetItemPtr(0)->CentralDir.genPurposeFlag & 8);
    // Removing the first item moves the second one towards the start of the file, so its data must
    // be copied together with the descriptor that follows them.
    archiver.DeleteFiles("one.txt");
    archiver.CloseArchive();
    CheckPeers(archive, {{"two.txt", Pseudo(4000, 10, true)}}, QByteArray(), Unzip | Bsdtar | Python);
}

// Archives written to a pipe by Info-ZIP zip (an item read from its standard input) and by
// python (force_zip64) have a Zip64 block in the local header and 24-byte data descriptors,
// while the directory holds small sizes. Items copied past a deleted one keep those
// descriptors whole: a streaming reader still reads every item from a pipe.
TEST_F(ZipWriteInterop, CopiedZip64DescriptorsStillStream)
{
    WriteFile(Source + "a.txt", Pseudo(3000, 11, true));
    WriteFile(Source + "b.txt", Pseudo(5000, 12, false));
    const QByteArray piped = Pseudo(7000, 13, true);
    const QString zipped = Folder.path() + "/zipped.zip";
    const QString python = Folder.path() + "/python.zip";
    WriteFile(Source + "piped.txt", piped);
    // The first "-" sends the archive to standard output, and the second adds an item read from
    // standard input, which is stored under the name "-". The trailing cat makes the output a
    // pipe, so zip cannot seek back in it.
    RunPeer("bash", {"-c", QString("cd '%1' && cat piped.txt | zip -q - a.txt - b.txt | cat > '%2'").arg(Source, zipped)});
    // The Pipe class only offers write, so zipfile takes it for a stream it cannot seek in and
    // writes descriptors. The items get the same names and order as in the zip archive, which lets
    // the loop below treat both alike.
    RunPeer("/usr/bin/python3",
            {"-c",
             "import io, sys, zipfile\n"
             "class Pipe(io.RawIOBase):\n"
             "    def __init__(self): self.data = bytearray()\n"
             "    def writable(self): return True\n"
             "    def write(self, b): self.data += b; return len(b)\n"
             "p = Pipe()\n"
             "with zipfile.ZipFile(p, 'w', zipfile.ZIP_DEFLATED) as z:\n"
             "    for name, path in (('a.txt', 'a.txt'), ('-', 'piped.txt'), ('b.txt', 'b.txt')):\n"
             "        with z.open(name, 'w', force_zip64=True) as f: f.write(open(sys.argv[1] + '/' + path, 'rb').read())\n"
             "open(sys.argv[2], 'wb').write(p.data)\n",
             Source, python});
    for (const QString& archive : {zipped, python}) {
        SCOPED_TRACE(archive.toStdString());
        // A reader fed through a pipe cannot jump to the directory and has to follow local headers
        // and descriptors. The untouched archive must pass first; otherwise a failure after the
        // deletion would say nothing about the deletion.
        const PeerRun before = RunPeer("bsdtar", {"-xOf", "-"}, ReadFile(archive));
        ASSERT_EQ(before.ExitCode, 0) << before.Output.constData();
        TZipArchiver archiver(nullptr);
        archiver.SetFileName(archive);
        archiver.OpenArchive();
        ASSERT_EQ(archiver.DirManager()->CDir.Count(), 3);
        // The first item goes, so both that stay are moved, each with its descriptor.
        archiver.DeleteFiles("a.txt");
        archiver.CloseArchive();
        const PeerRun streamed = RunPeer("bsdtar", {"-xOf", "-"}, ReadFile(archive));
        EXPECT_EQ(streamed.ExitCode, 0) << streamed.Output.constData();
        // bsdtar writes the contents one after the other in file order: the 7000 bytes of "-" and
        // then the 5000 of b.txt. A descriptor cut short would throw the reader off at the item
        // behind it.
        EXPECT_EQ(Sha(streamed.Output), Sha(piped + Pseudo(5000, 12, false)));
        CheckPeers(archive, {{"-", piped}, {"b.txt", Pseudo(5000, 12, false)}}, QByteArray(), Python);
    }
}

TEST_F(ZipWriteInterop, RenameAndMerge)
{
    // The folder has an item of its own: renaming it moves everything below it.
    const QString archive = Write({{"a/data.txt", "data"}, {"a/b.txt", "b"}}, nullptr, "*", 10431);
    TZipArchiver zip(nullptr);
    zip.SetFileName(archive);
    zip.OpenArchive();
    // The item is called "a/", so the folder is found although the case differs and no slash is
    // given. Only the folder part of a path changes: "a/b.txt" becomes "b/b.txt".
    zip.RenameFile("A", "b");
    zip.CloseArchive();
    CheckPeers(archive, {{"b/", ""}, {"b/data.txt", "data"}, {"b/b.txt", "b"}});

    // A python archive, and one with a prefix in front, merged in.
    const QString python = Folder.path() + "/py.zip";
    RunPeer("/usr/bin/python3", {"-c",
        "import sys, zipfile\nwith zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z: z.writestr('py.txt', 'from python' * 100)",
        python});
    const QString prefixed = Folder.path() + "/prefixed.zip";
    {
        // Puts 1000 bytes in front of python's archive without touching it, so the offsets in its
        // directory are 1000 too small for the new file. A merge has to add that difference when
        // it looks for the items.
        QFile in(python);
        in.open(QIODevice::ReadOnly);
        WriteFile(prefixed, QByteArray(1000, '#') + in.readAll());
        // Rename the entry so that both merges add something.
    }
    // The archiver keeps its file name after CloseArchive and is opened again on the same archive,
    // which now has the renamed items.
    zip.OpenArchive();
    zip.MergeWith(python);
    zip.CloseArchive();
    CheckPeers(archive, {{"b/", ""},
                         {"b/data.txt", "data"},
                         {"b/b.txt", "b"},
                         {"py.txt", QByteArray("from python").repeated(100)}});
    const QString second = Folder.path() + "/second.zip";
    // The target already has an item of its own, so what is merged in must get new offsets behind
    // it as well as lose the prefix.
    TZipArchiver other(nullptr);
    other.SetFileName(second);
    other.OpenArchive();
    other.AddFromString("x.txt", "x");
    other.MergeWith(prefixed);
    other.CloseArchive();
    CheckPeers(second, {{"x.txt", "x"}, {"py.txt", QByteArray("from python").repeated(100)}});
}

// Archives of other programs updated by adding an item: Info-ZIP's "Grüße-ü.txt" in UTF-8
// without the flag, and "Σ.txt" and "α.txt" in CP437 from zip, 7-Zip and python. The items
// that stay keep their names as stored, so the peers find the directory and the local headers
// alike, and the engine reads the same names back.
TEST_F(ZipWriteInterop, AddingToPeerArchivesKeepsTheirNames)
{
    const QString fixtures = qEnvironmentVariable("WIRELOOK_ZIP_FIXTURES");
    if (fixtures.isEmpty())
        GTEST_SKIP() << "WIRELOOK_ZIP_FIXTURES is not set";
    for (const char* name : {"zip-r9.zip", "cp437-zip.zip", "cp437-7z.zip", "cp437-py.zip"}) {
        SCOPED_TRACE(name);
        const QString archive = Folder.path() + "/" + name;
        ASSERT_TRUE(QFile::copy(fixtures + "/" + name, archive));
        // The copy takes over the permissions of the fixture, which may be read-only, while the
        // test has to update the copy.
        QFile::setPermissions(archive, QFile::ReadOwner | QFile::WriteOwner);
        // Python's listing of the fixture, with each file's SHA-256.
        QFile manifestFile(fixtures + "/" + name + ".json");
        ASSERT_TRUE(manifestFile.open(QIODevice::ReadOnly));
        std::map<QString, QString> expected;
        // The manifest maps each name to its hash. An entry whose "sha256" is not text gives an
        // empty string, the same value that folders get when the archive is read back below.
        for (const QJsonValue& entry : QJsonDocument::fromJson(manifestFile.readAll()).object()["entries"].toArray())
            expected[entry["name"].toString()] = entry["sha256"].toString();
        {
            TZipArchiver zip(nullptr);
            zip.SetFileName(archive);
            zip.OpenArchive();
            zip.AddFromString("added.txt", "added");
            zip.CloseArchive();
        }
        expected["added.txt"] = Sha("added");

        const PeerRun unzip = RunPeer("unzip", {"-t", archive});
        EXPECT_EQ(unzip.ExitCode, 0) << unzip.Output.constData();
        // When the two headers of an item name it differently, unzip warns of a mismatch and may
        // still go on. The text is therefore checked in addition to the exit code.
        EXPECT_FALSE(unzip.Output.contains("mismatch")) << unzip.Output.constData();
        const PeerRun python = RunPeer("/usr/bin/python3",
                                       {"-c", "import sys, zipfile\nprint(zipfile.ZipFile(sys.argv[1]).testzip())", archive});
        EXPECT_EQ(python.ExitCode, 0) << python.Output.constData();
        EXPECT_EQ(python.Output.trimmed(), QByteArray("None")) << python.Output.constData();
        const PeerRun sevenZip = RunPeer("7z", {"t", archive});
        EXPECT_EQ(sevenZip.ExitCode, 0) << sevenZip.Output.constData();
        EXPECT_TRUE(sevenZip.Output.contains("Everything is Ok")) << sevenZip.Output.constData();

        // A second archiver reads the file afresh, so the names come from what was written and not
        // from the state of the one that wrote it.
        TZipArchiver zip(nullptr);
        zip.SetFileName(archive);
        zip.OpenArchive(fmOpenRead);
        std::map<QString, QString> read;
        for (int i = 0; i < zip.DirManager()->CDir.Count(); ++i) {
            const TDirItem* item = zip.DirManager()->CDir.GetItemPtr(i);
            TMemoryStream stream;
            if (!item->IsFolder())
                zip.ExtractToStream(item->Name, &stream);
            read[item->Name] = item->IsFolder()
                                   ? QString()
                                   : Sha(QByteArray(static_cast<const char*>(stream.Memory()), int(stream.Size())));
        }
        // Comparing whole maps catches a name that changed: it would be missing under the old
        // spelling and too many under the new one.
        EXPECT_EQ(read, expected);
    }
}

} // namespace

#include <sched.h>
#include <sys/mount.h>

namespace {

// A full disk for real: a small tmpfs mounted in a private mount namespace of this process.
TEST(ZipWriteSandbox, FullTmpfsAnsweredAbortLeavesTheArchive)
{
    // The temporary folder serves as the mount point. It must outlive the mount, so umount comes
    // last in the test, before the folder is removed.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray mountPoint = QFile::encodeName(folder.path());
    // The steps depend on their order. The process first gets its own mount namespace, then all
    // mounts in it are made private, and only then is the tmpfs mounted; without the second step
    // the mount could spread to the rest of the system. Each needs privileges, and a refusal skips
    // the test.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=256k") != 0)
        GTEST_SKIP() << "no private mount namespace here";
    const QString archive = folder.path() + "/full.zip";
    {
        // There is no CloseArchive here: the archiver finishes its work when it leaves this block,
        // before the file is read below. 100,000 equal letters deflate to very little, so the
        // archive takes only a small part of the 256 KiB.
        TZipArchiver zip(nullptr);
        zip.SetFileName(archive);
        zip.OpenArchive();
        zip.AddFromString("first.txt", QString(100000, u'x'));
    }
    QFile file(archive);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray original = file.readAll();
    file.close();

    // 400,000 bytes that do not deflate cannot fit in the 262,144 bytes of the mount, so the write
    // must run out of space. The generator is the one in Pseudo, started from 3.
    QByteArray random(400000, '\0');
    uint32_t x = 3;
    for (char& c : random)
        c = char((x = x * 1103515245u + 12345u) >> 16);
    std::vector<int> natives;
    {
        TZipArchiver zip(nullptr);
        zip.SetFileName(archive);
        zip.OpenArchive();
        // Records the native error of each failure and answers that the operation is to be
        // aborted. With the single entry expected below, this also checks that the question comes
        // once and is not repeated after the abort.
        zip.OnProcessFileFailure = [&](TObject*, const QString&, TZFProcessOperation, int native, int, const QString&,
                                       TZFAction& action) {
            natives.push_back(native);
            action = fxaAbort;
        };
        zip.AddFromBuffer("big.bin", random.constData(), int(random.size()));
        zip.CloseArchive();
    }
    EXPECT_EQ(natives, std::vector<int>{65});
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // After the abort the archive must be byte for byte what it was, not merely readable.
    EXPECT_EQ(Sha(file.readAll()), Sha(original));
    // An open file would keep the mount busy and make umount fail. The archiver above has already
    // gone out of scope for the same effect.
    file.close();
    umount(mountPoint.constData());
}

// Removable media that hold less than their free space promised: each volume of a spanned set
// ends where its medium ran full, and the set still reads back whole.
TEST(ZipWriteSandbox, SpannedSetOnMediaThatRunFull)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Only the drive folder is the small tmpfs. The sources and the shelf lie outside it and take
    // none of its space.
    const QString drive = folder.path() + "/drive";
    QDir().mkpath(drive);
    const QByteArray mountPoint = QFile::encodeName(drive);
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=96k") != 0)
        GTEST_SKIP() << "no private mount namespace here";
    const QString source = folder.path() + "/src/";
    std::map<QString, QByteArray> files;
    // Sizes run from 23,000 to 34,000 bytes, 342,000 together. Neither stored nor otherwise can
    // such data shrink much, so media of 98,304 bytes must run full: 342,000 needs at least four
    // of them.
    for (int i = 0; i < 12; ++i)
        files[QString("f%1.bin").arg(i, 2, 10, QChar('0'))] = Pseudo(23000 + i * 1000, uint32_t(40 + i), false);
    for (const auto& [name, content] : files)
        WriteFile(source + name, content);
    // The medium in the drive is moved to the shelf when another one is asked for.
    const QString archive = drive + "/backup.zip";
    const QString shelf = folder.path() + "/shelf";
    QDir().mkpath(shelf);
    int inserted = 0;
    // Changes the medium in the drive. The present volume goes to the shelf under its number, and
    // the wanted one comes back if the shelf has it. If not, the drive stays empty, which is a
    // blank medium. A request for the disk already inserted does nothing, so repeated requests are
    // harmless.
    auto insert = [&](int disk) {
        if (disk == inserted)
            return;
        const QString away = shelf + QString("/disk%1").arg(inserted);
        // Drive and shelf are different file systems, so the volume is copied and then removed.
        // copy() returns false when there is no source, as with "disk0" before the first volume,
        // and then nothing is removed.
        if (QFile::copy(archive, away))
            QFile::remove(archive);
        const QString kept = shelf + QString("/disk%1").arg(disk);
        if (QFile::copy(kept, archive))
            QFile::remove(kept);
        inserted = disk;
    };
    // The engine is told of 300,000 free bytes while the medium holds 98,304, so it learns of the
    // end only from a failing write. The setting is shared by the process and is reset after the
    // set is written, so that later tests see real values.
    SetFreeDiskSpaceOverride(300000);
    {
        TZipArchiver zip(nullptr);
        zip.SetFileName(archive);
        zip.SetBaseDir(source);
        zip.SetSpanningMode(smSpanning);
        zip.SetCompressionMode(0);
        zip.OnRequestBlankVolume = [&](TObject*, int number, QString&, bool&) { insert(number); };
        zip.OpenArchive(fmCreate);
        zip.BeginUpdate();
        zip.AddFiles("*", 10431 & ~0x10, QString());
        zip.EndUpdate();
    }
    SetFreeDiskSpaceOverride(std::nullopt);
    // Taken before reading back, because the handlers below change "inserted" with each medium
    // they put in. At this point it is the number of the last volume, which is still in the drive.
    const int disks = inserted;
    EXPECT_GE(disks, 4);
    // The last volume is left out because it lies in the drive and not on the shelf.
    for (int disk = 1; disk < disks; ++disk)
        EXPECT_LE(QFileInfo(shelf + QString("/disk%1").arg(disk)).size(), 96 * 1024) << disk;

    TZipArchiver back(nullptr);
    back.SetFileName(archive);
    // Each handler puts in the medium it is asked for: the first is 1, the last is the count noted
    // above, and a middle one is named by its number. Reading starts with the last volume in the
    // drive, as after writing.
    back.OnRequestFirstVolume = [&](TObject*, QString&, bool&) { insert(1); };
    back.OnRequestMiddleVolume = [&](TObject*, int number, QString&, bool&) { insert(number); };
    back.OnRequestLastVolume = [&](TObject*, QString&, bool&) { insert(disks); };
    back.OpenArchive(fmOpenRead);
    EXPECT_EQ(back.SpanningMode(), smSpanning);
    for (const auto& [name, content] : files) {
        TMemoryStream data;
        back.ExtractToStream(name, &data);
        EXPECT_EQ(Sha(QByteArray(static_cast<const char*>(data.Memory()), int(data.Size()))), Sha(content))
            << name.toStdString();
    }
    // The archiver is still in scope here, so it must let go of its file explicitly before the
    // unmount.
    back.CloseArchive();
    umount(mountPoint.constData());
}

} // namespace

namespace {

TEST_F(ZipWriteInterop, SelfExtractorsRunAndPassThePeers)
{
    // The stub unpacks the file it was started from ($0) into the folder given as $1. Its "exit 0"
    // ends the shell there; otherwise the shell would go on and try to run the ZIP data behind it
    // as commands.
    const QString stub = Folder.path() + "/stub.sh";
    WriteFile(stub, "#!/bin/sh\nunzip -qo \"$0\" -d \"$1\"\nexit 0\n");
    const std::map<QString, QByteArray> files{{"in/sfx.txt", Pseudo(30000, 11, true)}, {"top.bin", Pseudo(999, 12, false)}};
    // Stubbed from the start, and made afterwards from a plain archive.
    const QString direct = Write(files, [&](TZipArchiver& zip) { zip.SetSFXStub(stub); });
    const QString plain = Write(files, nullptr);
    const QString made = Folder.path() + "/made.sfx";
    TZipArchiver maker(nullptr);
    maker.SetFileName(plain);
    maker.SetSFXStub(stub);
    maker.MakeSFX(made);
    // Made onto the archive itself.
    const QString inPlace = Write(files, nullptr);
    // The archive is both source and target, so its data must be read before the new file takes
    // their place.
    TZipArchiver onItself(nullptr);
    onItself.SetFileName(inPlace);
    onItself.SetSFXStub(stub);
    onItself.MakeSFX(inPlace);
    // Made on a caller's stream, which takes the stub when the archive is created.
    const QString streamed = Folder.path() + "/streamed.sfx";
    {
        // The stream is declared outside the archiver's block: it has to outlive the archiver, and
        // its bytes are complete only after the archiver has finished at the end of that block.
        TMemoryStream stream;
        {
            TZipArchiver zip(nullptr);
            zip.SetBaseDir(Source);
            zip.SetSFXStub(stub);
            zip.OpenArchive(&stream, true);
            zip.AddFiles("*", 10431 & ~0x10, QString());
        }
        WriteFile(streamed, stream.Bytes());
    }
    for (const QString& sfx : {direct, made, streamed, inPlace}) {
        CheckPeers(sfx, files, QByteArray(), Unzip | Python | SevenZip);
        const QString out = Folder.path() + "/ran";
        // The folder is cleared before each run, so files unpacked by the previous self-extractor
        // cannot make this one pass.
        QDir(out).removeRecursively();
        const PeerRun ran = RunPeer("sh", {sfx, out});
        EXPECT_EQ(ran.ExitCode, 0) << ran.Output.constData();
        QFile extracted(out + "/in/sfx.txt");
        ASSERT_TRUE(extracted.open(QIODevice::ReadOnly));
        EXPECT_EQ(Sha(extracted.readAll()), Sha(files.at("in/sfx.txt")));
    }
    // "made" already has a stub in front, so a second one must be refused. Reaching ADD_FAILURE
    // means that no exception came.
    TZipArchiver again(nullptr);
    again.SetFileName(made);
    again.SetSFXStub(stub);
    try {
        again.MakeSFX(Folder.path() + "/twice.sfx");
        ADD_FAILURE() << "a stubbed archive took a second stub";
    } catch (const EZFException& error) {
        EXPECT_EQ(error.Message(), "Archive already has SFX stub - Native error: 00050");
    }
}

// Two items of one name each keep their own data through a rewrite and a repair: in an
// archive python wrote with a name twice, and after RenameFile gave an item the name of
// another.
TEST_F(ZipWriteInterop, TwoItemsOfOneNameKeepTheirOwnData)
{
    // 3,600 bytes here and 7,000 in the second item: the two differ in length and content, so data
    // read from the wrong item cannot pass.
    const QByteArray first = QByteArray("the first x\n").repeated(300);
    const QByteArray second = Pseudo(7000, 21, true);
    const QString python = Folder.path() + "/twice.zip";
    WriteFile(Folder.path() + "/second.txt", second);
    // python warns when a name is written twice but still does so; "-W ignore" silences the
    // warning. The leading a.txt is there to be deleted, which forces both items named "x" to
    // move.
    const PeerRun made = RunPeer("/usr/bin/python3", {"-W", "ignore", "-c",
        "import sys, zipfile\n"
        "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
        "    z.writestr('a.txt', 'a' * 500)\n"
        "    z.writestr('x', 'the first x\\n' * 300)\n"
        "    z.write(sys.argv[2], 'x')\n",
        python, Folder.path() + "/second.txt"});
    ASSERT_EQ(made.ExitCode, 0) << made.Output.constData();
    {
        TZipArchiver zip(nullptr);
        zip.SetFileName(python);
        zip.OpenArchive();
        zip.DeleteFiles("a.txt");
        zip.CloseArchive();
    }
    CheckItemsInOrder(python, {{"x", first}, {"x", second}});
    {
        TZipArchiver repair(nullptr);
        repair.SetFileName(python);
        // An empty target name repairs the archive in place, so the same path is checked again
        // afterwards.
        repair.RepairArchive(QString());
    }
    CheckItemsInOrder(python, {{"x", first}, {"x", second}});

    const QString renamed = Folder.path() + "/renamed.zip";
    TZipArchiver zip(nullptr);
    zip.SetFileName(renamed);
    zip.OpenArchive();
    // The three additions form one update that EndUpdate writes. The renaming and the deletion
    // that follow work on the written items.
    zip.BeginUpdate();
    zip.AddFromString("first.txt", "first");
    zip.AddFromString("a.txt", QString::fromLatin1(first));
    zip.AddFromString("b.txt", QString::fromLatin1(second));
    zip.EndUpdate();
    // A name that is already taken is accepted and leaves two items called "b.txt". Deleting
    // first.txt next moves both, so the copy must go by the record of each item and not look its
    // data up by name.
    zip.RenameFile("a.txt", "b.txt");
    zip.DeleteFiles("first.txt");
    zip.CloseArchive();
    CheckItemsInOrder(renamed, {{"b.txt", first}, {"b.txt", second}});

    // Each of two items of one name can be renamed: the first one the name finds.
    zip.OpenArchive();
    zip.RenameFile("b.txt", "a.txt");
    zip.CloseArchive();
    CheckItemsInOrder(renamed, {{"a.txt", first}, {"b.txt", second}});
    // The closed archiver is pointed at the other archive and used again.
    zip.SetFileName(python);
    zip.OpenArchive();
    zip.RenameFile("x", "y");
    zip.CloseArchive();
    CheckItemsInOrder(python, {{"y", first}, {"x", second}});
}

// Archives whose directory lists the items in another order than the file holds them (python
// writes its list as reordered): deleting or renaming keeps every other item whole.
TEST_F(ZipWriteInterop, DirectoryInAnotherOrderThanTheFile)
{
    const std::map<QString, QByteArray> files{
        {"a.txt", Pseudo(5000, 31, true)}, {"b.txt", Pseudo(3000, 32, false)}, {"c.txt", Pseudo(4000, 33, true)}};
    for (const auto& [name, content] : files)
        WriteFile(Source + name, content);
    // Order is the sequence of the directory written by python; the file itself holds a, b, c in
    // each case. Expected is in directory order too, because that is how CheckItemsInOrder lists
    // the items.
    struct Case {
        const char* Order;
        std::function<void(TZipArchiver&)> Change;
        std::vector<std::pair<QString, QByteArray>> Expected;
    };
    // With "b,a,c" the item changed is first in the file but second in the directory, so items
    // before and behind it in the list lie after it in the file. With "a,c,b" the deleted c is
    // last in the file although b follows it in the list. A renamed item keeps its place in the
    // list.
    const std::vector<Case> cases{
        {"b,a,c", [](TZipArchiver& z) { z.DeleteFiles("a.txt"); },
         {{"b.txt", files.at("b.txt")}, {"c.txt", files.at("c.txt")}}},
        {"b,a,c", [](TZipArchiver& z) { z.RenameFile("a.txt", "z.txt"); },
         {{"b.txt", files.at("b.txt")}, {"z.txt", files.at("a.txt")}, {"c.txt", files.at("c.txt")}}},
        {"a,c,b", [](TZipArchiver& z) { z.DeleteFiles("c.txt"); },
         {{"a.txt", files.at("a.txt")}, {"b.txt", files.at("b.txt")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Order);
        const QString archive = Folder.path() + QString("/order%1.zip").arg(++Count);
        // zipfile writes the directory from filelist when it closes, so changing the list first
        // reorders the records and leaves the data alone. b.txt is written without a method and is
        // therefore stored, between two deflated items.
        const PeerRun made = RunPeer("/usr/bin/python3", {"-c",
            "import sys, zipfile\n"
            "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
            "    z.write(sys.argv[2] + 'a.txt', 'a.txt', zipfile.ZIP_DEFLATED)\n"
            "    z.write(sys.argv[2] + 'b.txt', 'b.txt')\n"
            "    z.write(sys.argv[2] + 'c.txt', 'c.txt', zipfile.ZIP_DEFLATED)\n"
            "    z.filelist = [z.NameToInfo[n + '.txt'] for n in sys.argv[3].split(',')]\n",
            archive, Source, c.Order});
        ASSERT_EQ(made.ExitCode, 0) << made.Output.constData();
        TZipArchiver zip(nullptr);
        zip.SetFileName(archive);
        zip.OpenArchive();
        c.Change(zip);
        zip.CloseArchive();
        CheckItemsInOrder(archive, c.Expected);
    }
}

// An archive behind a 1,017-byte stub, made as "cat stub archive.zip", counts its offsets
// from the ZIP data; its folder item moves by the stub with the other items. Each change, and
// a merge of such an archive into another, gives an archive that every peer reads whole.
TEST_F(ZipWriteInterop, FolderItemOfAPrefixedArchive)
{
    const std::map<QString, QByteArray> files{
        {"a.txt", Pseudo(6000, 41, true)}, {"d/b.txt", Pseudo(2500, 42, false)}, {"c.txt", Pseudo(3500, 43, true)}};
    for (const auto& [name, content] : files)
        WriteFile(Source + name, content);
    const QString plain = Folder.path() + "/plain.zip";
    const PeerRun made = RunPeer("/usr/bin/python3", {"-c",
        "import sys, zipfile\n"
        "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
        "    z.write(sys.argv[2] + 'a.txt', 'a.txt')\n"
        "    z.mkdir('d')\n"
        "    z.write(sys.argv[2] + 'd/b.txt', 'd/b.txt')\n"
        "    z.write(sys.argv[2] + 'c.txt', 'c.txt')\n",
        plain, Source});
    ASSERT_EQ(made.ExitCode, 0) << made.Output.constData();
    const QByteArray stub = Pseudo(1017, 44, false);
    QFile plainFile(plain);
    ASSERT_TRUE(plainFile.open(QIODevice::ReadOnly));
    // The two parts are joined as they are, so the offsets in the directory are 1,017 too small
    // for the combined file.
    const QByteArray prefixed = stub + plainFile.readAll();
    const QString other = Folder.path() + "/other.zip";
    WriteFile(other, prefixed);

    std::map<QString, QByteArray> all = files;
    all["d/"] = QByteArray();
    // Gives the contents expected after a change: all items, less the removed ones, plus the new
    // ones. merge() takes over only keys that are not there yet, so a name whose content changes
    // has to be removed first. Renaming "d" drops "d/" and "d/b.txt" and adds "e/" and "e/b.txt".
    const auto with = [&](std::map<QString, QByteArray> changes, const QStringList& removed) {
        auto contents = all;
        for (const QString& name : removed)
            contents.erase(name);
        contents.merge(changes);
        return contents;
    };
    struct Case {
        const char* What;
        std::function<void(TZipArchiver&)> Change;
        std::map<QString, QByteArray> Expected;
        bool Merged;
    };
    // A folder is addressed without its slash. Renaming it carries d/b.txt along, while deleting
    // it takes only the folder item and leaves d/b.txt in place.
    const std::vector<Case> cases{
        {"add", [](TZipArchiver& z) { z.AddFromString("n.txt", "new"); }, with({{"n.txt", "new"}}, {}), false},
        {"rename c.txt", [](TZipArchiver& z) { z.RenameFile("c.txt", "e.txt"); },
         with({{"e.txt", files.at("c.txt")}}, {"c.txt"}), false},
        {"rename d", [](TZipArchiver& z) { z.RenameFile("d", "e"); },
         with({{"e/", ""}, {"e/b.txt", files.at("d/b.txt")}}, {"d/", "d/b.txt"}), false},
        {"delete the folder item", [](TZipArchiver& z) { z.DeleteFiles("d"); }, with({}, {"d/"}), false},
        {"merged", [&](TZipArchiver& z) { z.MergeWith(other); }, with({{"x.txt", "x"}}, {}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const QString archive = Folder.path() + QString("/prefixed%1.zip").arg(++Count);
        TZipArchiver zip(nullptr);
        zip.SetFileName(archive);
        // For the merge the archive is new and the prefixed one is only the source; in the other
        // cases the prefixed file is itself the archive being changed.
        if (c.Merged) {
            zip.OpenArchive();
            zip.AddFromString("x.txt", "x");
        } else {
            WriteFile(archive, prefixed);
            zip.OpenArchive();
        }
        c.Change(zip);
        zip.CloseArchive();
        CheckPeers(archive, c.Expected, QByteArray(), Unzip | Python | SevenZip);
        QFile written(archive);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        // A changed archive must keep its 1,017 bytes in front exactly. The merged one has no stub
        // of its own, so there is nothing to compare.
        if (!c.Merged) {
            EXPECT_EQ(written.read(stub.size()), stub);
        }
    }
}

// A stub written before the ZIP data with offsets counted from the file's start: python raises
// the version needed in the directory record alone once an offset passes its Zip64 limit, and
// a later item of the same name has a Zip64 local header. The item first in the file is still
// recognised where it lies, so nothing moves by a prefix that is not there.
TEST_F(ZipWriteInterop, AbsoluteStubWithVersionsThatDifferBetweenTheHeaders)
{
    const QString archive = Folder.path() + "/absolute.zip";
    const QByteArray stub = Pseudo(832, 45, false);
    WriteFile(archive, stub);
    // Appending to a file that is not an archive makes python write the ZIP data behind it and
    // count offsets from the start of the file. With the limit lowered to 100, even the first item
    // at 832 passes it, and so does the second item's size of 2,700 bytes; no large file is
    // needed.
    const PeerRun made = RunPeer("/usr/bin/python3", {"-c",
        "import sys, zipfile\n"
        "zipfile.ZIP64_LIMIT = 100\n"
        "with zipfile.ZipFile(sys.argv[1], 'a', zipfile.ZIP_DEFLATED) as z:\n"
        "    z.writestr('f', b'1')\n"
        "    z.writestr('f', b'wirelook ' * 300)\n"
        "    z.writestr('g', b'bus scan ' * 50)\n",
        archive});
    ASSERT_EQ(made.ExitCode, 0) << made.Output.constData();
    {
        TZipArchiver zip(nullptr);
        zip.SetFileName(archive);
        zip.OpenArchive();
        zip.AddFromString("n.txt", "new");
        zip.CloseArchive();
    }
    const PeerRun read = RunPeer("/usr/bin/python3", {"-c",
        "import sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "print(' '.join('%s:%d' % (i.filename, len(z.read(i))) for i in z.infolist()))\n",
        archive});
    EXPECT_EQ(read.ExitCode, 0) << read.Output.constData();
    // 9 characters times 300 and times 50 give 2,700 and 450. Each item is read by its record, so
    // both items named "f" must lead to their own data after the update.
    EXPECT_EQ(read.Output.trimmed(), QByteArray("f:1 f:2700 g:450 n.txt:3"));
    QFile written(archive);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.read(stub.size()), stub);
}

// With UnicodeFilenames, a renamed item's local header carries the renamed name block too, so
// unzip finds the same name in both headers.
TEST_F(ZipWriteInterop, RenameKeepsTheUnicodeNameInTheLocalHeader)
{
    const QString renamed = QString::fromUtf8("ä-€.txt");
    const QString archive = Folder.path() + "/unicode.zip";
    TZipArchiver zip(nullptr);
    zip.SetFileName(archive);
    zip.SetUnicodeFilenames(true);
    zip.OpenArchive();
    zip.AddFromString("a.txt", "data of a");
    // The new name has a letter beyond ASCII and the euro sign, so it cannot pass through as plain
    // bytes the way "a.txt" does.
    zip.RenameFile("a.txt", renamed);
    zip.CloseArchive();
    const PeerRun unzip = RunPeer("unzip", {"-t", archive});
    EXPECT_EQ(unzip.ExitCode, 0) << unzip.Output.constData();
    EXPECT_FALSE(unzip.Output.contains("mismatch")) << unzip.Output.constData();
    CheckPeers(archive, {{renamed, "data of a"}}, QByteArray(), Python | SevenZip);
}

// A healthy archive whose items use methods the engine does not read (bzip2, LZMA) loses none
// of them to a repair in place: they go over as stored, and the peers read every item back.
TEST_F(ZipWriteInterop, RepairCarriesItemsOfMethodsItCannotRead)
{
    const QString archive = Folder.path() + "/methods.zip";
    const QByteArray text = Pseudo(20000, 22, true);
    WriteFile(Folder.path() + "/text.txt", text);
    const PeerRun made = RunPeer("/usr/bin/python3", {"-c",
        "import sys, zipfile\n"
        "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
        "    for name, method in (('d.txt', zipfile.ZIP_DEFLATED), ('b.txt', zipfile.ZIP_BZIP2),\n"
        "                         ('l.txt', zipfile.ZIP_LZMA)):\n"
        "        z.write(sys.argv[2], name, compress_type=method)\n",
        archive, Folder.path() + "/text.txt"});
    ASSERT_EQ(made.ExitCode, 0) << made.Output.constData();
    // Lists what is recorded of the items that are not deflated (method 8): sizes, check sum,
    // flags, date, extra field and attributes. The offset is left out, since a repair may place an
    // item elsewhere without changing it.
    const QString records = "import sys, zipfile\n"
                            "for i in zipfile.ZipFile(sys.argv[1]).infolist():\n"
                            "    if i.compress_type != 8: print(i.filename, i.compress_type, i.CRC, i.compress_size,\n"
                            "        i.file_size, i.flag_bits, i.date_time, i.extra.hex(), i.external_attr)\n";
    const PeerRun before = RunPeer("/usr/bin/python3", {"-c", records, archive});
    // 14 is the method number of LZMA. The check makes sure that the archive has such an item
    // before the comparison relies on it.
    ASSERT_TRUE(before.Output.contains("l.txt 14")) << before.Output.constData();
    TZipArchiver repair(nullptr);
    repair.SetFileName(archive);
    repair.RepairArchive(QString());
    const PeerRun after = RunPeer("/usr/bin/python3", {"-c", records, archive});
    EXPECT_EQ(after.Output, before.Output);
    // All three items hold the same text under different methods, so one expected content serves
    // for each.
    CheckItemsInOrder(archive, {{"d.txt", text}, {"b.txt", text}, {"l.txt", text}}, false);
}

// Local headers that disagree with their records about data the engine cannot check (a BZip2
// item's check sum, an LZMA item's method) or only about the encryption bit of a deflated item:
// every item python reads from the damaged file, it reads from the repaired one, each damage
// alone and all at once.
TEST_F(ZipWriteInterop, RepairKeepsWhatPythonReadsWhereALocalHeaderIsDamaged)
{
    // A local header has 30 fixed bytes before the name, so the first occurrence of the name less
    // 30 is the header's start; the directory comes later in the file. A damage is
    // "name:offset:mask", and the mask is applied by exclusive or, so it is sure to change the
    // byte.
    const QString write = "import sys, zipfile\n"
                          "text = b''.join(b'line %d of the text\\n' % i for i in range(900))\n"
                          "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                          "    for name, method in (('d.txt', zipfile.ZIP_DEFLATED), ('b.txt', zipfile.ZIP_BZIP2),\n"
                          "                         ('l.txt', zipfile.ZIP_LZMA)):\n"
                          "        info = zipfile.ZipInfo(name, (2024, 5, 6, 7, 8, 10))\n"
                          "        z.writestr(info, text, compress_type=method)\n"
                          "b = bytearray(open(sys.argv[1], 'rb').read())\n"
                          "def local(name): return b.index(name.encode()) - 30\n"
                          "for damage in sys.argv[2].split(','):\n"
                          "    name, field, mask = damage.split(':')\n"
                          "    b[local(name) + int(field)] ^= int(mask)\n"
                          "open(sys.argv[1], 'wb').write(b)\n";
    // Each item python reads whole: name and digest, one line each.
    const QString read = "import sys, zipfile, hashlib\n"
                         "z = zipfile.ZipFile(sys.argv[1])\n"
                         "for i in z.infolist():\n"
                         "    try: print(i.filename, hashlib.sha256(z.read(i)).hexdigest())\n"
                         "    except Exception: pass\n";
    // Offset 6 is the flag word, where bit 1 means encrypted; 14 is the check sum; 8 is the
    // method. For l.txt the mask turns 14 (LZMA) into 12, the number of BZip2, so the header names
    // a method that exists but is not the item's.
    const QString damages[] = {"d.txt:6:1", "b.txt:14:64", "l.txt:8:2", "d.txt:6:1,b.txt:14:64,l.txt:8:2"};
    for (const QString& damage : damages) {
        SCOPED_TRACE(damage.toStdString());
        const QString archive = Folder.path() + "/damaged.zip";
        const QString repaired = Folder.path() + "/repaired.zip";
        // One pair of paths serves all four cases. The damaged file is written anew by the script,
        // while a repaired file left from the previous case has to go.
        QFile::remove(repaired);
        const PeerRun made = RunPeer("/usr/bin/python3", {"-c", write, archive, damage});
        ASSERT_EQ(made.ExitCode, 0) << made.Output.constData();
        const PeerRun before = RunPeer("/usr/bin/python3", {"-c", read, archive});
        // python goes by the directory for these fields, so it still reads three items. If it read
        // fewer, the comparison after the repair would demand less than intended.
        ASSERT_EQ(before.Output.count('\n'), 3) << before.Output.constData();
        TZipArchiver repair(nullptr);
        repair.SetFileName(archive);
        // The flipped bit makes a plain item look encrypted, which can lead to a request for a
        // password. The answer gives none and asks to skip.
        repair.OnPassword = [](TObject*, const QString&, QByteArray&, bool& skip) { skip = true; };
        EXPECT_EQ(NativeErrorOf([&] { repair.RepairArchive(repaired); }), -1);
        EXPECT_EQ(RunPeer("/usr/bin/python3", {"-c", read, repaired}).Output, before.Output);
    }
}

// Repair recovers what zip -FF recovers from the same damaged file, item for item (name, CRC,
// size and content as python reads them back), and keeps the archive comment as it does.
TEST_F(ZipWriteInterop, RepairRecoversWhatZipFFRecovers)
{
    // Each script writes a damaged archive to sys.argv[1].
    const QString common = "import sys, io, struct, zipfile\n"
                           "def data(n, seed):\n"
                           "    out = bytearray(); x = seed\n"
                           "    for i in range(n):\n"
                           "        x = (x * 1103515245 + 12345) & 0xffffffff\n"
                           "        out.append(b'the quick brown fox jumps over the lazy dog\\n'[(x >> 16) % 44])\n"
                           "    return bytes(out)\n"
                           "class Pipe:\n"
                           "    def __init__(self): self.b = bytearray()\n"
                           "    def write(self, d): self.b += d; return len(d)\n"
                           "    def flush(self): pass\n"
                           "def cut(b): return b[:b.index(b'PK\\x01\\x02')]\n"
                           "def record(b, name):\n"
                           "    i = b.index(b'PK\\x01\\x02')\n"
                           "    while b[i + 46:i + 46 + len(name)] != name: i = b.index(b'PK\\x01\\x02', i + 4)\n"
                           "    return i\n"
                           "def healthy():\n"
                           "    f = io.BytesIO()\n"
                           "    with zipfile.ZipFile(f, 'w') as z:\n"
                           "        z.writestr('a.txt', data(3000, 1), zipfile.ZIP_DEFLATED)\n"
                           "        z.writestr('b.bz', data(4000, 2), zipfile.ZIP_BZIP2)\n"
                           "        z.writestr('c.txt', data(2000, 3), zipfile.ZIP_STORED)\n"
                           "        z.comment = b'the comment'\n"
                           "    return bytearray(f.getvalue())\n"
                           "def damaged(name, field, value):\n"
                           "    b = healthy(); r = record(b, name); b[r + field:r + field + 4] = struct.pack('<I', value)\n"
                           "    return b\n";
    // Script is the middle part of a python program: it follows the shared functions and has to
    // leave the damaged archive in "out", which the appended last line writes to the file.
    struct Case {
        const char* Title;
        const char* Script;
    };
    // The record fields are given by offset: 20 is the compressed size, 24 the uncompressed size
    // and 42 the local header's position. In the second record case a.txt has 3,000 bytes but
    // claims 77. The nested archive is cut at the record of outer.txt, because the first directory
    // signature in that file belongs to inner.zip.
    const Case cases[] = {
        {"Zip64 local headers, directory lost",
         "f = io.BytesIO()\n"
         "with zipfile.ZipFile(f, 'w', zipfile.ZIP_DEFLATED) as z:\n"
         "    for i in range(4):\n"
         "        with z.open('f%d.txt' % i, 'w', force_zip64=True) as e: e.write(data(3000 + i, i))\n"
         "out = cut(f.getvalue())\n"},
        {"Zip64 data descriptors, directory lost",
         "p = Pipe()\n"
         "with zipfile.ZipFile(p, 'w', zipfile.ZIP_DEFLATED) as z:\n"
         "    for i in range(3):\n"
         "        with z.open('s%d.txt' % i, 'w', force_zip64=True) as e: e.write(data(2000 + i, i))\n"
         "    z.writestr('stored.txt', data(500, 9), zipfile.ZIP_STORED)\n"
         "out = cut(bytes(p.b))\n"},
        {"data descriptors, directory lost",
         "p = Pipe()\n"
         "with zipfile.ZipFile(p, 'w', zipfile.ZIP_DEFLATED) as z:\n"
         "    for i in range(3): z.writestr('d%d.txt' % i, data(2500 + i, i))\n"
         "out = cut(bytes(p.b))\n"},
        {"the uncompressed size of a record", "out = damaged(b'a.txt', 24, 77)\n"},
        {"a bzip2 item's compressed size", "out = damaged(b'b.bz', 20, 999999)\n"},
        {"the local header offset of a record", "out = damaged(b'c.txt', 42, 12345)\n"},
        {"a stored archive inside one that lost its directory",
         "inner = io.BytesIO()\n"
         "with zipfile.ZipFile(inner, 'w') as z:\n"
         "    z.writestr('in1.txt', 'inner one' * 10); z.writestr('in2.txt', 'inner two' * 10)\n"
         "f = io.BytesIO()\n"
         "with zipfile.ZipFile(f, 'w') as z:\n"
         "    z.writestr('outer.txt', data(2000, 5), zipfile.ZIP_DEFLATED)\n"
         "    z.writestr('inner.zip', inner.getvalue(), zipfile.ZIP_STORED)\n"
         "    z.writestr('last.txt', data(1000, 6), zipfile.ZIP_DEFLATED)\n"
         "out = f.getvalue()[:record(f.getvalue(), b'outer.txt')]\n"},
    };
    // Listed by unzip (python refuses the Zip64 extra field zip -FF writes): the comment, then
    // each item's name, size and content hash.
    const auto listing = [](const QString& archive) {
        // "-zq" prints the archive comment and "-Z1" the bare names, one per line. Each item is
        // then extracted by itself, so the listing shows what can really be read back and not only
        // what the directory says.
        QByteArray text = RunPeer("unzip", {"-zq", archive}).Output + '\n';
        for (const QByteArray& name : RunPeer("unzip", {"-Z1", archive}).Output.split('\n')) {
            if (name.isEmpty())
                continue;
            const QByteArray data = RunPeer("unzip", {"-p", archive, QString::fromUtf8(name)}).Output;
            text += name + ' ' + QByteArray::number(data.size()) + ' ' + Sha(data).toLatin1() + '\n';
        }
        return text;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Title);
        const QString broken = Folder.path() + "/broken.zip";
        const QString theirs = Folder.path() + "/theirs.zip";
        const QString ours = Folder.path() + "/ours.zip";
        // Files of the previous case are removed first; a leftover result would otherwise hide
        // that a program wrote none this time.
        for (const QString& path : {broken, theirs, ours})
            QFile::remove(path);
        const PeerRun made = RunPeer("/usr/bin/python3",
                                     {"-c", common + c.Script + "open(sys.argv[1], 'wb').write(bytes(out))\n", broken});
        ASSERT_EQ(made.ExitCode, 0) << made.Output.constData();
        // zip -FF asks questions while it works, and "yes" answers them. Success is judged by the
        // file it leaves.
        const PeerRun salvaged = RunPeer("bash", {"-c", QString("yes | zip -FF '%1' --out '%2'").arg(broken, theirs)});
        ASSERT_TRUE(QFile::exists(theirs)) << salvaged.Output.constData();
        TZipArchiver repair(nullptr);
        repair.SetFileName(broken);
        EXPECT_EQ(NativeErrorOf([&] { repair.RepairArchive(ours); }), -1);
        const QByteArray peer = listing(theirs);
        // Two listings without items would agree as well. More than three lines show that zip -FF
        // did recover something to compare with.
        EXPECT_GT(peer.count('\n'), 3) << peer.constData();
        EXPECT_EQ(listing(ours), peer);
        const PeerRun tested = RunPeer("/usr/bin/python3",
                                       {"-c", "import sys, zipfile\nassert zipfile.ZipFile(sys.argv[1]).testzip() is None", ours});
        EXPECT_EQ(tested.ExitCode, 0) << tested.Output.constData();
    }
}

TEST_F(ZipWriteInterop, RepairMatchesZipFF)
{
    const std::map<QString, QByteArray> files{
        {"r/one.txt", Pseudo(40000, 13, true)}, {"r/two.bin", Pseudo(3000, 14, false)}, {"three.txt", "3"}};
    const QString archive = Write(files, nullptr);
    TZipArchiver sound(nullptr);
    sound.SetFileName(archive);
    EXPECT_TRUE(sound.IsValidArchiveFile());
    const QString noise = Folder.path() + "/noise.zip";
    WriteFile(noise, Pseudo(5000, 15, false));
    TZipArchiver random(nullptr);
    random.SetFileName(noise);
    EXPECT_FALSE(random.IsValidArchiveFile());

    // Cut before its directory.
    QByteArray bytes;
    {
        QFile file(archive);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        bytes = file.readAll();
    }
    // The first directory signature marks the end of the items. Cutting there removes the
    // directory and the end record but leaves every local header and its data.
    const int directory = int(bytes.indexOf(QByteArray("PK\x01\x02", 4)));
    ASSERT_GT(directory, 0);
    const QString broken = Folder.path() + "/broken.zip";
    WriteFile(broken, bytes.left(directory));
    const QString fixed = Folder.path() + "/fixed.zip";
    const QString theirs = Folder.path() + "/theirs.zip";
    RunPeer("bash", {"-c", QString("yes | zip -FF '%1' --out '%2'").arg(broken, theirs)});
    TZipArchiver repair(nullptr);
    repair.SetFileName(broken);
    repair.RepairArchive(fixed);
    CheckPeers(fixed, files);
    const QString list = "import sys, zipfile\nfor i in zipfile.ZipFile(sys.argv[1]).infolist(): print(i.filename, i.date_time, i.CRC)";
    // Name, date and check sum must match both what zip -FF recovers and the uncut archive. For
    // the engine they can come only from the local headers, since nothing else is left in the
    // broken file.
    const PeerRun ours = RunPeer("/usr/bin/python3", {"-c", list, fixed});
    const PeerRun peer = RunPeer("/usr/bin/python3", {"-c", list, theirs});
    const PeerRun original = RunPeer("/usr/bin/python3", {"-c", list, archive});
    EXPECT_EQ(ours.Output, peer.Output);
    EXPECT_EQ(ours.Output, original.Output);

    // Without a target the repaired file replaces the original.
    repair.RepairArchive(QString());
    CheckPeers(broken, files, QByteArray(), Unzip | Python);

    // A stored item with a changed byte fails its check; repaired, it keeps its own check sum,
    // so a peer still flags it, and the sound item beside it reads back.
    const QByteArray text = Pseudo(5000, 16, true);
    // A new source folder, because the mask "*" would otherwise add the files of the first part as
    // well.
    Source = Folder.path() + "/damaged/";
    const QString damaged = Write({{"kept.txt", text}, {"other.txt", "other"}},
                                  [](TZipArchiver& zip) { zip.SetCompressionMode(0); });
    QByteArray stored;
    {
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        stored = file.readAll();
    }
    // With mode 0 the item's bytes stand in the archive as they are, so its text can be found
    // there. The change falls on byte 100 of the content and leaves the headers alone.
    const int at = int(stored.indexOf(text.left(64)));
    ASSERT_GT(at, 0);
    stored[at + 100] = char(stored[at + 100] ^ 0x20);
    WriteFile(damaged, stored);
    TZipArchiver salvage(nullptr);
    salvage.SetFileName(damaged);
    salvage.RepairArchive(QString());
    // Reading an item whose data do not match the recorded check sum raises BadZipFile. "sound"
    // would mean that the repair had computed a new sum over the changed data and hidden the
    // damage.
    const QString read = "import sys, zipfile\n"
                         "z = zipfile.ZipFile(sys.argv[1])\n"
                         "assert z.read('other.txt') == b'other'\n"
                         "try:\n"
                         "    z.read('kept.txt'); print('sound')\n"
                         "except zipfile.BadZipFile:\n"
                         "    print('flagged')\n";
    const PeerRun flagged = RunPeer("/usr/bin/python3", {"-c", read, damaged});
    EXPECT_EQ(flagged.ExitCode, 0) << flagged.Output.constData();
    EXPECT_EQ(flagged.Output, "flagged\n");
}

} // namespace

namespace {

TEST_F(ZipWriteInterop, SplitSetsWrittenAndRead)
{
    TZipArchiver options(nullptr);
    // A custom volume size below the minimum is raised to 65,536, so 1,000 reads back as that.
    options.SpanningOptions()->SetCustomVolumeSize(1000);
    EXPECT_EQ(options.SpanningOptions()->CustomVolumeSize(), 65536);

    // random.bin alone needs more than four volumes (4 × 65,536 = 262,144) and so runs across
    // their borders. The 40 small files, 500 to 1,943 bytes long, give many items that start
    // somewhere inside a volume.
    std::map<QString, QByteArray> files{{"random.bin", Pseudo(300000, 21, false)}};
    for (int i = 0; i < 40; ++i)
        files[QString("small/f%1.txt").arg(i)] = Pseudo(500 + i * 37, uint32_t(100 + i), true);
    for (bool advanced : {false, true}) {
        const QString folder = Folder.path() + (advanced ? "/advanced" : "/plain");
        QDir().mkpath(folder);
        const QString archive = folder + "/backup.zip";
        {
            TZipArchiver zip(nullptr);
            zip.SetFileName(archive);
            zip.SetBaseDir(Source);
            zip.SetSpanningMode(smSplitting);
            zip.SpanningOptions()->VolumeSize = vsCustom;
            zip.SpanningOptions()->SetCustomVolumeSize(65536);
            zip.SpanningOptions()->AdvancedNaming = advanced;
            zip.OpenArchive();
            for (const auto& [name, content] : files)
                WriteFile(Source + name, content);
            zip.BeginUpdate();
            zip.AddFiles("*", 10431 & ~0x10, QString());
            zip.EndUpdate();
            // Native error 62 is what a further update of the set must give while this archiver
            // still has it open.
            EXPECT_EQ(NativeErrorOf62(zip), 62);
            zip.CloseArchive();
        }
        // The last volume bears the archive's own name and is taken out of the list. What remains,
        // in name order, must be numbered from 1 without gaps: "backup.z01" or, with advanced
        // naming, "backup_001.zip".
        QStringList volumes = QDir(folder).entryList(QDir::Files, QDir::Name);
        ASSERT_TRUE(volumes.removeOne("backup.zip"));
        ASSERT_GE(volumes.size(), 5) << volumes.join(' ').toStdString();
        for (int i = 0; i < volumes.size(); ++i)
            EXPECT_EQ(volumes[i], advanced ? QString("backup_%1.zip").arg(i + 1, 3, 10, QChar('0'))
                                           : QString("backup.z%1").arg(i + 1, 2, 10, QChar('0')));
        for (const QString& volume : volumes + QStringList{"backup.zip"})
            EXPECT_LE(QFileInfo(folder + "/" + volume).size(), 65536) << volume.toStdString();
        // Only the .z01 names are ones that 7-Zip looks for next to backup.zip; the set with
        // advanced names is checked by the engine alone.
        if (!advanced) {
            const PeerRun run = RunPeer("7z", {"t", archive});
            EXPECT_TRUE(run.Output.contains("Everything is Ok")) << run.Output.constData();
        }
        // Read back by the engine: every item from its volume.
        TZipArchiver back(nullptr);
        back.SetFileName(archive);
        back.OpenArchive();
        // The mode was not set on this archiver, so it has to be recognised from the set itself.
        EXPECT_EQ(back.SpanningMode(), smSplitting);
        for (const auto& [name, content] : files) {
            TMemoryStream data;
            back.ExtractToStream(name, &data);
            EXPECT_EQ(Sha(QByteArray(static_cast<const char*>(data.Memory()), int(data.Size()))), Sha(content))
                << name.toStdString();
        }
    }

    // A spanned set on media with 100,000 bytes free, each disk a folder: its volumes in a
    // row as a split set are what 7-Zip reads.
    SetFreeDiskSpaceOverride(100000);
    const QString media = Folder.path() + "/media";
    int disks = 0;
    {
        TZipArchiver zip(nullptr);
        zip.SetFileName(media + "/backup.zip");
        zip.SetBaseDir(Source);
        zip.SetSpanningMode(smSpanning);
        // Sends each volume to a folder of its own by changing the name that is passed by
        // reference, and makes that folder. The last number asked for is the number of disks.
        zip.OnRequestBlankVolume = [&](TObject*, int number, QString& name, bool&) {
            name = media + QString("/disk%1/backup.zip").arg(number);
            QDir().mkpath(QFileInfo(name).absolutePath());
            disks = number;
        };
        zip.OpenArchive(fmCreate);
        zip.BeginUpdate();
        zip.AddFiles("*", 10431 & ~0x10, QString());
        zip.EndUpdate();
    }
    SetFreeDiskSpaceOverride(std::nullopt);
    ASSERT_GE(disks, 3);
    const QString joined = Folder.path() + "/joined";
    QDir().mkpath(joined);
    for (int disk = 1; disk <= disks; ++disk) {
        const QString volume = media + QString("/disk%1/backup.zip").arg(disk);
        EXPECT_LE(QFileInfo(volume).size(), 100000) << disk;
        // Volumes of a spanned set share one name. Side by side they need split names: disk 1
        // becomes backup.z01 and the last disk keeps backup.zip.
        QFile::copy(volume, joined + (disk < disks ? QString("/backup.z%1").arg(disk, 2, 10, QChar('0')) : "/backup.zip"));
    }
    const PeerRun spanned = RunPeer("7z", {"t", joined + "/backup.zip"});
    EXPECT_TRUE(spanned.Output.contains("Everything is Ok")) << spanned.Output.constData();
    const PeerRun random = RunPeer("7z", {"x", "-so", joined + "/backup.zip", "random.bin"});
    EXPECT_EQ(Sha(random.Output), Sha(files["random.bin"]));

    // Sets made by zip -s, with lower- and upper-case volume names.
    const QString zipSet = Folder.path() + "/zipset";
    QDir().mkpath(zipSet);
    RunPeer("bash", {"-c", QString("cd '%1' && zip -q -r -s 64k '%2/set.zip' random.bin small").arg(Source, zipSet)});
    // The lower-case pass comes first, because the renaming is permanent. It turns set.z01 into
    // set.Z01 and keeps "set" and the last volume as they are, so only the extension's case
    // differs.
    for (bool upper : {false, true}) {
        if (upper)
            for (const QString& volume : QDir(zipSet).entryList({"set.z*"}, QDir::Files))
                if (volume != "set.zip")
                    QFile::rename(zipSet + "/" + volume, zipSet + "/" + volume.toUpper().replace("SET", "set"));
        TZipArchiver back(nullptr);
        back.SetFileName(zipSet + "/set.zip");
        back.OpenArchive();
        TMemoryStream data;
        back.ExtractToStream("random.bin", &data);
        EXPECT_EQ(Sha(QByteArray(static_cast<const char*>(data.Memory()), int(data.Size()))), Sha(files["random.bin"]))
            << upper;
    }
}

} // namespace

namespace {

// A split set with a stub is a self-extractor: its first volume is "backup.exe", with the stub
// in front of the items. Given to 7-Zip under the names of a plain split set, its bytes test
// clean and give back each file.
TEST_F(ZipWriteInterop, SplitSelfExtractorReadsAsASplitSet)
{
    const QString stub = Folder.path() + "/stub.sh";
    WriteFile(stub, "#!/bin/sh\nexit 0\n");
    const std::map<QString, QByteArray> files{{"random.bin", Pseudo(200000, 31, false)}, {"note.txt", "note"}};
    for (const auto& [name, content] : files)
        WriteFile(Source + name, content);
    const QString folder = Folder.path() + "/sfxset";
    QDir().mkpath(folder);
    {
        TZipArchiver zip(nullptr);
        zip.SetFileName(folder + "/backup.zip");
        zip.SetBaseDir(Source);
        zip.SetSFXStub(stub);
        zip.SetSpanningMode(smSplitting);
        zip.SpanningOptions()->VolumeSize = vsCustom;
        zip.SpanningOptions()->SetCustomVolumeSize(65536);
        zip.OpenArchive();
        zip.AddFiles("*", 10431 & ~0x10, QString());
    }
    // In name order ".exe" comes before ".z02" and ".zip", so the first and last entries are the
    // first and last volumes.
    const QStringList volumes = QDir(folder).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(volumes.front(), "backup.exe");
    ASSERT_EQ(volumes.back(), "backup.zip");
    const QString joined = Folder.path() + "/sfxjoined";
    QDir().mkpath(joined);
    // The stub takes the place of backup.z01, so that one volume is renamed and the rest are
    // copied under their own names.
    for (const QString& volume : volumes)
        QFile::copy(folder + "/" + volume, joined + "/" + (volume == "backup.exe" ? QString("backup.z01") : volume));
    const PeerRun run = RunPeer("7z", {"t", joined + "/backup.zip"});
    EXPECT_TRUE(run.Output.contains("Everything is Ok")) << run.Output.constData();
    for (const auto& [name, content] : files) {
        const PeerRun data = RunPeer("7z", {"x", "-so", joined + "/backup.zip", name});
        EXPECT_EQ(Sha(data.Output), Sha(content)) << name.toStdString();
    }
}

// A stored, encrypted source just under 4 GiB grows past it by the 12-byte header: the local
// header must have reserved the Zip64 room (4 GiB written, so slow).
TEST_F(ZipWriteInterop, SlowZip64RoomForAnItemThatGrows)
{
    const QString huge = Source + "huge.bin";
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // resize() sets the length without writing data, so the source reads as zeros and costs
        // little space and time. 0xFFFFFFF8 is 4294967288, still below the 32-bit limit of
        // 4294967295.
        ASSERT_TRUE(file.resize(0xFFFFFFF8LL));
    }
    const QString archive = Folder.path() + "/huge.zip";
    {
        TZipArchiver zip(nullptr);
        zip.SetFileName(archive);
        zip.SetBaseDir(Source);
        zip.SetCompressionMode(0);
        zip.SetPassword("secret");
        zip.SetZip64Mode(zmAuto);
        zip.OpenArchive();
        zip.AddFiles("huge.bin", 10431 & ~0x10, QString());
    }
    QFile::remove(huge);
    const PeerRun unzip = RunPeer("unzip", {"-t", "-P", "secret", archive});
    EXPECT_EQ(unzip.ExitCode, 0) << unzip.Output.constData();
    const PeerRun sizes = RunPeer("/usr/bin/python3", {"-c",
        "import sys, zipfile\ni = zipfile.ZipFile(sys.argv[1]).infolist()[0]\nprint(i.file_size, i.compress_size)",
        archive});
    // The compressed size is the source plus the 12-byte header: 4294967288 + 12 = 4294967300,
    // five past the limit. Judged by the source size alone, the item would not need Zip64.
    EXPECT_EQ(sizes.Output.trimmed(), QByteArray("4294967288 4294967300"));
    const PeerRun seven = RunPeer("7z", {"t", "-psecret", archive});
    EXPECT_TRUE(seven.Output.contains("Everything is Ok")) << seven.Output.constData();
    QFile::remove(archive);
}

// Volume numbers of a set stop at 65,534: a spanned set that needs its 65,535th volume is
// refused with native error 46 and leaves nothing behind (4 GiB staged, so slow).
TEST_F(ZipWriteInterop, SlowSpannedSetOf65535VolumesIsRefused)
{
    const QString huge = Source + "huge.bin";
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // 0xFFFF0000 is 65,535 × 65,536, so the data alone fill 65,535 volumes before any header
        // is counted.
        ASSERT_TRUE(file.resize(0xFFFF0000LL));
    }
    const QString temp = Folder.path() + "/temp";
    QDir().mkpath(temp);
    // Far more free space than the set needs, so that the volume count and not the disk sets the
    // limit.
    SetFreeDiskSpaceOverride(int64_t(1) << 40);
    int lastAsked = 0;
    int native = -1;
    {
        TZipArchiver zip(nullptr);
        zip.SetFileName(Folder.path() + "/media/backup.zip");
        zip.SetBaseDir(Source);
        zip.SetTempDir(temp);
        zip.SetSpanningMode(smSpanning);
        zip.SetZip64Mode(zmAuto);
        zip.SetCompressionMode(0);
        zip.SpanningOptions()->VolumeSize = vsCustom;
        zip.SpanningOptions()->SetCustomVolumeSize(65536);
        // Notes how far the numbering got. The name is left alone and the count is checked after
        // the refusal.
        zip.OnRequestBlankVolume = [&](TObject*, int number, QString&, bool&) { lastAsked = number; };
        QDir().mkpath(Folder.path() + "/media");
        zip.OpenArchive(fmCreate);
        zip.BeginUpdate();
        zip.AddFiles("huge.bin", 10431 & ~0x10, QString());
        // The refusal comes from EndUpdate, where the update is carried out. The archive must then
        // be closed, which the check on Active() confirms, and the staging folder must be empty.
        try {
            zip.EndUpdate();
        } catch (const EZFException& error) {
            native = error.NativeError();
        }
        EXPECT_FALSE(zip.Active());
    }
    SetFreeDiskSpaceOverride(std::nullopt);
    QFile::remove(huge);
    EXPECT_EQ(native, 46);
    EXPECT_EQ(lastAsked, 65534);
    EXPECT_TRUE(QDir(temp).isEmpty());
}

TEST_F(ZipWriteInterop, SplitSetsWithZip64Records)
{
    // zmAlways keeps every local-header offset in the Zip64 field; 65,535 items need the Zip64
    // end records, which move to the last volume with the set's disk numbers.
    struct Case {
        const char* Name;
        bool Always;
        int Empties;
    };
    // random.bin fills at least three volumes of 65,536 bytes, so the set has several borders
    // whatever the second case adds.
    const std::map<QString, QByteArray> files{{"random.bin", Pseudo(200000, 5, false)},
                                              {"text.txt", Pseudo(30000, 6, true)}};
    // The second case has 65,535 empty items and the two files, 65,537 in all, which the 16-bit
    // count in the ordinary end record cannot hold. Mode zmAuto must therefore bring in the Zip64
    // end records by itself.
    for (const Case& c : {Case{"always", true, 0}, Case{"many", false, 65535}}) {
        const QString folder = Folder.path() + "/" + c.Name;
        QDir().mkpath(folder);
        const QString archive = folder + "/backup.zip";
        for (const auto& [name, content] : files)
            WriteFile(Source + name, content);
        {
            TZipArchiver zip(nullptr);
            zip.SetFileName(archive);
            zip.SetBaseDir(Source);
            zip.SetSpanningMode(smSplitting);
            zip.SetZip64Mode(c.Always ? zmAlways : zmAuto);
            zip.SpanningOptions()->VolumeSize = vsCustom;
            zip.SpanningOptions()->SetCustomVolumeSize(65536);
            zip.OpenArchive();
            zip.BeginUpdate();
            zip.AddFiles("*", 10431 & ~0x10, QString());
            // Items without data keep the case quick and small: each adds only its headers.
            for (int i = 0; i < c.Empties; ++i)
                zip.AddFromBuffer(QString("e%1").arg(i), nullptr, 0);
            zip.EndUpdate();
            zip.CloseArchive();
        }
        QStringList volumes = QDir(folder).entryList(QDir::Files, QDir::Name);
        ASSERT_TRUE(volumes.removeOne("backup.zip")) << c.Name;
        ASSERT_GE(volumes.size(), 3) << c.Name;
        for (const QString& volume : volumes + QStringList{"backup.zip"})
            EXPECT_LE(QFileInfo(folder + "/" + volume).size(), 65536) << volume.toStdString();
        QFile last(archive);
        ASSERT_TRUE(last.open(QIODevice::ReadOnly));
        const QByteArray tail = last.readAll();
        const auto u32 = [&](qsizetype at) { return qFromLittleEndian<uint32_t>(tail.constData() + at); };
        // The end record is 22 bytes long when the archive has no comment, so it is found by
        // counting back from the end of the last volume.
        const qsizetype end = tail.size() - 22;
        // Disk numbers start at 0, so the last volume's number equals the number of volumes before
        // it, which is what the list holds after backup.zip was taken out: 3 for a set of four.
        EXPECT_EQ(qFromLittleEndian<uint16_t>(tail.constData() + end + 4), volumes.size()) << c.Name;
        if (c.Empties) {
            // Locator: the disk of the Zip64 end record (this one), its offset, the disk count.
            const qsizetype locator = end - 20;
            ASSERT_EQ(tail.mid(locator, 4), QByteArray("PK\x06\x07", 4));
            EXPECT_EQ(u32(locator + 4), uint32_t(volumes.size()));
            // The Zip64 end record is 56 bytes and ends where the locator begins. Its offset
            // counts from the start of the last volume, not of the whole set.
            EXPECT_EQ(qFromLittleEndian<uint64_t>(tail.constData() + locator + 8), uint64_t(locator - 56));
            // This field is a count, not a number that starts at 0, hence the one more than in the
            // disk fields.
            EXPECT_EQ(u32(locator + 16), uint32_t(volumes.size() + 1));
            EXPECT_EQ(tail.mid(locator - 56, 4), QByteArray("PK\x06\x06", 4));
            EXPECT_EQ(u32(locator - 56 + 16), uint32_t(volumes.size()));
        }
        const PeerRun run = RunPeer("7z", {"t", archive});
        EXPECT_TRUE(run.Output.contains("Everything is Ok")) << c.Name << run.Output.constData();

        TZipArchiver back(nullptr);
        back.SetFileName(archive);
        back.OpenArchive();
        EXPECT_EQ(back.SpanningMode(), smSplitting);
        EXPECT_EQ(back.DirManager()->CDir.Count(), int(files.size()) + c.Empties);
        for (const auto& [name, content] : files) {
            TMemoryStream data;
            back.ExtractToStream(name, &data);
            EXPECT_EQ(Sha(QByteArray(static_cast<const char*>(data.Memory()), int(data.Size()))), Sha(content))
                << c.Name << name.toStdString();
        }
        if (c.Empties) {
            TMemoryStream data;
            // The last item added, which is found only if the directory was read to its end, past
            // the 16-bit count.
            back.ExtractToStream("e65534", &data);
            EXPECT_EQ(data.Size(), 0);
        }
    }
}

} // namespace
