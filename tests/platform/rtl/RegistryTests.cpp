// The file-backed registry: keys, typed values, computed keys, several processes and change
// notifications.
#include "platform/rtl/Registry.h"

#include "platform/rtl/AppPaths.h"
#include "platform/rtl/Classes.h"

#include "platform/rtl/RtlTestSupport.h"

#include <QProcess>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

// Exercises the file-backed registry through TRegistry, change subscriptions and waiters, and
// reads the store files directly where their text matters. The fixture points the configuration
// folder into a temporary one, so each test starts with an empty store. For sharing between
// processes, the program starts itself again to run a single disabled test that writes values into
// the same store. Changes made in this process have to be visible as soon as the call returns,
// while those from another process are waited for. Expected errors are compared by message, with a
// marker text standing for a call that did not throw.
template <typename Function>
QString ExceptionMessage(Function&& function)
{
    try {
        function();
    } catch (const Exception& error) {
        return error.Message();
    }
    return QStringLiteral("<no exception>");
}

// Every test gets a registry of its own.
class Registry : public ::testing::Test {
protected:
    Registry() : FConfig("WIRELOOK_CONFIG_DIR", FFolder.path().toUtf8() + "/config") {}

    QByteArray StoreText(HKEY root) const { return rtltest::ReadAll(RegistryStoreFileName(root)); }

    // Runs this test program as a second process that writes count integer values named
    // prefix0, prefix1 ... under HKCU\Software\Shared of this test's store.
    std::unique_ptr<QProcess> StartWriter(const QString& prefix, int count) const
    {
        // The process is still running when it is returned, which lets several writers overlap.
        // Callers need Finish before the pointer goes away, because destroying a QProcess kills
        // its process.
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The folder travels under its own name; the helper test copies it to WIRELOOK_CONFIG_DIR
        // before it touches the registry.
        environment.insert("WL_RTL_REGISTRY_FOLDER", FFolder.path() + "/config");
        environment.insert("WL_RTL_REGISTRY_PREFIX", prefix);
        environment.insert("WL_RTL_REGISTRY_COUNT", QString::number(count));
        process->setProcessEnvironment(environment);
        // The DISABLED_ prefix keeps the helper out of normal runs. The flag allows it and the
        // filter selects it alone, so the child does not run the whole suite again.
        process->start(ProgramFilePath(), {"--gtest_also_run_disabled_tests",
                                           "--gtest_filter=RegistryHelperProcess.DISABLED_WriteValues"});
        return process;
    }

    // ASSERT macros need a void function and return only from it. After a failure here the calling
    // test is marked as failed but goes on.
    static void Finish(QProcess& process)
    {
        ASSERT_TRUE(process.waitForFinished(60000));
        // The exit code is not zero when an assertion failed in the child, whose report is then
        // shown.
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardOutput().toStdString();
    }

    // Declared before FConfig because members are built in this order and FConfig takes its path
    // from the folder.
    QTemporaryDir FFolder;
    rtltest::TEnvironmentOverride FConfig;
};

// Collects change notifications from any thread.
class ChangeLog {
public:
    ChangeLog()
    {
        // Listening starts here, so keys opened before the log was made do not appear. The
        // callback may run on another thread, which is why it locks before adding to both lists.
        FSubscription = SubscribeRegistryChanges([this](HKEY root, const QString& path, unsigned kinds) {
            std::lock_guard<std::mutex> guard(FLock);
            FChanges.append(QStringLiteral("%1:%2").arg(root == HKEY_CURRENT_USER ? "HKCU" : "HKLM", path));
            FKinds.append(kinds);
        });
    }
    // Unsubscribing comes first, while the lock and the lists still exist for the callback.
    ~ChangeLog() { UnsubscribeRegistryChanges(FSubscription); }
    QStringList Changes()
    {
        std::lock_guard<std::mutex> guard(FLock);
        // Returns a copy made under the lock, so the caller can inspect it while more changes
        // arrive.
        return FChanges;
    }
    // What changed, one entry per change.
    QList<unsigned> Kinds()
    {
        std::lock_guard<std::mutex> guard(FLock);
        return FKinds;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> guard(FLock);
        // Both lists are emptied under one lock, because entry i in each describes the same
        // change.
        FChanges.clear();
        FKinds.clear();
    }

private:
    std::mutex FLock;
    QStringList FChanges;
    QList<unsigned> FKinds;
    TRegistrySubscription FSubscription;
};

}  // namespace

