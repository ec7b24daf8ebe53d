// The host on a terminal: it runs on the slave side of a pseudo-terminal, as
// when a user types at it. For `initdat page password` the prompt goes to the
// terminal, the typed password is not echoed and is asked for twice, and the
// terminal gets its echo back however the prompt ends, an interrupt included;
// a compiled block is not written to a terminal.
#include "testproject.h"

#include <prjobjectproperty.h>
#include <prjproject.h>

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

constexpr int timeoutMs = 20000;

// The host with standard input, output and error on a fresh pseudo-terminal
// that is its controlling terminal, so that ^C typed at it interrupts it.
class TerminalHost
{
public:
    explicit TerminalHost(const QStringList &args)
    {
        if (openpty(&m_master, &m_slave, nullptr, nullptr, nullptr) != 0)
            return;
        std::vector<std::string> words{INITDAT_CLI_PATH};
        for (const QString &a : args)
            words.push_back(a.toStdString());
        std::vector<char *> argv;
        for (std::string &w : words)
            argv.push_back(&w[0]);
        argv.push_back(nullptr);
        m_pid = fork();
        if (m_pid == 0) {
            setsid();
            ioctl(m_slave, TIOCSCTTY, 0);
            dup2(m_slave, STDIN_FILENO);
            dup2(m_slave, STDOUT_FILENO);
            dup2(m_slave, STDERR_FILENO);
            close(m_master);
            close(m_slave);
            execv(argv[0], argv.data());
            _exit(127);
        }
    }
    ~TerminalHost()
    {
        if (m_pid > 0 && !m_reaped) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_master >= 0)
            close(m_master);
        if (m_slave >= 0)
            close(m_slave);
    }
    TerminalHost(const TerminalHost &) = delete;
    TerminalHost &operator=(const TerminalHost &) = delete;

    bool started() const { return m_pid > 0; }
    // Everything the host has written to the terminal so far.
    const QByteArray &screen() const { return m_screen; }

    // Reads the terminal until `text` has appeared on it.
    bool waitFor(const QByteArray &text)
    {
        QElapsedTimer timer;
        timer.start();
        while (!m_screen.contains(text) && timer.elapsed() < timeoutMs)
            readSome(100);
        return m_screen.contains(text);
    }
    // Waits until the host has turned the terminal's echo off; typing before
    // that would be flushed.
    bool waitForEcho(bool on)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < timeoutMs) {
            if (echoIsOn() == on)
                return true;
            readSome(10);
        }
        return false;
    }
    bool echoIsOn() const
    {
        struct termios t;
        return tcgetattr(m_slave, &t) == 0 && (t.c_lflag & ECHO) != 0;
    }
    void type(const QByteArray &keys)
    {
        (void)!write(m_master, keys.constData(), size_t(keys.size()));
    }

    // The exit status as waitpid gives it; -1 when the host did not end.
    int finish()
    {
        QElapsedTimer timer;
        timer.start();
        int status = 0;
        while (timer.elapsed() < timeoutMs) {
            readSome(10);
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_reaped = true;
                readSome(0);
                return status;
            }
        }
        return -1;
    }

private:
    void readSome(int waitMs)
    {
        pollfd p{m_master, POLLIN, 0};
        if (poll(&p, 1, waitMs) <= 0 || !(p.revents & POLLIN))
            return;
        char buffer[512];
        const ssize_t n = read(m_master, buffer, sizeof buffer);
        if (n > 0)
            m_screen.append(buffer, int(n));
    }

    int m_master = -1;
    int m_slave = -1;
    pid_t m_pid = -1;
    bool m_reaped = false;
    QByteArray m_screen;
};

PrjObjectProperty propertyOf(const TempProject &project, const QString &page)
{
    PrjObjectProperty property;
    property.getFromPrj(project.path(), PrjInitDataPages, page);
    return property;
}

