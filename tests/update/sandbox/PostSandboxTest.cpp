// The update POST, which always goes to port 80: run in a network namespace of its own, where
// a loopback handler may take that port.
#include "update/UpdateTestSupport.h"

#include "platform/rtl/Classes.h"

namespace {

// Answers every POST with "thanks" and writes what it got to <folder>/request.
const char* const PostHandler = R"(import http.server, os, sys
folder = sys.argv[1]
class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        with open(os.path.join(folder, "request.tmp"), "wb") as f:
            f.write(("%s %s\n%s\n" % (self.command, self.path, self.headers.get("Content-Type"))).encode() + body)
        os.rename(os.path.join(folder, "request.tmp"), os.path.join(folder, "request"))
        self.send_response(200)
        self.send_header("Content-Length", "6")
        self.end_headers()
        self.wfile.write(b"thanks")
server = http.server.HTTPServer(("127.0.0.1", 80), Handler)
print("PORT 80", flush=True)
server.serve_forever()
)";

// Drives the post step of the update engine over real HTTP on loopback. SetUp gives the engine its
// host, path and form data but starts no server, so each test decides whether port 80 answers.
// With the Python handler running, the request is checked through the file it writes and the reply
// through PostResult. Without it, the same settings lead to the connection failure.
class UpdatePost : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip here returns before the handler script is written or the engine is set, and the
        // test body does not run.
        if (qEnvironmentVariableIsEmpty("WIRELOOK_SANDBOX"))
            GTEST_SKIP() << "needs its own network namespace";
        qputenv("HOME", Home.path().toUtf8());
        WriteBytes(Folder.path() + QStringLiteral("/handler.py"), PostHandler);
        Engine.PostUpdateInfo()->SetServer(QStringLiteral("127.0.0.1"));
        Engine.PostUpdateInfo()->SetAction(QStringLiteral("/stats/update.php"));
        // The data is already percent-encoded. The test expects "%20" to reach the server
        // unchanged; encoding it once more would give "%2520".
        Engine.PostUpdateInfo()->SetData("product=wire%20look&version=1.0.0.48");
        Engine.PostUpdateInfo()->SetEnabled(true);
    }

    QTemporaryDir Home;
    QTemporaryDir Folder;
    TNetUpdate Engine{nullptr};
    // Declared after Engine because it is built from it; members are destroyed in reverse order,
    // so the recorder goes first.
    TStatusRecorder Recorder{Engine};
};

TEST_F(UpdatePost, PostsTheDataFormEncodedAndKeepsTheReply)
{
    // The handler prints "PORT 80" after its socket is bound and listening, so a port read from
    // that line means a POST can connect. The -u switch keeps Python from buffering its output.
    TServerProcess server(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-u"), Folder.path() + QStringLiteral("/handler.py"), Folder.path()},
                          QStringLiteral("PORT (\\d+)"));
    ASSERT_EQ(server.Port, 80) << server.Output().toStdString();
    bool asked = false;
    // The reply must already be stored when this callback runs. The asked flag proves that the
    // check inside it was really made.
    Engine.OnProcessPostResult = [&](TObject*, bool& allow) {
        asked = true;
        EXPECT_EQ(Engine.PostUpdateInfo()->PostResult(), QByteArray("thanks"));
        allow = true;
    };
    EXPECT_EQ(Engine.UpdateActions(), 0);
    EXPECT_TRUE(asked);
    // The handler renames the finished file into place before it replies, so a POST that came back
    // with "thanks" has left a complete request file.
    EXPECT_EQ(ReadBytes(Folder.path() + QStringLiteral("/request")),
              QByteArray("POST /stats/update.php\napplication/x-www-form-urlencoded\nproduct=wire%20look&version=1.0.0.48"));
    EXPECT_EQ(Engine.PostUpdateInfo()->PostResult(), QByteArray("thanks"));

    // A refused result ends the post-update actions with -1.
    Engine.OnProcessPostResult = [](TObject*, bool& allow) { allow = false; };
    // The server is still up for this second POST. The missing connection message shows that -1
    // comes from the refusal and not from a failed connect.
    EXPECT_EQ(Engine.UpdateActions(), -1);
    EXPECT_FALSE(Recorder.Has(QStringLiteral("Cannot connect to server for post")));
}

TEST_F(UpdatePost, NoServerIsReportedAndLeavesNoResult)
{
    // The old value makes the later emptiness check meaningful: a failed POST has to clear the
    // earlier reply.
    Engine.PostUpdateInfo()->SetPostResult("old");
    Engine.DoPostUpdateInfo();
    EXPECT_TRUE(Recorder.Has(QStringLiteral("Cannot connect to server for post"), 16, 5)) << Recorder.Dump().toStdString();
    EXPECT_TRUE(Engine.PostUpdateInfo()->PostResult().isEmpty());
    // OnBeforePost can hold the POST back.
    Recorder.Records.clear();
    // Holding the POST back counts as success, not as a failure. The records were cleared first,
    // since the message of the previous attempt would otherwise still be found.
    Engine.OnBeforePost = [](TObject*, bool& allow) { allow = false; };
    EXPECT_EQ(Engine.UpdateActions(), 0);
    EXPECT_FALSE(Recorder.Has(QStringLiteral("Cannot connect to server for post")));
}

} // namespace