// The second process of the registry tests; runs only when started by them.
TEST(RegistryHelperProcess, DISABLED_WriteValues)
{
    const QByteArray folder = qgetenv("WL_RTL_REGISTRY_FOLDER");
    // Stops before anything is written when the test is started without its parent, so the normal
    // store is not used by mistake.
    ASSERT_FALSE(folder.isEmpty());
    // Has to come before the first registry call of this process.
    qputenv("WIRELOOK_CONFIG_DIR", folder);
    const QString prefix = qEnvironmentVariable("WL_RTL_REGISTRY_PREFIX");
    const int count = qEnvironmentVariableIntValue("WL_RTL_REGISTRY_COUNT");
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey("\\Software\\Shared", true));
    // Each value equals its index, so the parent can check it without further data. Writing one at
    // a time gives the processes many chances to interleave.
    for (int i = 0; i < count; ++i)
        registry.WriteInteger(prefix + QString::number(i), i);
}

TEST_F(Registry, KeysAreFoundWithoutCaseAndValuesKeepTheirTypes)
{
    {
        // The inner block ends this object, so the reads below go through a new one and depend on
        // what was stored.
        TRegistry registry;
        EXPECT_EQ(registry.RootKey(), HKEY_CURRENT_USER);
        ASSERT_TRUE(registry.OpenKey("Software\\ZEP_WIRELOOK", true));
        registry.WriteString("comport", "COM3");
        registry.WriteInteger("Width", 456);
        registry.WriteBool("maximized", true);
        registry.WriteExpandString("path", "%HOME%\\x");
        registry.WriteBinaryData("blob", QByteArray("\x00\x01\xFF", 3));
    }
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey("\\software\\zep_wirelook", false));
    EXPECT_EQ(registry.CurrentPath(), "Software\\ZEP_WIRELOOK") << "the stored spelling";
    EXPECT_EQ(registry.ReadString("COMPORT"), "COM3");
    EXPECT_EQ(registry.ReadInteger("width"), 456);
    EXPECT_TRUE(registry.ReadBool("Maximized"));
    // The text comes back with %HOME% as written; reading does not expand it.
    EXPECT_EQ(registry.ReadString("path"), "%HOME%\\x");
    // The length is given because the data begins with a zero byte, which would end a C string.
    EXPECT_EQ(registry.ReadBinaryData("blob"), QByteArray("\x00\x01\xFF", 3));
    char buffer[8];
    // The result is the number of bytes copied, 3 of the 8 available, and 0 for a missing value.
    EXPECT_EQ(registry.ReadBinaryData("blob", buffer, sizeof buffer), 3);
    EXPECT_EQ(registry.ReadBinaryData("missing", buffer, sizeof buffer), 0);

    // A Boolean has no type of its own and is reported as an integer.
    const std::pair<const char*, TRegDataType> types[] = {{"comport", rdString}, {"width", rdInteger},
                                                          {"maximized", rdInteger}, {"path", rdExpandString},
                                                          {"blob", rdBinary}, {"missing", rdUnknown}};
    for (const auto& [name, type] : types)
        EXPECT_EQ(registry.GetDataType(name), type) << name;
    // "COM3" has 4 characters plus the terminating zero, 5 units of 2 bytes each, which makes 10.
    EXPECT_EQ(registry.GetDataSize("comport"), 10) << "UTF-16 with its terminating zero";
    EXPECT_EQ(registry.GetDataSize("missing"), -1);

    // A missing value reads as an empty string, but the integer read below throws: 0 would look
    // like real data.
    EXPECT_EQ(registry.ReadString("missing"), "");
    EXPECT_EQ(ExceptionMessage([&] { registry.ReadString("Width"); }), "Invalid data type for 'Width'");
    EXPECT_EQ(ExceptionMessage([&] { registry.ReadInteger("comport"); }), "Invalid data type for 'comport'");
    EXPECT_EQ(ExceptionMessage([&] { registry.ReadInteger("missing"); }), "Invalid data type for 'missing'");
    EXPECT_THROW(registry.ReadBinaryData("comport"), ERegistryException);
    // The blob has 3 bytes, so a buffer of 2 raises an error instead of receiving a shortened
    // copy.
    EXPECT_THROW(registry.ReadBinaryData("blob", buffer, 2), ERegistryException) << "buffer too small";

    // A value changes its type when written again.
    registry.WriteInteger("comport", 4);
    EXPECT_EQ(registry.GetDataType("comport"), rdInteger);
}