class PasswordOnTerminal : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(project.isValid());
        ASSERT_TRUE(project.addPage(QStringLiteral("A"), QStringLiteral("VB0 1")));
    }
    // Types `first` at the first prompt and, when given, `second` at the retype prompt.
    int enter(TerminalHost &host, const QByteArray &first, const QByteArray &second)
    {
        EXPECT_TRUE(host.started());
        EXPECT_TRUE(host.waitFor("Password for page A: ")) << host.screen().constData();
        EXPECT_TRUE(host.waitForEcho(false));
        host.type(first);
        if (!second.isNull()) {
            EXPECT_TRUE(host.waitFor("Retype the password: ")) << host.screen().constData();
            EXPECT_TRUE(host.waitForEcho(false));
            host.type(second);
        }
        return host.finish();
    }
    TempProject project;
};

TEST_F(PasswordOnTerminal, TypedTwiceWithoutEcho)
{
    TerminalHost host({"page", "password", project.path(), "A"});
    const int status = enter(host, "Ses1\n", "Ses1\r\n");
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << host.screen().constData();
    EXPECT_FALSE(host.screen().contains("Ses1")) << host.screen().constData();
    EXPECT_TRUE(host.echoIsOn());
    PrjObjectProperty property = propertyOf(project, QStringLiteral("A"));
    EXPECT_TRUE(property.pwdEnable());
    EXPECT_EQ(property.pwd(), QStringLiteral("Ses1"));
}

TEST_F(PasswordOnTerminal, RefusedEntriesLeaveThePasswordOff)
{
    const struct {
        const char *what;
        QByteArray first;
        QByteArray second; // null: no second prompt expected
        const char *error;
    } cases[] = {
        {"passwords differ", "abc\n", "abd\n", "initdat: the passwords do not match"},
        {"empty password", "\n", QByteArray(), "initdat: an empty password is refused"},
        {"not UTF-8", "\xFF\xFE\n", QByteArray(), "initdat: the password is not valid UTF-8"},
        {"retype ends the input", "abc\n", "\x04", "initdat: no password on standard input"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TerminalHost host({"page", "password", project.path(), "A"});
        const int status = enter(host, c.first, c.second);
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_TRUE(host.screen().contains(c.error)) << host.screen().constData();
        EXPECT_TRUE(host.echoIsOn());
        EXPECT_FALSE(propertyOf(project, QStringLiteral("A")).pwdEnable());
    }
}

TEST_F(PasswordOnTerminal, InterruptGivesTheEchoBack)
{
    TerminalHost host({"page", "password", project.path(), "A"});
    ASSERT_TRUE(host.started());
    ASSERT_TRUE(host.waitFor("Password for page A: ")) << host.screen().constData();
    ASSERT_TRUE(host.waitForEcho(false));
    host.type("se\x03"); // ^C: SIGINT to the host
    const int status = host.finish();
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGINT);
    EXPECT_TRUE(host.echoIsOn());
    EXPECT_FALSE(propertyOf(project, QStringLiteral("A")).pwdEnable());
}

} // namespace

// A block is bytes for a file or a pipe; on a terminal they would only garble
// it, so "-o -" there is refused and nothing is written.
TEST(HostOnTerminal, CompiledBlockIsNotWrittenToTheTerminal)
{
    TempProject project;
    ASSERT_TRUE(project.addPage(QStringLiteral("A"), QStringLiteral("VB0 1")));
    TerminalHost host({"compile", project.path(), "-o", "-"});
    ASSERT_TRUE(host.started());
    const int status = host.finish();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1) << host.screen().constData();
    EXPECT_TRUE(host.screen().contains("initdat: a compiled block is not written to a terminal"))
        << host.screen().constData();
    EXPECT_FALSE(host.screen().contains("Block Size")) << host.screen().constData();
}

// `page add` on a full project says so at once instead of asking for a text
// that it would then refuse.
TEST(HostOnTerminal, FullProjectRefusesAPageBeforeAskingForItsText)
{
    TempProject project;
    for (int i = 0; i < 128; ++i)
        ASSERT_TRUE(project.addPage(QStringLiteral("P%1").arg(i), QString()));
    TerminalHost host({"page", "add", project.path(), "EXTRA"});
    ASSERT_TRUE(host.started());
    const int status = host.finish(); // -1 when it sits waiting for the text
    ASSERT_TRUE(WIFEXITED(status)) << status << host.screen().constData();
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_TRUE(host.screen().contains("already has 128 pages")) << host.screen().constData();
    EXPECT_FALSE(host.screen().contains("reading the page text")) << host.screen().constData();
    EXPECT_EQ(project.pages().size(), 128);
}
