// HTTP loaders against a real local server: answers, statuses, failures
// (refused schemes, certificates, sizes, time-outs), the cache file, XML
// answers and the delegate protocol.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "NetTestServer.h"
#include "ios/LObject.h"
#include "native/ApplicationFunctionality.h"
#include "native/FileManager.h"
#include "native/MainQueue.h"
#include "native/Paths.h"
#include "net/Loader.h"
#include "support/TestDirs.h"

// Declared so that posix_spawn can hand the probe the test's own environment, including LF_CA_FILE
// and any other setting made with setenv.
extern char** environ;

namespace {

// Wraps a std::string in an LString for the loader API. Ownership follows createFromStdString;
// TearDown runs the autorelease pool after each test.
LString* S(const std::string& s) { return LString::createFromStdString(s); }

// Copies exactly length() bytes, so zero bytes inside a body survive. A null LData gives an empty
// string, so tests that must tell null from empty use hadData instead.
std::string text(LData* d) {
    return d ? std::string(reinterpret_cast<const char*>(d->bytes()), size_t(d->length())) : std::string();
}

// Records both delegate callbacks and the last answer as plain copies, so a Recorder returned by
// value from fetch stays meaningful after the loader moves on. loaderFinishedWithLoader is
// expected before loaderFinished, and secondBeforeFirst records the reverse order.
struct Recorder : LoaderDelegate {
    int firstCalls = 0;
    int secondCalls = 0;
    bool secondBeforeFirst = false;
    bool hadData = false;
    std::string body;
    std::string url;
    bool ok = false;
    std::thread::id thread;
    // When set, the first callback clears the loader's delegate. This checks that the loader reads
    // the delegate again before making the second call.
    bool clearInFirst = false;
    // Runs last in loaderFinished with the same data pointer, so a test can act while an answer is
    // still being delivered.
    std::function<void(LData*)> onFinished;

    void loaderFinishedWithLoader(Loader* loader) override {
        ++firstCalls;
        if (clearInFirst) loader->delegate = nullptr;
    }
    void loaderFinished(LData* data, LString* address, bool success) override {
        if (firstCalls == 0) secondBeforeFirst = true;
        ++secondCalls;
        // Kept apart from body because a failure delivers null, while an empty answer delivers an
        // empty buffer; both give an empty body.
        hadData = data != nullptr;
        body = text(data);
        url = address ? address->asUtf8() : std::string();
        ok = success;
        // Compared with mainThread_ to show that asynchronous answers are delivered on the thread
        // that drains the main queue.
        thread = std::this_thread::get_id();
        if (onFinished) onFinished(data);
    }
};

struct XmlRecorder : XMLDomLoaderDelegate {
    int calls = 0;
    XMLNode* root = nullptr;
    std::string rootName;
    std::string url;
    bool ok = false;
    void xmlLoaderFinished(XMLNode* r, LString* address, bool success) override {
        ++calls;
        root = r;
        // Empty when the root or its name is null, so a failed parse and a nameless root look
        // alike here.
        rootName = r && r->name ? r->name->asUtf8() : std::string();
        url = address ? address->asUtf8() : std::string();
        ok = success;
    }
};

class LoaderTest : public ::testing::Test {
protected:
    // Builds three certificates once per suite. trusted.pem joins "server" and "wronghost", so
    // "stranger" is the one not trusted. The server is started with good_ and wrongHost_, and the
    // second https port is the one the address-mismatch case uses.
    static void SetUpTestSuite() {
        certDir_ = new std::string(lftest::makeTempDir("certs"));
        good_ = new nettest::Certificate;
        other_ = new nettest::Certificate;
        wrongHost_ = new nettest::Certificate;
        ASSERT_TRUE(nettest::makeCertificate(*certDir_, "server", *good_));
        ASSERT_TRUE(nettest::makeCertificate(*certDir_, "stranger", *other_));
        // Trusted, but made out to another address than the server's.
        ASSERT_TRUE(nettest::makeCertificate(*certDir_, "wronghost", *wrongHost_, "127.0.0.2"));
        trusted_ = new std::string(*certDir_ + "/trusted.pem");
        lftest::writeFile(*trusted_, lftest::readFile(good_->certFile) + lftest::readFile(wrongHost_->certFile));
        server_ = new nettest::Server;
        ASSERT_TRUE(server_->start(good_, wrongHost_));
        ASSERT_GT(server_->httpsPort(), 0);
        ASSERT_GT(server_->https2Port(), 0);
    }
    // Deletes the server before the certificates it was started with.
    static void TearDownTestSuite() {
        delete server_;
        delete good_;
        delete other_;
        delete wrongHost_;
        delete trusted_;
        delete certDir_;
        server_ = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(server_, nullptr);
        // Every test starts out trusting trusted.pem; tests that point LF_CA_FILE elsewhere are
        // reset by TearDown and the next SetUp.
        setenv("LF_CA_FILE", trusted_->c_str(), 1);
        mainThread_ = std::this_thread::get_id();
    }
    void TearDown() override {
        // Drains the main queue first, so no callback left over from this test reaches a Recorder
        // whose stack frame is gone. Only then does it free the autoreleased objects.
        nettest::drainUntil([] { return LNative::MainQueue::pending() == 0; });
        LAutoReleasePool::instance()->performAutorelease();
        unsetenv("LF_CA_FILE");
    }