TEST_F(Registry, TheStoreIsAReadableTextFile)
{
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey("Software\\ZEP_WIRELOOK", true));
    registry.WriteString("comport", "COM3");
    // 42 is 2a in hexadecimal, stored with eight digits as dword:0000002a.
    registry.WriteInteger("n", 42);
    registry.WriteBinaryData("b", QByteArray("\x01\xAB", 2));
    // An empty name stands for the default value of the key, which the file shows as @.
    registry.WriteString("", "default");
    // The key is still open, so the file must already hold each write without a close or flush.
    const QByteArray text = StoreText(HKEY_CURRENT_USER);
    EXPECT_TRUE(text.contains("[Software\\ZEP_WIRELOOK]\n\"comport\"=\"COM3\"\n\"n\"=dword:0000002a\n\"b\"=hex:01,ab\n@=\"default\"\n"))
        << text.toStdString();
    EXPECT_TRUE(RegistryStoreFileName(HKEY_CURRENT_USER).startsWith(ConfigFolder()));
    EXPECT_TRUE(StoreText(HKEY_LOCAL_MACHINE).isEmpty()) << "each root has its own file";
}

TEST_F(Registry, TextsWithSpecialCharactersRoundTrip)
{
    // The first text contains a backslash followed by u0041. It has to come back as those six
    // characters and not as the letter A.
    const QString texts[] = {
        "quote \" and backslash \\ and \\u0041",
        "line\r\nbreak\tand tab",
        QString::fromUtf8("zażółć 😀"),
        QString(QChar(1)) + QChar(0x7F) + QChar(0xD800),  // control characters, a lone surrogate
        "",
    };
    {
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey("Software\\Texts", true));
        int i = 0;
        for (const QString& text : texts) {
            // The names contain quotes and a line break too, so they need the same care as the
            // values.
            registry.WriteString("name \"" + QString::number(i) + "\"\n", text);
            ++i;
        }
    }
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKeyReadOnly("Software\\Texts"));
    int i = 0;
    for (const QString& text : texts) {
        EXPECT_EQ(registry.ReadString("name \"" + QString::number(i) + "\"\n"), text) << i;
        ++i;
    }
    TStringList names;
    registry.GetValueNames(names);
    // One name for each of the five texts; a line break that split an entry would show up in the
    // count.
    EXPECT_EQ(names.Count(), 5);
}

TEST_F(Registry, RelativeAndAbsoluteKeyPaths)
{
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey("Software", true));
    // Without a leading backslash the path continues from the open key, here Software.
    ASSERT_TRUE(registry.OpenKey("Wirelook\\Form1", true));
    EXPECT_EQ(registry.CurrentPath(), "Software\\Wirelook\\Form1");
    registry.WriteString("Left", "10");
    EXPECT_FALSE(registry.OpenKey("Missing", false));
    EXPECT_EQ(registry.CurrentPath(), "Software\\Wirelook\\Form1") << "a failed open keeps the open key";
    // A leading backslash starts at the root again, whatever key is open.
    ASSERT_TRUE(registry.OpenKey("\\Software\\Wirelook", false));
    EXPECT_EQ(registry.CurrentPath(), "Software\\Wirelook");
    EXPECT_TRUE(registry.KeyExists("form1"));
    // Neither case nor a trailing backslash affects the lookup.
    EXPECT_TRUE(registry.KeyExists("\\SOFTWARE\\WIRELOOK\\FORM1\\"));
    EXPECT_FALSE(registry.KeyExists("Form2"));
    EXPECT_TRUE(registry.HasSubKeys());
    registry.CloseKey();
    EXPECT_FALSE(registry.HasCurrentKey());
    // Left exists under Form1, but after CloseKey there is no key in which to look for it.
    EXPECT_FALSE(registry.ValueExists("Left"));
    EXPECT_EQ(ExceptionMessage([&] { registry.WriteString("x", "y"); }), "Failed to set data for 'x'");
    EXPECT_TRUE(registry.CreateKey("Software\\Created\\Deep"));
    EXPECT_FALSE(registry.HasCurrentKey()) << "CreateKey does not open the key";
    // Creating Software\Created\Deep also made the key in between.
    EXPECT_TRUE(registry.KeyExists("Software\\Created"));
}

TEST_F(Registry, ReadOnlyKeysAndAccess)
{
    {
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey("Software\\RO", true));
        registry.WriteString("v", "1");
    }
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKeyReadOnly("Software\\RO"));
    EXPECT_EQ(registry.ReadString("v"), "1");
    EXPECT_EQ(ExceptionMessage([&] { registry.WriteString("v", "2"); }), "Failed to set data for 'v'");
    // Deleting reports a refusal through its result, while writing throws.
    EXPECT_FALSE(registry.DeleteValue("v"));
    EXPECT_EQ(registry.Access(), KEY_ALL_ACCESS) << "OpenKeyReadOnly leaves the access as it was";

    TRegistry reader(KEY_READ);
    EXPECT_FALSE(reader.OpenKey("Software\\NotThere", true)) << "read access creates nothing";
    ASSERT_TRUE(reader.OpenKey("Software\\RO", false));
    EXPECT_THROW(reader.WriteString("v", "3"), ERegistryException);
    EXPECT_FALSE(reader.DeleteKey("\\Software\\RO"));
    // Creating a key raises without write access, whereas OpenKey and DeleteKey return false.
    EXPECT_THROW(reader.CreateKey("\\Software\\New"), ERegistryException);
    EXPECT_EQ(reader.ReadString("v"), "1");
}

TEST_F(Registry, DeletingAndEnumerating)
{
    TRegistry registry;
    // Created in the order b, A, c to show that the listing below is sorted. Missing parents are
    // made on the way.
    for (const char* key : {"Software\\App\\b", "Software\\App\\A\\deep", "Software\\App\\c"})
        ASSERT_TRUE(registry.CreateKey(key));
    ASSERT_TRUE(registry.OpenKey("Software\\App", false));
    registry.WriteString("one", "1");
    registry.WriteString("two", "2");
    TStringList names;
    registry.GetKeyNames(names);
    // Only direct subkeys are listed, so deep does not appear.
    EXPECT_EQ(names.ToStringList(), QStringList({"A", "b", "c"}));
    registry.GetValueNames(names);
    EXPECT_EQ(names.ToStringList(), QStringList({"one", "two"}));

    EXPECT_TRUE(registry.DeleteValue("ONE"));
    EXPECT_FALSE(registry.DeleteValue("one"));
    EXPECT_FALSE(registry.ValueExists("one"));
    EXPECT_TRUE(registry.ValueExists("two"));

    EXPECT_TRUE(registry.DeleteKey("a"));
    EXPECT_FALSE(registry.KeyExists("A\\deep")) << "subkeys go with their key";
    EXPECT_FALSE(registry.DeleteKey("a"));
    // The key being deleted is the open one, named by its absolute path.
    EXPECT_TRUE(registry.DeleteKey("\\Software\\App"));
    EXPECT_FALSE(registry.KeyExists("\\Software\\App"));
    EXPECT_FALSE(registry.DeleteKey("\\")) << "the root stays";
}

TEST_F(Registry, OtherRootsOpenNothing)
{
    for (HKEY root : {HKEY_CLASSES_ROOT, HKEY_USERS, HKEY_CURRENT_CONFIG}) {
        TRegistry registry;
        registry.SetRootKey(root);
        // Even a request to create the key fails, because these roots have no store file.
        EXPECT_FALSE(registry.OpenKey("Software", true));
        EXPECT_FALSE(registry.KeyExists("Software"));
        EXPECT_TRUE(RegistryStoreFileName(root).isEmpty());
    }
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey("Software\\X", true));
    // The same path is then missing under the new root, so the roots share no keys.
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(registry.HasCurrentKey()) << "changing the root closes the key";
    EXPECT_FALSE(registry.KeyExists("Software\\X"));
}