    // A loader with the recorder as delegate, sent one GET; waits for it.
    Recorder fetch(const std::string& address, bool async, std::function<void(Loader*)> setup = {}) {
        Recorder r;
        Loader* loader = Loader::create();
        loader->delegate = &r;
        loader->async = async;
        // Runs after the delegate and async are set but before loadUrl, so caps and time limits
        // apply to this request.
        if (setup) setup(loader);
        loader->loadUrl(S(address));
        if (async) {
            // Not fatal, so the caller's remaining checks still run and name the address.
            EXPECT_TRUE(nettest::drainUntil([&] { return r.secondCalls > 0; })) << address;
        }
        loader->delegate = nullptr;
        lastStatus_ = loader->getStatusCode();
        lastHadData_ = loader->getData() != nullptr;
        return r;
    }

    static std::string* certDir_;
    static nettest::Certificate* good_;
    static nettest::Certificate* other_;
    static nettest::Certificate* wrongHost_;
    static std::string* trusted_;
    static nettest::Server* server_;
    std::thread::id mainThread_;
    int lastStatus_ = 0;
    bool lastHadData_ = false;
};

std::string* LoaderTest::certDir_ = nullptr;
nettest::Certificate* LoaderTest::good_ = nullptr;
nettest::Certificate* LoaderTest::other_ = nullptr;
nettest::Certificate* LoaderTest::wrongHost_ = nullptr;
std::string* LoaderTest::trusted_ = nullptr;
nettest::Server* LoaderTest::server_ = nullptr;

// The answer must first sit in the main queue (waitForPending) with no callback made. It is
// delivered only by drainUntil, in order and on this thread.
TEST_F(LoaderTest, AsyncGetIsDeliveredOnTheMainThreadOnlyWhenTheQueueIsDrained) {
    Recorder r;
    Loader* loader = Loader::create();
    loader->delegate = &r;
    loader->async = true;
    const std::string address = server_->http("/hello");
    loader->loadUrl(S(address));
    // The answer waits in the main-thread queue until it is drained.
    ASSERT_TRUE(nettest::waitForPending());
    EXPECT_EQ(r.firstCalls + r.secondCalls, 0);
    ASSERT_TRUE(nettest::drainUntil([&] { return r.secondCalls > 0; }));
    EXPECT_EQ(r.firstCalls, 1);
    EXPECT_EQ(r.secondCalls, 1);
    EXPECT_FALSE(r.secondBeforeFirst);
    EXPECT_EQ(r.thread, mainThread_);
    EXPECT_EQ(r.body, "hello from the test server");
    EXPECT_EQ(r.url, address);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(loader->getStatusCode(), 200);
    EXPECT_EQ(text(loader->getData()), "hello from the test server");
}

// A 404 clears the flag but still delivers its body. The redirect case reports the final page's
// status and body, not the redirect's.
TEST_F(LoaderTest, StatusDecidesTheFlagAndTheBodyIsAlwaysDelivered) {
    struct Case {
        const char* path;
        bool async;
        bool ok;
        int status;
        const char* body;
    } cases[] = {
        {"/hello", false, true, 200, "hello from the test server"},
        {"/missing", false, false, 404, "nothing here"},
        {"/missing", true, false, 404, "nothing here"},
        {"/empty", true, true, 200, ""},
        {"/redirect?to=/hello", false, true, 200, "hello from the test server"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Recorder r = fetch(server_->http(c.path), c.async);
        EXPECT_EQ(r.secondCalls, 1);
        EXPECT_EQ(r.ok, c.ok);
        // hadData must hold even for the 404 cases, where the flag is false.
        EXPECT_TRUE(r.hadData);  // an empty answer is an empty buffer, not null
        EXPECT_EQ(r.body, c.body);
        EXPECT_EQ(lastStatus_, c.status);
    }
}

TEST_F(LoaderTest, HttpsWithTheTrustedAuthorityWorks) {
    Recorder r = fetch(server_->https("/hello"), true);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.body, "hello from the test server");
}

// The size cases: 16777217 is 2^24 + 1 bytes, one past 16 MiB. The answer of 1001 bytes, sent with
// its length, exceeds a cap of 1000. The streamed answer of 5000 bytes exceeds it without a
// length. In the time-out case the server waits 100 s against a limit of 0.3 s.
TEST_F(LoaderTest, FailuresReachTheDelegateAsNullBytesAndAreLogged) {
    const int deadPort = nettest::closedPort();
    struct Case {
        std::string name;
        std::string url;
        std::function<void(Loader*)> setup;
        const char* caFile;
    } cases[] = {
        {"connection refused", "http://127.0.0.1:" + std::to_string(deadPort) + "/hello", {}, nullptr},
        {"untrusted certificate", server_->https("/hello"), {}, other_->certFile.c_str()},
        {"address not in the certificate",
         "https://127.0.0.1:" + std::to_string(server_->https2Port()) + "/hello", {}, nullptr},
        {"file scheme", "file:///etc/hostname", {}, nullptr},
        {"ftp scheme", "ftp://127.0.0.1:" + std::to_string(server_->httpPort()) + "/hello", {}, nullptr},
        {"redirect to a file", server_->http("/redirect?to=file:///etc/hostname"), {}, nullptr},
        {"control character", server_->http("/hello\r\nX-Evil: 1"), {}, nullptr},
        {"over the default size cap", server_->http("/big?n=16777217"), {}, nullptr},
        {"over a set cap with a length", server_->http("/big?n=1001"),
         [](Loader* l) { l->maxAnswerBytes = 1000; }, nullptr},
        {"over a set cap, streamed", server_->http("/big?n=5000&stream=1"),
         [](Loader* l) { l->maxAnswerBytes = 1000; }, nullptr},
        // The answer comes long after the loader's time limit, however slow
        // the machine.
        {"time-out", server_->http("/slow?s=100"), [](Loader* l) { l->timeout = 0.3f; }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case with a CA file trusts only that file. For the untrusted case that file is the
        // "stranger" certificate, so the server's "server" certificate cannot be verified.
        setenv("LF_CA_FILE", c.caFile ? c.caFile : trusted_->c_str(), 1);
        ::testing::internal::CaptureStderr();
        Recorder r = fetch(c.url, true, c.setup);
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(r.firstCalls, 1);
        EXPECT_EQ(r.secondCalls, 1);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.hadData);
        // Status 0 even where the server did answer, as with a redirect to a file or an answer
        // over the cap.
        EXPECT_EQ(lastStatus_, 0);
        EXPECT_EQ(r.url, c.url);
        // The log text must be present for every kind of failure, refused schemes included.
        EXPECT_NE(log.find("Connection failed! "), std::string::npos) << log;
        // One line per failure, whatever the address holds.
        EXPECT_EQ(log.find('\n'), log.size() - 1) << log;
    }
}

// A listening socket on 127.0.0.2, a host other than the local host by
// name: records whether anything connected to it.
class OtherHostListener {
public:
    // Binds port 0 so the kernel picks a free port, which getsockname then reads back. If bind or
    // listen fails, port_ stays 0 and the test's ASSERT_GT stops it.
    OtherHostListener() {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        inet_pton(AF_INET, "127.0.0.2", &a.sin_addr);
        if (bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd_, 8) != 0) return;
        socklen_t len = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~OtherHostListener() { close(fd_); }
    int port() const { return port_; }
    // The socket is non-blocking, so accept returns at once with -1 when nothing is queued. A
    // connection made since the last check waits in the backlog and is reported here, one per
    // call.
    bool anyoneConnected() {
        int c = accept(fd_, nullptr, nullptr);
        if (c < 0) return false;
        close(c);
        return true;
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

// A redirect from https to plain http is refused; to this machine it is
// followed only when the test setting LF_TEST_LOCAL_HTTP_REDIRECT=1 is on.
TEST_F(LoaderTest, RedirectsNeverLowerTheSchemeUnlessATestAllowsItLocally) {
    OtherHostListener other;
    ASSERT_GT(other.port(), 0);
    const std::string plainElsewhere = "http://127.0.0.2:" + std::to_string(other.port()) + "/hello";
    struct Case {
        std::string name;
        const char* setting;  // LF_TEST_LOCAL_HTTP_REDIRECT, null: unset
        std::string url;
        bool ok;
    } cases[] = {
        {"https to http on another host", nullptr, server_->https("/redirect?to=" + plainElsewhere), false},
        {"https to http on another host, setting on", "1", server_->https("/redirect?to=" + plainElsewhere), false},
        {"https to http on the local host", nullptr, server_->https("/redirect?to=" + server_->http("/hello")), false},
        {"https to http on the local host, setting 0", "0", server_->https("/redirect?to=" + server_->http("/hello")),
         false},
        {"https to http on the local host, setting on", "1",
         server_->https("/redirect?to=" + server_->http("/hello")), true},
        {"http to https", nullptr, server_->http("/redirect?to=" + server_->https("/hello")), true},
        {"https to https", nullptr, server_->https("/redirect?to=/hello"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set or cleared for each case, and cleared again right after the fetch so it cannot carry
        // over into the next case or test.
        if (c.setting)
            setenv("LF_TEST_LOCAL_HTTP_REDIRECT", c.setting, 1);
        else
            unsetenv("LF_TEST_LOCAL_HTTP_REDIRECT");
        ::testing::internal::CaptureStderr();
        // The listener never answers, and a connection to it would only wait in its backlog. The 3
        // s limit ends such a request instead of leaving it to wait.
        Recorder r = fetch(c.url, true, [](Loader* l) { l->timeout = 3.0f; });
        ::testing::internal::GetCapturedStderr();
        unsetenv("LF_TEST_LOCAL_HTTP_REDIRECT");
        EXPECT_EQ(r.ok, c.ok);
        if (c.ok) {
            EXPECT_EQ(r.body, "hello from the test server");
        }
        // Checked after every case, so a connection shows up against the case that made it.
        EXPECT_FALSE(other.anyoneConnected()) << "the plain http host was contacted";
    }
}

TEST_F(LoaderTest, CredentialsStayWithTheHostTheyWereSentTo) {
    // The same server under another host name, over the plain http port
    // that the test setting lets a redirect reach.
    setenv("LF_TEST_LOCAL_HTTP_REDIRECT", "1", 1);
    const std::string elsewhere = "http://localhost:" + std::to_string(server_->httpPort()) + "/auth";
    struct Case {
        std::string url;
        const char* expected;
    } cases[] = {
        {server_->https("/redirect?to=/auth"), "Basic dXNlcjpwdw=="},
        {server_->https("/redirect?to=" + elsewhere), "<none>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        Recorder r;
        Loader* loader = Loader::create();
        loader->delegate = &r;
        loader->async = true;
        loader->loadAuth(S(c.url), S("user"), S("pw"));
        ASSERT_TRUE(nettest::drainUntil([&] { return r.secondCalls > 0; }));
        loader->delegate = nullptr;
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.body, c.expected);
    }
    unsetenv("LF_TEST_LOCAL_HTTP_REDIRECT");
}

// Runs the exit probe; its exit status and everything it wrote to stderr.
// A probe still running after the hang limit is killed and counts as hung.
struct ProbeRun {
    // Stays -1 when the pipe or the spawn fails. A child ended by a signal is reported as 128 plus
    // the signal, so SIGKILL (9) gives 137.
    int status = -1;
    std::string errors;
    bool hung = false;
};
// Spawns LF_EXIT_PROBE with the address and the delay in ms as arguments, and with its stderr sent
// into a pipe. The pipe is read until end of file or the hang deadline.
ProbeRun runExitProbe(const std::string& address, int delayMs) {
    ProbeRun run;
    int fds[2];
    if (pipe(fds) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's stderr becomes the pipe's write end, and its copy of the read end is closed.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::string delay = std::to_string(delayMs);
    std::string program = LF_EXIT_PROBE;
    std::string target = address;
    // posix_spawn takes non-const char pointers; data() on local string copies supplies writable
    // buffers.
    char* argv[] = {program.data(), target.data(), delay.data(), nullptr};
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, LF_EXIT_PROBE, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write end, or read would never see end of file after the child
    // exits.
    close(fds[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(lftest::kHangTimeoutMs);
    char buf[4096];
    while (rc == 0) {
        pollfd p{fds[0], POLLIN, 0};
        if (std::chrono::steady_clock::now() > deadline) {
            run.hung = true;
            kill(pid, SIGKILL);
            break;
        }
        // A 100 ms poll means the deadline is checked about ten times a second. A time-out or an
        // interrupted poll simply loops back.
        if (poll(&p, 1, 100) <= 0) continue;
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        // n == 0 means every writer of stderr has closed it, normally when the probe exits; any
        // other read error also ends the loop.
        if (n <= 0) break;
        run.errors.append(buf, size_t(n));
    }
    close(fds[0]);
    if (rc != 0) return run;
    int status = 0;
    // Retries on EINTR, and also reaps a child that was killed above.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

// The program ends while its download is still running or just finishing:
// the worker is told to stop and waited for, nothing it touches is gone
// (a sanitizer would report it on stderr and fail the exit status), and an
// answer that never comes does not hold the exit up (the server holds it
// far beyond the hang limit).
TEST_F(LoaderTest, ExitWithADownloadInFlightIsClean) {
    const std::string refused = "http://127.0.0.1:" + std::to_string(nettest::closedPort()) + "/hello";
    struct Case {
        std::string url;
        int delayMs;
    } cases[] = {
        {server_->http("/slow?s=3600"), 0},  {server_->http("/slow?s=3600"), 50},
        {server_->http("/big?n=16000000&stream=1"), 5},
        {refused, 0}, {refused, 1}, {refused, 2}, {refused, 5}, {server_->http("/hello"), 1},
    };
    for (const Case& c : cases) {
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(c.url + " after " + std::to_string(c.delayMs) + " ms");
            ProbeRun run = runExitProbe(c.url, c.delayMs);
            // The captured stderr is printed with a failing status.
            EXPECT_EQ(run.status, 0) << run.errors;
            EXPECT_EQ(run.errors.find("Sanitizer"), std::string::npos) << run.errors;
            EXPECT_FALSE(run.hung) << "the exit waited for the download";
        }
    }
}

// The cap includes its limit: 1000 streamed bytes pass a cap of 1000, while 1001 fail in the
// failure test.
TEST_F(LoaderTest, AnswerAtTheSizeCapIsAccepted) {
    Recorder r = fetch(server_->http("/big?n=1000&stream=1"), false, [](Loader* l) { l->maxAnswerBytes = 1000; });
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.body.size(), 1000u);
}

// async is never set here and results are checked right after each call, so these requests
// complete within the call.
TEST_F(LoaderTest, AuthorisationAndPostBodiesReachTheServer) {
    struct Case {
        const char* user;
        const char* password;
        const char* header;
    } cases[] = {
        {"user", "pa:ss", "Basic dXNlcjpwYTpzcw=="},
        {"user", "", "Basic dXNlcjo="},
    };
    for (const Case& c : cases) {
        Recorder r;
        Loader* loader = Loader::create();
        loader->delegate = &r;
        loader->loadAuth(S(server_->http("/auth")), S(c.user), S(c.password));
        EXPECT_EQ(r.body, c.header);
        EXPECT_TRUE(r.ok);
    }
    Recorder r;
    Loader* loader = Loader::create();
    loader->delegate = &r;
    // sizeof includes the closing NUL, so sizeof - 1 sends 8 bytes, including the two control
    // bytes.
    const char payload[] = "a=1&b=\x01\x02";
    loader->postUrlWithData(S(server_->http("/post")), LData::dataWithBytes(payload, int(sizeof payload - 1)));
    // The server echoes the method, the path and the raw body.
    EXPECT_EQ(r.body, std::string("POST /post ") + payload);
    // Parameters are not sent at all.
    Recorder p;
    loader->delegate = &p;
    // The same loader is reused with a fresh Recorder, so any callback here would show up in p.
    loader->postUrlWithParams(S(server_->http("/post")), nullptr);
    EXPECT_EQ(p.firstCalls + p.secondCalls, 0);
}

// async is on, so a request that had started would leave something in the main queue; pending()
// being 0 shows that none of the three calls queued anything.
TEST_F(LoaderTest, NullAddressSendsNothingAndTellsNobody) {
    Recorder r;
    Loader* loader = Loader::create();
    loader->delegate = &r;
    loader->async = true;
    loader->loadUrl(nullptr);
    loader->postUrlWithData(nullptr, nullptr);
    loader->loadAuth(nullptr, S("u"), S("p"));
    EXPECT_EQ(LNative::MainQueue::pending(), 0u);
    EXPECT_EQ(r.firstCalls + r.secondCalls, 0);
    EXPECT_EQ(loader->getUrl(), nullptr);
}

// Synchronous, so both callbacks would already have happened before loadUrl returns.
TEST_F(LoaderTest, DelegateThatClearsItselfFirstIsNotToldTheSecondTime) {
    Recorder r;
    r.clearInFirst = true;
    Loader* loader = Loader::create();
    loader->delegate = &r;
    loader->loadUrl(S(server_->http("/hello")));
    EXPECT_EQ(r.firstCalls, 1);
    EXPECT_EQ(r.secondCalls, 0);
    EXPECT_EQ(loader->delegate, nullptr);
}

TEST_F(LoaderTest, RequestKeepsTheLoaderAliveAfterItsOwnerLetsGo) {
    Recorder r;
    // LAlloc plus init gives the test its own reference, unlike create, so that release below
    // drops the owner's hold while the request is in flight.
    Loader* loader = LAlloc<Loader>();
    ASSERT_NE(loader->init(), nullptr);
    loader->delegate = &r;
    loader->async = true;
    loader->loadUrl(S(server_->http("/hello")));
    loader->release();  // the owner is done; the request still holds it
    ASSERT_TRUE(nettest::drainUntil([&] { return r.secondCalls > 0; }));
    EXPECT_EQ(r.body, "hello from the test server");
}

// Synchronous: the nested loadUrl finishes, with its own callbacks, before the outer call goes on.
// round makes the nested callback return at once. Reading data only after the nested request shows
// the first answer's bytes outlived the replacement.
TEST_F(LoaderTest, DelegateMayStartTheNextRequestWhileHoldingTheLastAnswer) {
    Recorder r;
    Loader* loader = Loader::create();
    loader->delegate = &r;
    std::string seen;
    int round = 0;
    r.onFinished = [&](LData* data) {
        if (round++ > 0) return;
        // The next request replaces the loader's data; the bytes handed to
        // this call stay readable until it returns.
        loader->loadUrl(S(server_->http("/missing")));
        seen = text(data);
    };
    loader->loadUrl(S(server_->http("/hello")));
    EXPECT_EQ(seen, "hello from the test server");
    EXPECT_EQ(r.secondCalls, 2);
    // The loader's data is the last answer's, while the delegate saw the first one.
    EXPECT_EQ(text(loader->getData()), "nothing here");
}

TEST_F(LoaderTest, CacheKeepsEveryAnswerAndServesItWhenTheNetworkFails) {
    // A separate server started with no certificate, so it can be stopped here without touching
    // the suite's server_.
    nettest::Server local;
    ASSERT_TRUE(local.start(nullptr));
    const std::string hello = local.http("/hello");
    const std::string missing = local.http("/missing");
    const std::string never = local.http("/never-fetched");
    auto withCache = [](Loader* l) { l->turnOnCache(); };

    // Cache files live in the internal folder, one per address.
    const std::string root = LNative::ApplicationFunctionality::getInternalRoot()->asUtf8();
    const std::string helloFile = Loader::cacheFilePath(S(hello));
    // rfind(prefix, 0) == 0 is a starts-with test.
    EXPECT_EQ(helloFile.rfind(root, 0), 0u) << helloFile;
    EXPECT_EQ(helloFile.rfind(LNative::Paths::cacheDir() + "/", 0), 0u) << helloFile;
    EXPECT_NE(helloFile, Loader::cacheFilePath(S(missing)));
    EXPECT_EQ(helloFile.substr(helloFile.size() - 4), ".tmp");

    EXPECT_TRUE(fetch(hello, true, withCache).ok);
    EXPECT_EQ(lftest::readFile(helloFile), "hello from the test server");
    // Any status is stored.
    Recorder notFound = fetch(missing, true, withCache);
    EXPECT_FALSE(notFound.ok);
    EXPECT_EQ(lftest::readFile(Loader::cacheFilePath(S(missing))), "nothing here");

    // Once the server is down, each fetch below fails. Only a cache-enabled loader with a stored
    // file delivers bytes, and it still reports failure.
    local.stop();
    ::testing::internal::CaptureStderr();
    Recorder cached = fetch(hello, true, withCache);
    Recorder uncachedLoader = fetch(hello, true);
    Recorder noFile = fetch(never, true, withCache);
    // A cache file over the size cap is not read.
    lftest::writeFile(Loader::cacheFilePath(S(missing)), std::string(2000, 'x'));
    Recorder tooBig = fetch(missing, true, [](Loader* l) {
        l->turnOnCache();
        l->maxAnswerBytes = 1000;
    });
    ::testing::internal::GetCapturedStderr();

    EXPECT_FALSE(cached.ok);
    EXPECT_TRUE(cached.hadData);
    EXPECT_EQ(cached.body, "hello from the test server");
    EXPECT_FALSE(uncachedLoader.hadData);
    EXPECT_FALSE(noFile.hadData);
    EXPECT_FALSE(tooBig.hadData);
    // A failed fetch with nothing cached must not create a cache file.
    EXPECT_FALSE(LNative::FileManager::isFileExists(Loader::cacheFilePath(S(never))));
}

// The signed value is the unsigned one minus 2^32: 0xe40c292c is 3826002220, and 3826002220 −
// 4294967296 = −468965076. The path is the internal root followed directly by that number and
// ".tmp". A null address gives an empty path.
TEST_F(LoaderTest, CacheFileNamesUseTheSignedHashOfTheAddress) {
    // 32-bit FNV-1a of "a" is 0xe40c292c.
    EXPECT_EQ(Loader::urlHash("a"), -468965076);
    EXPECT_EQ(Loader::cacheFilePath(S("a")),
              LNative::ApplicationFunctionality::getInternalRoot()->asUtf8() + "-468965076.tmp");
    EXPECT_EQ(Loader::cacheFilePath(nullptr), "");
}

// The cases cover input lengths 0 to 3, so both padding forms and no padding appear. The last case
// has a zero byte and high bytes; the length-3 std::string keeps the zero, and "/wD+" uses the
// standard "/" and "+" characters.
TEST_F(LoaderTest, Base64IsTheStandardPaddedAlphabet) {
    struct Case {
        std::string in;
        const char* out;
    } cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {std::string("\xff\x00\xfe", 3), "/wD+"}};
    for (const Case& c : cases) EXPECT_EQ(base64encode(LPlatformData(c.in.begin(), c.in.end())), c.out);
}

// The flag follows the HTTP status, not the parse. Bad XML keeps true with a null root, and a 404
// is never parsed. For the good document, the root handed over is the loader's own document root.
TEST_F(LoaderTest, XmlAnswersAreParsedForTheXmlDelegate) {
    struct Case {
        const char* path;
        bool ok;
        const char* rootName;
    } cases[] = {
        {"/xml", true, "config"},
        {"/badxml", true, ""},   // does not parse: null root, the loader's flag
        {"/missing", false, ""}, // not status 200: not parsed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        XmlRecorder x;
        XMLDomLoader* loader = XMLDomLoader::create();
        loader->xmlDelegate = &x;
        loader->async = true;
        loader->load(S(server_->http(c.path)));
        ASSERT_TRUE(nettest::drainUntil([&] { return x.calls > 0; }));
        EXPECT_EQ(x.ok, c.ok);
        EXPECT_EQ(x.rootName, c.rootName);
        EXPECT_EQ(x.url, server_->http(c.path));
        if (std::string(c.rootName) == "config") {
            ASSERT_NE(x.root, nullptr);
            EXPECT_EQ(x.root, loader->getDocument()->root());
            EXPECT_EQ(x.root->intAttr(S("rev"), 0), 7);
            EXPECT_EQ(x.root->children()->count(), 2);
        }
    }
}

// Files and bundle files are read synchronously. Bundle names are resolved against LF_BUNDLE_DIR,
// and the address reported back is the name exactly as passed.
TEST_F(LoaderTest, XmlLoaderReadsFilesAndBundleFilesAtOnce) {
    const std::string dir = lftest::makeTempDir("xmlfiles");
    lftest::writeFile(dir + "/doc.xml", "<maps><map short=\"a\"/></maps>");
    setenv("LF_BUNDLE_DIR", dir.c_str(), 1);
    struct Case {
        bool bundle;
        std::string name;
        bool ok;
        const char* rootName;
    } cases[] = {
        {false, dir + "/doc.xml", true, "maps"},
        {false, dir + "/absent.xml", false, ""},
        {true, "doc.xml", true, "maps"},
        {true, "absent.xml", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XmlRecorder x;
        XMLDomLoader* loader = XMLDomLoader::create();
        loader->xmlDelegate = &x;
        if (c.bundle)
            loader->loadFromBundle(S(c.name));
        else
            loader->loadFile(S(c.name));
        // Already delivered before the load call returns, without any draining of the main queue.
        EXPECT_EQ(x.calls, 1);  // on this thread, before the call returns
        EXPECT_EQ(x.ok, c.ok);
        EXPECT_EQ(x.rootName, c.rootName);
        EXPECT_EQ(x.url, c.name);
    }
    unsetenv("LF_BUNDLE_DIR");
}

}  // namespace