TEST_F(Registry, ComputedKeysAreFreshOnEachOpenAndReadOnly)
{
    std::atomic<int> calls{0};
    // The callback refers to the local counter, so the key has to be unregistered before the test
    // ends.
    RegisterComputedRegistryKey(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM", [&] {
        // The call number becomes part of the value, so COM1 or COM2 tells which run produced it.
        const int call = ++calls;
        return std::vector<TRegistryValue>{TRegistryValue::String("\\Device\\Serial0", "COM" + QString::number(call))};
    });
    TRegistry registry(KEY_READ);
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(registry.OpenKeyReadOnly("HARDWARE\\DEVICEMAP\\SERIALCOMM"));
    // The backslashes belong to the value name here; it is not a path, though case is still
    // ignored.
    EXPECT_EQ(registry.ReadString("\\device\\serial0"), "COM1");
    EXPECT_EQ(registry.ReadString("\\Device\\Serial0"), "COM1") << "the values of one open";
    ASSERT_TRUE(registry.OpenKeyReadOnly("\\hardware\\devicemap\\serialcomm"));
    EXPECT_EQ(registry.ReadString("\\Device\\Serial0"), "COM2") << "computed again on the next open";
    TStringList names;
    registry.GetValueNames(names);
    EXPECT_EQ(names.ToStringList(), QStringList({"\\Device\\Serial0"}));

    TRegistry writer;
    writer.SetRootKey(HKEY_LOCAL_MACHINE);
    // Opening succeeds even with creation requested, because the key exists. The refusal comes
    // with the write.
    ASSERT_TRUE(writer.OpenKey("HARDWARE\\DEVICEMAP\\SERIALCOMM", true));
    EXPECT_THROW(writer.WriteString("x", "y"), ERegistryException);
    EXPECT_FALSE(writer.DeleteValue("\\Device\\Serial0"));
    EXPECT_FALSE(writer.OpenKey("Sub", true)) << "nothing is created below a computed key";
    EXPECT_FALSE(writer.DeleteKey("\\HARDWARE\\DEVICEMAP\\SERIALCOMM"));
    // The parents can be opened and listed although, as checked below, nothing is stored for this
    // root.
    ASSERT_TRUE(writer.OpenKey("\\HARDWARE\\DEVICEMAP", false)) << "its parents exist";
    writer.GetKeyNames(names);
    EXPECT_EQ(names.ToStringList(), QStringList({"SERIALCOMM"}));
    EXPECT_TRUE(StoreText(HKEY_LOCAL_MACHINE).isEmpty()) << "computed keys are never stored";

    UnregisterComputedRegistryKey(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM");
    EXPECT_FALSE(registry.OpenKeyReadOnly("\\HARDWARE\\DEVICEMAP\\SERIALCOMM"));
}

TEST_F(Registry, ADamagedStoreStillReads)
{
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey("Software\\Good", true));
    registry.WriteString("v", "ok");
    QByteArray text = StoreText(HKEY_CURRENT_USER);
    // A stray line, a broken value line and a dword with bad digits sit between good entries, and
    // raw bytes follow at the end. The section after the damage must still be found.
    text += "garbage line\n\"unterminated=\"x\n\"n\"=dword:zz\n[Software\\Good2]\n\"w\"=\"fine\"\n\x01\xFF\xFE\n";
    // The file changes behind the open object, so the next read has to notice the new content.
    rtltest::WriteAll(RegistryStoreFileName(HKEY_CURRENT_USER), text);
    EXPECT_EQ(registry.ReadString("v"), "ok");
    ASSERT_TRUE(registry.OpenKey("\\Software\\Good2", false));
    EXPECT_EQ(registry.ReadString("w"), "fine");
    // The value with bad digits is dropped, not read as 0.
    EXPECT_FALSE(registry.ValueExists("n"));
    registry.WriteString("x", "new");
    EXPECT_EQ(registry.ReadString("x"), "new");
}

TEST_F(Registry, TwoProcessesWritingAtOnceLoseNothing)
{
    // Both writers start before the parent writes, so three processes can update one file
    // together. Saving from an outdated copy would drop values of the others.
    auto first = StartWriter("first", 40);
    auto second = StartWriter("second", 40);
    TRegistry registry;
    // Creating is allowed because it is open which process reaches the key first.
    ASSERT_TRUE(registry.OpenKey("Software\\Shared", true));
    for (int i = 0; i < 40; ++i)
        registry.WriteInteger("parent" + QString::number(i), i);
    // Both writers have to end before the count of 3 * 40 values is checked.
    Finish(*first);
    Finish(*second);
    for (const char* prefix : {"first", "second", "parent"})
        for (int i = 0; i < 40; ++i)
            EXPECT_EQ(registry.ReadInteger(prefix + QString::number(i)), i) << prefix << i;
}

TEST_F(Registry, ChangesOfThisProcessAreReportedAtOnce)
{
    ChangeLog log;
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey("Software\\Watched", true));
    // Software was new as well, but one entry with the full path is expected.
    EXPECT_EQ(log.Changes(), QStringList({"HKCU:Software\\Watched"})) << "creating a key is a change";
    log.Clear();
    registry.WriteString("a", "1");
    EXPECT_EQ(log.Changes(), QStringList({"HKCU:Software\\Watched"}));
    log.Clear();
    registry.WriteString("a", "1");
    EXPECT_TRUE(log.Changes().isEmpty()) << "writing the same value changes nothing";
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(registry.OpenKey("Software\\Machine", true));
    registry.WriteInteger("b", 2);
    // Asserted rather than expected, because last() must not be called on an empty list.
    ASSERT_FALSE(log.Changes().isEmpty());
    EXPECT_EQ(log.Changes().last(), "HKLM:Software\\Machine");
}

TEST_F(Registry, ChangesOfAnotherProcessAreReported)
{
    ChangeLog log;
    auto writer = StartWriter("other", 1);
    Finish(*writer);
    // The notification may arrive after the writer has ended, so the test polls for it. It looks
    // for one entry because the writer changes both the key and a value.
    EXPECT_TRUE(rtltest::WaitUntil([&] { return log.Changes().contains("HKCU:Software\\Shared"); }))
        << log.Changes().join(", ").toStdString();
}

TEST_F(Registry, UnsubscribedCallbacksAreNotCalled)
{
    std::atomic<int> calls{0};
    const TRegistrySubscription subscription =
        SubscribeRegistryChanges([&](HKEY, const QString&, unsigned) { ++calls; });
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey("Software\\Once", true));
    // The one call comes from creating the key and has already happened when OpenKey returns.
    EXPECT_EQ(calls, 1);
    UnsubscribeRegistryChanges(subscription);
    registry.WriteString("x", "y");
    EXPECT_EQ(calls, 1);

    // A callback may unsubscribe itself.
    TRegistrySubscription self = 0;
    std::atomic<int> selfCalls{0};
    // self is captured by reference because its value is known only after the subscription
    // returns, before the first change calls back.
    self = SubscribeRegistryChanges([&](HKEY, const QString&, unsigned) {
        ++selfCalls;
        UnsubscribeRegistryChanges(self);
    });
    registry.WriteString("x", "z");
    // The value differs from the one before, so this is a real change that a remaining
    // subscription would count.
    registry.WriteString("x", "w");
    EXPECT_EQ(selfCalls, 1);
}

TEST_F(Registry, WaiterSeesTheKeyAndOptionallyItsSubtree)
{
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey("Software\\Office\\16.0\\Common", true));
    // Made after the key exists, so its creation is not pending and the first wait times out.
    TRegistryChangeWaiter keyOnly(HKEY_CURRENT_USER, "Software\\Office\\16.0\\Common", false);
    TRegistryChangeWaiter subtree(HKEY_CURRENT_USER, "\\software\\office", true);

    EXPECT_EQ(keyOnly.Wait(0), TRegistryWaitResult::Timeout);
    registry.WriteString("UI Theme", "4");
    EXPECT_EQ(keyOnly.Wait(0), TRegistryWaitResult::Changed);
    EXPECT_EQ(keyOnly.Wait(0), TRegistryWaitResult::Timeout) << "a wait consumes the change";
    // Each waiter has its own pending state; the waits on keyOnly did not use up this change.
    EXPECT_EQ(subtree.Wait(0), TRegistryWaitResult::Changed);

    // The new key is reported as Common\Deeper\Still, two levels below the key that keyOnly
    // watches.
    ASSERT_TRUE(registry.OpenKey("Deeper\\Still", true));
    registry.WriteString("v", "1");
    EXPECT_EQ(keyOnly.Wait(0), TRegistryWaitResult::Timeout) << "below a direct subkey";
    EXPECT_EQ(subtree.Wait(0), TRegistryWaitResult::Changed);
    ASSERT_TRUE(registry.OpenKey("\\Software\\Office\\16.0\\Common\\Direct", true));
    EXPECT_EQ(keyOnly.Wait(0), TRegistryWaitResult::Changed) << "a new direct subkey";
    // Creating Still, writing v and creating Direct were three changes, yet two waits consume
    // them: changes that arrive between waits merge into one.
    EXPECT_EQ(subtree.Wait(0), TRegistryWaitResult::Changed);

    ASSERT_TRUE(registry.OpenKey("\\Software\\Elsewhere", true));
    registry.WriteString("v", "1");
    EXPECT_EQ(subtree.Wait(0), TRegistryWaitResult::Timeout);
}

TEST_F(Registry, ChangesSayWhatChangedAndWaitersFilterThem)
{
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey("Software\\Office\\16.0\\Common", true));
    // Both waiters watch the same subtree and differ only in the filter, one for values and one
    // for key names.
    TRegistryChangeWaiter values(HKEY_CURRENT_USER, "Software\\Office\\16.0\\Common", true,
                                 REG_NOTIFY_CHANGE_LAST_SET);
    TRegistryChangeWaiter names(HKEY_CURRENT_USER, "Software\\Office\\16.0\\Common", true, REG_NOTIFY_CHANGE_NAME);
    // Made after the key was opened, so the list checked at the end starts with Sub.
    ChangeLog log;

    ASSERT_TRUE(registry.CreateKey("Sub"));
    EXPECT_EQ(values.Wait(0), TRegistryWaitResult::Timeout) << "a new subkey changes no value";
    EXPECT_EQ(names.Wait(0), TRegistryWaitResult::Changed);
    ASSERT_TRUE(registry.DeleteKey("Sub"));
    EXPECT_EQ(values.Wait(0), TRegistryWaitResult::Timeout) << "nor does deleting it";
    EXPECT_EQ(names.Wait(0), TRegistryWaitResult::Changed);
    registry.WriteString("UI Theme", "4");
    EXPECT_EQ(values.Wait(0), TRegistryWaitResult::Changed);
    EXPECT_EQ(names.Wait(0), TRegistryWaitResult::Timeout);
    ASSERT_TRUE(registry.OpenKey("Deeper", true));
    registry.WriteInteger("v", 1);
    EXPECT_EQ(values.Wait(0), TRegistryWaitResult::Changed) << "a value below the key, watching the subtree";
    // Opening Deeper created a key and the write changed a value, so each waiter has one change
    // that passes its filter.
    EXPECT_EQ(names.Wait(0), TRegistryWaitResult::Changed);

    // In order: Sub created, Sub deleted, UI Theme written, Deeper created, v written.
    EXPECT_EQ(log.Kinds(), (QList<unsigned>{RegistryKeyCreated, RegistryKeyDeleted, RegistryValuesChanged,
                                            RegistryKeyCreated, RegistryValuesChanged}));
}

TEST_F(Registry, WaiterWakesForAnotherProcessAndForCancel)
{
    // Made before the writer starts so that no change is missed. The key does not exist yet, which
    // a waiter has to accept.
    TRegistryChangeWaiter waiter(HKEY_CURRENT_USER, "Software\\Shared", false);
    auto writer = StartWriter("other", 2);
    EXPECT_EQ(waiter.Wait(10000), TRegistryWaitResult::Changed);
    Finish(*writer);

    std::thread canceller([&] {
        // The pause makes it likely that the other thread is already blocked. The result is the
        // same if Cancel comes first, because cancelling lasts.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        waiter.Cancel();
    });
    // Drain changes of the writer that may still be pending, then block until cancelled.
    TRegistryWaitResult result;
    // The loop ends with the cancellation or with a timeout after ten seconds, which then fails
    // the check below.
    do {
        result = waiter.Wait(10000);
    } while (result == TRegistryWaitResult::Changed);
    // Joined before the thread object is destroyed, since destroying a joinable std::thread ends
    // the program.
    canceller.join();
    EXPECT_EQ(result, TRegistryWaitResult::Cancelled);
    EXPECT_EQ(waiter.Wait(0), TRegistryWaitResult::Cancelled) << "cancelled for good";
}
